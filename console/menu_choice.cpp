// Menus and yes-or-no questions answer with a letter; everything else rings the bell.
#include "console/menu_choice.h"

#include "text/ascii.h"

std::optional<char> read_choice(Console& console, std::string_view letters, ChoiceKeys how) {
    for (;;) {
        int code = 0;
        if (how == ChoiceKeys::Raw) {
            const std::optional<int> raw = console.next_raw_key();
            if (!raw) return std::nullopt;
            code = *raw;
        } else {
            const std::optional<KeyCode> key = console.next_key();
            if (!key) return std::nullopt;
            code = *key;
        }
        code = ascii_upper(code);
        if (code > 0 && code < 128 && letters.find(static_cast<char>(code)) != letters.npos) {
            return static_cast<char>(code);
        }
        console.ring_bell();
    }
}
