// Menus and yes-or-no questions answer with a letter; everything else rings the bell.
#include "console/menu_choice.h"

#include "text/ascii.h"

std::optional<char> read_choice(Console& console, std::string_view letters, ChoiceKeys how) {
    for (;;) {
        std::optional<int> next = how == ChoiceKeys::Raw ? console.next_raw_key()
                                                         : std::optional<int>(console.next_key());
        if (!next) return std::nullopt;
        int code = *next;
        code = ascii_upper(code);
        if (code > 0 && code < 128 && letters.find(static_cast<char>(code)) != letters.npos) {
            return static_cast<char>(code);
        }
        console.ring_bell();
    }
}
