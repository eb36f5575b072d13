// The code page 437 table, its reverse, and the terminal form of texts: no byte of a text
// may ever reach the terminal as a control.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "text/charset.h"

namespace {

TEST(Cp437, SampleGlyphs) {
    // Bytes below 32 and 127 stand for pictures here, not for controls: 0x1B is the arrow U+2190
    // and 0x7F is U+2302. Byte 0 alone keeps U+0000.
    struct {
        uint8_t byte;
        char32_t code_point;
    } cases[] = {
        {0x00, 0x0000}, {0x01, 0x263A}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, 0x0020},
        {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x82, 0x00E9},
        {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xDA, 0x250C}, {0xDB, 0x2588},
        {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437_to_unicode(c.byte), c.code_point) << int(c.byte);
    }
}

TEST(Cp437, EveryByteRoundTripsAndNoGlyphRepeats) {
    // Starts at 1 because byte 0 gives U+0000, which has no way back. If two bytes shared a code
    // point, the reverse could return only one of them, so the round trip also rules out repeats.
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(b))), b) << b;
    }
}

TEST(Cp437, ControlsAndMissingCharactersHaveNoByte) {
    // These are code points, not bytes: byte 0x1B has a glyph, yet U+001B is a control and gets
    // -1. U+0080 and U+009B are controls too, though bytes of those values hold printable signs.
    for (char32_t cp : {0x00u, 0x01u, 0x08u, 0x0Du, 0x1Bu, 0x1Fu, 0x7Fu, 0x80u, 0x9Bu}) {
        EXPECT_EQ(unicode_to_cp437(cp), -1) << uint32_t(cp);
    }
    EXPECT_EQ(unicode_to_cp437(0x20AC), -1);  // €
    EXPECT_EQ(unicode_to_cp437(0x1F600), -1);
    // One past the last Unicode code point, 0x10FFFF; the lookup has to answer -1 here as well.
    EXPECT_EQ(unicode_to_cp437(0x110000), -1);
}

TEST(Cp437, Utf8Glyphs) {
    std::string out;
    append_glyph(out, 0x00, Charset::Utf8);
    append_glyph(out, 'A', Charset::Utf8);
    append_glyph(out, 0x82, Charset::Utf8);
    append_glyph(out, 0xC4, Charset::Utf8);
    append_glyph(out, 0x01, Charset::Utf8);
    // Byte 0 shows as a space, so it still fills its cell.
    EXPECT_EQ(out, " A\xc3\xa9\xe2\x94\x80\xe2\x98\xba");
}

TEST(Cp437, AsciiStandIns) {
    // single and double lines, corners, tees and crosses; shades and blocks are not lines
    EXPECT_EQ(to_terminal_text("\xc4\xcd\xb3\xba\xda\xbf\xc0\xd9\xc9\xbb\xc8\xbc\xc5\xce\xb4\xcc",
                               Charset::Ascii),
              "--||++++++++++++");
    // Shades and blocks lie past U+256C, the last line character, so they get '?' and not '+'.
    EXPECT_EQ(to_terminal_text("az~ \x01\x1b\x7f\x80\xe1\xb0\xdb\xff", Charset::Ascii),
              "az~ ????????");
}

TEST(Cp437, ControlBytesInATextNeverReachTheTerminal) {
    std::string text = "x\x1b[2J\x1b]52;\x07\r\n\x08\x7f\x9b";
    for (Charset cs : {Charset::Utf8, Charset::Ascii}) {
        std::string shown = to_terminal_text(text, cs);
        for (char c : shown) {
            auto b = static_cast<uint8_t>(c);
            // The unsigned copy matters: where char is signed, a UTF-8 byte such as 0xE2 would be
            // negative and fail b >= 32.
            EXPECT_TRUE(b >= 32 && b != 127) << int(b);
        }
    }
    EXPECT_EQ(to_terminal_text("\x1b[2J", Charset::Utf8), "\xe2\x86\x90[2J");
    // no byte at all gives a control
    for (int b = 0; b < 256; ++b) {
        std::string one;
        append_glyph(one, static_cast<uint8_t>(b), Charset::Utf8);
        // An empty glyph would let the loop below pass without checking a byte.
        ASSERT_FALSE(one.empty());
        for (char c : one) EXPECT_TRUE(static_cast<uint8_t>(c) >= 32 && c != 127) << b;
    }
}

TEST(Cp437, Utf8ToCp437Lossy) {
    EXPECT_EQ(utf8_to_cp437_lossy("caf\xc3\xa9.flw"), "caf\x82.flw");
    EXPECT_EQ(utf8_to_cp437_lossy("\xe2\x82\xac 5"), "? 5");  // not in the code page
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xff escape.
    EXPECT_EQ(utf8_to_cp437_lossy("a\xff"
                                  "b\xc3"),
              "a?b?");                                    // invalid, cut off
    EXPECT_EQ(utf8_to_cp437_lossy("\xe0\x80\xaf"), "?");  // overlong: one '?'
    EXPECT_EQ(utf8_to_cp437_lossy("\t"), "?");
}

}  // namespace
