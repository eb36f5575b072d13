// Keys by name for failure messages: a test that sees KEY_ENTER where it wanted 'a' says so,
// instead of -13 where it wanted 97.
#pragma once

#include <cstdio>
#include <string>

#include "console/keys.h"

namespace test_support {

// The constant's name for a named key, a quoted character for a printable one, Ctrl+X for
// a control character, the code for any other character and the raw codes ("0,84") for a
// key without a character and without a name.
inline std::string key_name(KeyCode key) {
    struct Named {
        KeyCode key;
        const char* name;
    };
    static constexpr Named NAMED[] = {
        {KEY_BACKSPACE, "KEY_BACKSPACE"},
        {KEY_TAB, "KEY_TAB"},
        {KEY_ENTER, "KEY_ENTER"},
        {KEY_ESC, "KEY_ESC"},
        {KEY_ALT_BACKSPACE, "KEY_ALT_BACKSPACE"},
        {KEY_SHIFT_TAB, "KEY_SHIFT_TAB"},
        {KEY_F1, "KEY_F1"},
        {KEY_F2, "KEY_F2"},
        {KEY_F3, "KEY_F3"},
        {KEY_F4, "KEY_F4"},
        {KEY_F5, "KEY_F5"},
        {KEY_F6, "KEY_F6"},
        {KEY_F7, "KEY_F7"},
        {KEY_F8, "KEY_F8"},
        {KEY_F9, "KEY_F9"},
        {KEY_F10, "KEY_F10"},
        {KEY_HOME, "KEY_HOME"},
        {KEY_UP, "KEY_UP"},
        {KEY_PGUP, "KEY_PGUP"},
        {KEY_LEFT, "KEY_LEFT"},
        {KEY_RIGHT, "KEY_RIGHT"},
        {KEY_END, "KEY_END"},
        {KEY_DOWN, "KEY_DOWN"},
        {KEY_PGDN, "KEY_PGDN"},
        {KEY_INS, "KEY_INS"},
        {KEY_DEL, "KEY_DEL"},
    };
    for (const Named& named : NAMED) {
        if (named.key == key) return named.name;
    }
    RawKey raw = raw_for(key);
    if (raw.count == 2) return "0," + std::to_string(raw.codes[1]);
    int code = raw.codes[0];
    if (code >= ' ' && code < 127) return std::string{'\'', static_cast<char>(code), '\''};
    if (code < ' ') return std::string("Ctrl+") + static_cast<char>(code + '@');
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(code));
    return hex;
}

}  // namespace test_support
