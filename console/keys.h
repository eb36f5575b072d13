// Keys as the program sees them: the KeyCode every key arrives as, and the raw codes a PC
// keyboard delivers for it (a character 1-255, or 0 and an extended key code), which the
// menus and questions that judge codes one by one take it apart into.
#pragma once

#include <cstdint>

using KeyCode = int16_t;

inline constexpr KeyCode KEY_BACKSPACE = -8;
inline constexpr KeyCode KEY_TAB = -9;
inline constexpr KeyCode KEY_ENTER = -13;
inline constexpr KeyCode KEY_ESC = -27;
inline constexpr KeyCode KEY_ALT_BACKSPACE = -14;
inline constexpr KeyCode KEY_SHIFT_TAB = -15;
inline constexpr KeyCode KEY_F1 = -59;  // F1..F10 are -59..-68
inline constexpr KeyCode KEY_F2 = -60;
inline constexpr KeyCode KEY_F3 = -61;
inline constexpr KeyCode KEY_F4 = -62;
inline constexpr KeyCode KEY_F5 = -63;
inline constexpr KeyCode KEY_F6 = -64;
inline constexpr KeyCode KEY_F7 = -65;
inline constexpr KeyCode KEY_F8 = -66;
inline constexpr KeyCode KEY_F9 = -67;
inline constexpr KeyCode KEY_F10 = -68;
inline constexpr KeyCode KEY_HOME = -71;
inline constexpr KeyCode KEY_UP = -72;
inline constexpr KeyCode KEY_PGUP = -73;
inline constexpr KeyCode KEY_LEFT = -75;
inline constexpr KeyCode KEY_RIGHT = -77;
inline constexpr KeyCode KEY_END = -79;
inline constexpr KeyCode KEY_DOWN = -80;
inline constexpr KeyCode KEY_PGDN = -81;
inline constexpr KeyCode KEY_INS = -82;
inline constexpr KeyCode KEY_DEL = -83;

// The codes 8, 9, 13 and 27 are Backspace, Tab, Enter and Esc as characters.
constexpr bool is_control_key_code(uint8_t code) {
    return code == 8 || code == 9 || code == 13 || code == 27;
}
// A key without a character whose extended code is one of those four would come out as
// the control key of that number (0,13 as Enter); such a key takes its KeyCode from below
// every other instead, where no character and no other key can meet it.
inline constexpr int SET_APART_BASE = 256;

// The KeyCode of a character code: Backspace, Tab, Enter and Esc are keys of their own.
constexpr KeyCode character_key(uint8_t c) {
    return is_control_key_code(c) ? static_cast<KeyCode>(-c) : static_cast<KeyCode>(c);
}
// The KeyCode of a letter typed with Ctrl: Ctrl+D is the character 4, Ctrl+H is Backspace.
constexpr KeyCode ctrl_key(char letter) {
    return character_key(static_cast<uint8_t>(letter & 0x1F));
}
// The KeyCode of a key without a character, by its extended code.
constexpr KeyCode extended_key(uint8_t scan_code) {
    return is_control_key_code(scan_code) ? static_cast<KeyCode>(-(SET_APART_BASE + scan_code))
                                          : static_cast<KeyCode>(-scan_code);
}

// The raw codes of a key: one code for a character, two (0 and the scan code) for a key
// without one.
struct RawKey {
    uint8_t codes[2];
    uint8_t count;
};
inline constexpr RawKey raw_char(uint8_t c) {
    return {{c, 0}, 1};
}
inline constexpr RawKey raw_extended(uint8_t scan_code) {
    return {{0, scan_code}, 2};
}
// The raw codes of `key` (a KeyCode from the table above, or a character): the one place a
// key is taken apart into what a PC keyboard delivers.
RawKey raw_for(KeyCode key);
