// The raw codes a PC keyboard delivers for each key.
#include "console/keys.h"

RawKey raw_for(KeyCode key) {
    if (key > 0) return raw_char(static_cast<uint8_t>(key));
    switch (key) {
        case KEY_BACKSPACE:
        case KEY_TAB:
        case KEY_ENTER:
        case KEY_ESC:
            return raw_char(static_cast<uint8_t>(-key));
        default:
            return raw_extended(static_cast<uint8_t>(-key));
    }
}
