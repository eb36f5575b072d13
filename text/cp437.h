// Code page 437, the character set of everything the program holds, and its Unicode
// form. The terminal's own set (text/charset.h) is reached through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Unicode code point of a code page 437 byte; 0x00 maps to U+0000 (shown as a blank),
// 0x01-0x1F and 0x7F to the PC's glyphs.
char32_t cp437_to_unicode(uint8_t byte);
// The code page 437 byte of a code point, or -1 when the code page lacks it. Control
// code points are never given back as bytes 1-31.
int unicode_to_cp437(char32_t code_point);

// The UTF-8 form of a code point (at most U+10FFFF) into `out`, which has room for four
// bytes; gives how many it took.
std::size_t encode_utf8(char32_t code_point, char* out);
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
