// Code page 437, the character set of everything the program holds, and its Unicode
// form for the terminal. Only the console writes control bytes to a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class Charset { Utf8, Ascii };

// The terminal's character set from the locale: the codeset of LC_CTYPE, so main must have
// called setlocale(LC_CTYPE, "") first (until then every program is in the "C" locale).
Charset charset_from_locale();

// Unicode code point of a code page 437 byte; 0x00 maps to U+0000 (shown as a blank),
// 0x01-0x1F and 0x7F to the PC's glyphs.
char32_t cp437_to_unicode(uint8_t byte);
// The code page 437 byte of a code point, or -1 when the code page lacks it. Control
// code points are never given back as bytes 1-31.
int unicode_to_cp437(char32_t code_point);

// Appends the terminal form of one byte: its UTF-8 glyph, or in an ASCII terminal the byte
// itself (32-126), + - | for line characters and '?' for the rest. Never a control byte.
void append_glyph(std::string& out, uint8_t byte, Charset charset);
// The terminal form of a whole text of code page 437 bytes.
std::string to_terminal_text(std::string_view cp437_text, Charset charset);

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

// A file name for a plain line of text in the terminal's character set: a control byte in
// it (a name may hold any) must not steer the terminal it is read on, so it shows as '?'.
// Bytes 0x80-0x9F are the 8-bit controls (a lone 0x9B starts a control sequence on some
// terminals); in UTF-8 only those that are no part of a character are, and the characters
// U+0080-U+009F, so the other characters of a name stay as they are.
std::string printable_name(std::string_view name, Charset charset);
