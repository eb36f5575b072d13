// Characters typed in the terminal's own set, the code page bytes the decoder gives for them,
// and how those bytes show again in that set: one table over the sets users have.
#include "text/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/raw_code_decoder.h"

namespace {

constexpr int BELL = DECODED_BELL;

struct Case {
    const char* codeset;
    std::string typed;
    std::vector<int> stored;  // what the decoder gives, bells included
    std::string shown;        // the stored bytes as the same terminal shows them
};

// clang-format off
const Case CASES[] = {
    // é, è and ô are in every Latin set and in the code page; € and œ are in none of it
    {"UTF-8", "Caf\xc3\xa9 Cr\xc3\xa8me", {'C', 'a', 'f', 0x82, ' ', 'C', 'r', 0x8A, 'm', 'e'},
     "Caf\xc3\xa9 Cr\xc3\xa8me"},
    {"UTF-8", "\xe2\x82\xac\xe2\x94\x80", {BELL, 0xC4}, "\xe2\x94\x80"},
    // the C locale: a byte 128-255 is taken as the code page byte, lines shown as + - |
    {"ANSI_X3.4-1968", "Caf\xe9", {'C', 'a', 'f', 0xE9}, "Caf?"},
    {"ANSI_X3.4-1968", "\xc4\xc9", {0xC4, 0xC9}, "-+"},
    {"ISO-8859-1", "Caf\xe9 Cr\xe8me \xf4", {'C', 'a', 'f', 0x82, ' ', 'C', 'r', 0x8A, 'm', 'e', ' ', 0x93},
     "Caf\xe9 Cr\xe8me \xf4"},
    // ¤ is no code page character; 0x85 is an 8-bit control; ½ and £ are in both sets
    {"ISO-8859-1", "\xa4\x85\xbd\xa3", {BELL, BELL, 0xAB, 0x9C}, "\xbd\xa3"},
    // Latin-9 has € and œ where Latin-1 has ¤ and ½: neither is in the code page, and ½
    // (which the code page has) shows as its stand-in
    {"ISO-8859-15", "\xa4\xbd\xe9\xb0", {BELL, BELL, 0x82, 0xF8}, "\xe9\xb0"},
    // KOI8-R: Cyrillic is not in the code page; its line characters and ° are
    {"KOI8-R", "\xc1\x80\x81\x9c", {BELL, 0xC4, 0xB3, 0xF8}, "\x80\x81\x9c"},
    // an East Asian set: é is two bytes there, taken whole; 中 is not in the code page and
    // goes whole; what takes two bytes shows as its one-byte stand-in
    {"GB18030", "\xa8\xa6\xd6\xd0x\xa9\xa4", {0x82, BELL, 'x', 0xC4}, "?x-"},
};
// clang-format on

std::string shown(const std::vector<int>& stored, const Charset& charset) {
    std::string out;
    for (int code : stored) {
        if (code >= 0) append_glyph(out, static_cast<uint8_t>(code), charset);
    }
    return out;
}

TEST(TerminalCharset, TypedStoredAndShownInEachSet) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.codeset) + " " + testing::PrintToString(c.typed));
        const Charset charset = Charset::for_codeset(c.codeset);
        // whole, and one byte per read, since a read may end inside a character
        RawCodeDecoder whole(charset), split(charset);
        std::vector<int> at_once, by_byte;
        whole.feed(c.typed, at_once);
        for (char b : c.typed) split.feed(std::string(1, b), by_byte);
        EXPECT_FALSE(whole.holding());
        EXPECT_FALSE(split.holding());
        EXPECT_EQ(at_once, c.stored);
        EXPECT_EQ(by_byte, c.stored);
        EXPECT_EQ(shown(c.stored, charset), c.shown);
    }
}

TEST(TerminalCharset, NoSetShowsAControlOrWidensACell) {
    for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-15", "CP1252",
                                "KOI8-R", "ISO-8859-5", "CP1251", "GB18030", "EUC-JP", "BIG5"}) {
        SCOPED_TRACE(codeset);
        const Charset charset = Charset::for_codeset(codeset);
        for (int b = 0; b < 256; ++b) {
            std::string_view glyph = charset.glyph(static_cast<uint8_t>(b));
            ASSERT_FALSE(glyph.empty()) << b;
            for (char c : glyph) {
                EXPECT_TRUE(static_cast<uint8_t>(c) >= 32 && c != 127) << b;
            }
            if (!charset.is_utf8()) {
                EXPECT_EQ(glyph.size(), 1u) << b;
            }
        }
    }
}

TEST(TerminalCharset, NamesOfTheSameSetAndUnknownSets) {
    EXPECT_TRUE(Charset::for_codeset("utf8").is_utf8());
    EXPECT_EQ(Charset::for_codeset("iso88591").glyph(0x82), "\xe9");
    // a set iconv does not know is shown as plain ASCII
    const Charset unknown = Charset::for_codeset("NO-SUCH-SET");
    EXPECT_EQ(unknown.glyph(0x82), "?");
    EXPECT_EQ(unknown.glyph(0xC4), "-");
}

}  // namespace
