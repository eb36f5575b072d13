// Menus and yes-or-no questions answer with a letter; everything else rings the bell.
#include "console/menu_choice.h"

std::optional<char> read_choice(Console& console, std::string_view letters, ChoiceKeys how) {
    for (;;) {
        int code = how == ChoiceKeys::Raw ? console.read_raw_key() : console.read_key();
        if (console.input_ended()) return std::nullopt;
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        if (code > 0 && code < 128 && letters.find(static_cast<char>(code)) != letters.npos) {
            return static_cast<char>(code);
        }
        console.ring_bell();
    }
}
