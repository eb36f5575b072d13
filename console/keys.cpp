// The raw codes a PC keyboard delivers for each key.
#include "console/keys.h"

RawKey raw_for(KeyCode key) {
    if (key > 0) return raw_char(static_cast<uint8_t>(key));
    if (key <= -SET_APART_BASE) return raw_extended(static_cast<uint8_t>(-key - SET_APART_BASE));
    if (is_control_key_code(static_cast<uint8_t>(-key)))
        return raw_char(static_cast<uint8_t>(-key));
    return raw_extended(static_cast<uint8_t>(-key));
}
