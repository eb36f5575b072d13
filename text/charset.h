// The terminal's character set: how each code page 437 byte is shown in it, and which code
// page byte a character typed in it stands for. Built once, from the locale, before the
// first key; showing a byte or taking a typed one is then a table look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"

// One character typed in the terminal's set at the start of a byte string. `byte` is its
// code page 437 byte, or -1 when the code page lacks it. Invalid: `length` bytes that make
// no character of the set. Incomplete: the bytes there are begin a character, but its last
// bytes have not arrived.
struct TypedCharacter {
    enum Kind { Character, Invalid, Incomplete } kind;
    int byte;
    std::size_t length;
};

class Charset {
  public:
    static const Charset Utf8;
    // Plain ASCII, the C locale's: lines as + - |, other glyphs as '?', and a typed byte
    // 128-255 taken as the code page byte it is.
    static const Charset Ascii;

    // The set a locale's codeset names (nl_langinfo(CODESET)): UTF-8 and ASCII by their
    // names, any other set the C library's iconv converts through tables made here; a set
    // iconv does not know is taken as ASCII.
    static Charset for_codeset(std::string_view codeset);

    bool is_utf8() const { return kind_ == Kind::Utf8; }
    bool is_plain_ascii() const { return kind_ == Kind::Ascii; }

    // The same set, in which `sign` (the locale's decimal sign, locale_decimal_sign()) is
    // typed as the code page's '.' when it is one character of the set that the code page
    // lacks (U+066B of ps_AF): the point it stands for, which the screen can show. A sign
    // the code page has (fr_CA's comma) is typed as itself, as is every other character.
    Charset with_decimal_sign(std::string_view sign) const;

    // The terminal form of a code page byte: its glyph in the set when the set has it as
    // one byte (or in UTF-8 as one character), else the ASCII stand-in. Never a control byte;
    // 0x00 is a blank.
    static constexpr std::size_t GLYPH_BYTES_MAX = 4;  // the most a glyph takes
    std::string_view glyph(uint8_t byte) const {
        const Glyph& g = glyphs_[byte];
        return {g.bytes, g.length};
    }
    // Appends the terminal form of each byte of a text of code page 437 bytes.
    void append_glyphs(std::string& out, std::string_view cp437_text) const;
    // bytes must not be empty.
    TypedCharacter next_typed(std::string_view bytes) const;

  private:
    enum class Kind : uint8_t { Utf8, Ascii, SingleByte, MultiByte };
    struct Glyph {
        char bytes[GLYPH_BYTES_MAX] = {};
        uint8_t length = 0;
    };
    // A character of a multibyte set that the code page has, by its bytes.
    struct Sequence {
        std::string bytes;
        uint8_t byte;
    };

    constexpr explicit Charset(Kind kind);
    // next_typed by the set's own tables, the decimal sign aside.
    TypedCharacter next_in_set(std::string_view bytes) const;
    TypedCharacter next_multibyte(std::string_view bytes) const;

    Kind kind_;
    std::array<Glyph, 256> glyphs_{};
    // A single-byte set: the code page byte of each byte, -1 where the code page lacks the
    // character, -2 where the set has none. A multibyte set: how many bytes a character
    // that begins with this byte takes.
    std::array<int16_t, 256> typed_{};
    std::vector<Sequence> sequences_;  // a multibyte set's, sorted by bytes
    // The locale's decimal sign that is typed as '.' (with_decimal_sign); none when empty.
    char point_sign_[4] = {};
    uint8_t point_sign_length_ = 0;
};

// The terminal's character set from the locale: the codeset of LC_CTYPE, so main must have
// called setlocale(LC_CTYPE, "") first (until then every program is in the "C" locale).
Charset charset_from_locale();

// Appends the terminal form of one byte (Charset::glyph).
inline void append_glyph(std::string& out, uint8_t byte, const Charset& charset) {
    out += charset.glyph(byte);
}
// The terminal form of a whole text of code page 437 bytes.
std::string to_terminal_text(std::string_view cp437_text, const Charset& charset);

// Text in the terminal's set (a file name from the command line) as code page 437 bytes for
// the screen's grid; a control character or one the code page lacks becomes '?'.
std::string to_code_page_lossy(std::string_view text, const Charset& charset);

// A line in the terminal's set as the line editor takes it when it is typed: each character
// as its code page 437 byte, and what the editor refuses (control characters but tab,
// characters the code page lacks, bytes that make no character) left out.
std::string typed_line(std::string_view text, const Charset& charset);
// A command-line argument as typed_line takes a line, but for plain ASCII: no keyboard is
// behind an argument, so a byte past 127 is no character of the set and is left out too
// ("Zoë" in the C locale is "Zo", never the code page's two glyphs of its UTF-8 bytes).
std::string argument_line(std::string_view text, const Charset& charset);

// `text` with the decimal sign that `charset` types as the point (with_decimal_sign) written
// as '.', and every other byte as it stands: a number given as an argument reads the sign
// as typing it does, while a character typing would refuse still leaves no number.
std::string with_typed_point(std::string_view text, const Charset& charset);

// A file name for a plain line of text in the terminal's character set: a control byte in
// it (a name may hold any) must not steer the terminal it is read on, so it shows as '?'.
// Bytes 0x80-0x9F are the 8-bit controls (a lone 0x9B starts a control sequence on some
// terminals); in UTF-8 only those that are no part of a character are, and the characters
// U+0080-U+009F, so the other characters of a name stay as they are.
std::string printable_name(std::string_view name, const Charset& charset);
// The same into `out`, which has room for name.size() bytes (a name never grows), for a
// set that is UTF-8 or not; gives the length. Async-signal-safe: no allocation.
std::size_t printable_name_into(std::string_view name, bool utf8, char* out);

// Code page 437 words for a plain message in `charset`: ASCII bytes as they are (line ends
// and tabs too, which a message keeps), every other byte as its glyph in the set.
std::string message_text(std::string_view cp437_words, const Charset& charset);
