// Code page 437, the character set of everything the program holds, and its Unicode
// form. The terminal's own set (text/charset.h) is reached through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The PC's glyph for each byte, the control range included. 0x00 is a blank cell.
inline constexpr std::array<char16_t, 256> CP437_GLYPHS = [] {
    std::array<char16_t, 256> t{};
    constexpr char16_t low[32] = {
        0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    };
    constexpr char16_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
    };
    for (int b = 0; b < 32; ++b) t[b] = low[b];
    for (int b = 32; b < 127; ++b) t[b] = static_cast<char16_t>(b);
    t[127] = 0x2302;
    for (int b = 128; b < 256; ++b) t[b] = high[b - 128];
    return t;
}();

// Unicode code point of a code page 437 byte; 0x00 maps to U+0000 (shown as a blank),
// 0x01-0x1F and 0x7F to the PC's glyphs. Usable in constants, so the terminal forms of the
// UTF-8 set are made when the program is built.
constexpr char32_t cp437_to_unicode(uint8_t byte) {
    return CP437_GLYPHS[byte];
}
// The code page 437 byte of a code point, or -1 when the code page lacks it. Control
// code points are never given back as bytes 1-31.
int unicode_to_cp437(char32_t code_point);

// The UTF-8 form of a code point (at most U+10FFFF) into `out`, which has room for four
// bytes; gives how many it took.
constexpr std::size_t encode_utf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}
// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

// UTF-8 (as file names arrive from the command line) to code page 437 for showing;
// what the code page lacks becomes '?'.
std::string utf8_to_cp437_lossy(std::string_view utf8);

// One UTF-8 character at the start of a byte string. Invalid: the bytes (`length` of them)
// that make no character, an overlong form or a surrogate included. Incomplete: all the
// bytes there are begin a character, but its last bytes have not arrived.
struct Utf8Step {
    enum Kind { Character, Invalid, Incomplete } kind;
    char32_t code_point;
    size_t length;
};
Utf8Step next_utf8(std::string_view bytes);  // bytes must not be empty
