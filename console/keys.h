// Keys as the program sees them: raw codes as a PC keyboard delivers them (a character
// 1-255, or 0 and an extended key code) and the KeyCode the editor acts on.
#pragma once

#include <cstdint>

using KeyCode = int16_t;

inline constexpr KeyCode KEY_BACKSPACE = -8;
inline constexpr KeyCode KEY_TAB = -9;
inline constexpr KeyCode KEY_ENTER = -13;
inline constexpr KeyCode KEY_ESC = -27;
inline constexpr KeyCode KEY_ALT_BACKSPACE = -14;
inline constexpr KeyCode KEY_SHIFT_TAB = -15;
inline constexpr KeyCode KEY_F1 = -59;
inline constexpr KeyCode KEY_F2 = -60;
inline constexpr KeyCode KEY_F3 = -61;
inline constexpr KeyCode KEY_F4 = -62;
inline constexpr KeyCode KEY_F5 = -63;
inline constexpr KeyCode KEY_F6 = -64;
inline constexpr KeyCode KEY_HOME = -71;
inline constexpr KeyCode KEY_UP = -72;
inline constexpr KeyCode KEY_PGUP = -73;
inline constexpr KeyCode KEY_END = -79;
inline constexpr KeyCode KEY_DOWN = -80;
inline constexpr KeyCode KEY_PGDN = -81;

// PC extended key codes (the second raw code of a key without a character).
namespace scan {
inline constexpr uint8_t SHIFT_TAB = 15;
inline constexpr uint8_t F1 = 59;  // F1..F10 are 59..68
inline constexpr uint8_t HOME = 71, UP = 72, PGUP = 73, LEFT = 75, RIGHT = 77;
inline constexpr uint8_t END = 79, DOWN = 80, PGDN = 81, INS = 82, DEL = 83;
inline constexpr uint8_t SHIFT_F1 = 84, CTRL_F1 = 94, ALT_F1 = 104;
inline constexpr uint8_t F11 = 133, F12 = 134;
}  // namespace scan

// The raw codes of a key, as a test or the decoder delivers them: one code for a
// character, two (0 and the scan code) for a key without one.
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
// The raw codes that give `key` (a KeyCode from the table above, or a character).
RawKey raw_for(KeyCode key);
