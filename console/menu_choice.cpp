// Menus answer with a letter, judged one raw code at a time.
#include "console/menu_choice.h"

int read_menu_choice(Console& console, std::string_view choices) {
    for (;;) {
        int code = console.read_raw_key();
        if (console.input_ended()) return 0;
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        if (code != 0 && choices.find(static_cast<char>(code)) != std::string_view::npos) {
            return code;
        }
        console.ring_bell();
    }
}
