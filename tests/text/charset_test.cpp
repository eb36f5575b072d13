// Characters typed in the terminal's own set, the code page bytes the set's reader gives
// for them, and how those bytes show again in that set: one table over the sets users have.
#include "text/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/typed_in_charsets.h"

namespace {

// The code page bytes `typed` stands for, read as the key decoder reads characters: fed
// `piece` bytes at a time, a character cut between two pieces waits for the rest.
std::vector<int> read_typed(const std::string& typed, const Charset& charset, std::size_t piece,
                            bool& holding) {
    std::vector<int> out;
    std::string held;
    for (std::size_t at = 0; at < typed.size(); at += piece) {
        held += typed.substr(at, piece);
        while (!held.empty()) {
            TypedCharacter next = charset.next_typed(held);
            if (next.kind == TypedCharacter::Incomplete) break;
            bool stored = next.kind == TypedCharacter::Character && next.byte >= 0;
            out.push_back(stored ? next.byte : TYPED_BELL);
            held.erase(0, next.length);
        }
    }
    holding = !held.empty();
    return out;
}

std::string shown(const std::vector<int>& stored, const Charset& charset) {
    std::string out;
    for (int code : stored) {
        if (code >= 0) append_glyph(out, static_cast<uint8_t>(code), charset);
    }
    return out;
}

TEST(TerminalCharset, TypedStoredAndShownInEachSet) {
    for (const TypedInCharset& c : TYPED_IN_CHARSETS) {
        SCOPED_TRACE(std::string(c.codeset) + " " + testing::PrintToString(c.typed));
        const Charset charset = Charset::for_codeset(c.codeset);
        // whole, and one byte per read, since a read may end inside a character
        bool whole_held = true, split_held = true;
        EXPECT_EQ(read_typed(c.typed, charset, c.typed.size(), whole_held), c.stored);
        EXPECT_EQ(read_typed(c.typed, charset, 1, split_held), c.stored);
        EXPECT_FALSE(whole_held);
        EXPECT_FALSE(split_held);
        EXPECT_EQ(shown(c.stored, charset), c.shown);
    }
}

// A line read from a pipe takes the locale's decimal sign as the keyboard does: as the
// point where the code page lacks it, left out as any such character elsewhere.
TEST(TerminalCharset, TheLocalesDecimalSignTheCodePageLacksIsTypedAsThePoint) {
    const std::string line = "12\xd9\xab" "50 \xd9\xac";
    EXPECT_EQ(typed_line(line, Charset::Utf8.with_decimal_sign("\xd9\xab")), "12.50 ");
    EXPECT_EQ(typed_line(line, Charset::Utf8), "1250 ");
    // a sign that is no single character of the set, or the code page has, changes nothing
    for (const char* sign : {"", ",", "\xd9", "\xd9\xab\xd9\xab", "\xd9\xab."}) {
        EXPECT_EQ(typed_line(line, Charset::Utf8.with_decimal_sign(sign)), "1250 ") << sign;
    }
    EXPECT_EQ(typed_line("\xe9", Charset::for_codeset("ISO-8859-1").with_decimal_sign("\xe9")),
              "\x82");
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
