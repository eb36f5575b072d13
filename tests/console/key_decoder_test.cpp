// The key decoder against tables of what terminals send: each table is decoded whole and
// again one byte per feed, since a read may end anywhere inside a sequence.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/raw_code_decoder.h"

namespace {

constexpr int BELL = DECODED_BELL;
constexpr int BREAK = DECODED_BREAK;

struct Case {
    std::string bytes;
    std::vector<int> codes;
};

std::vector<int> decode_whole(const Case& c, Charset charset, bool expire) {
    RawCodeDecoder d(charset);
    std::vector<int> out;
    d.feed(c.bytes, out);
    if (expire) d.expire(out);
    EXPECT_FALSE(d.holding());
    return out;
}

std::vector<int> decode_split(const Case& c, Charset charset, bool expire) {
    RawCodeDecoder d(charset);
    std::vector<int> out;
    for (char b : c.bytes) d.feed(std::string(1, b), out);
    if (expire) d.expire(out);
    EXPECT_FALSE(d.holding());
    return out;
}

// Each case must come out the same whole and split; `expire` lets the Esc wait run out
// after the last byte.
void check(const std::vector<Case>& cases, Charset charset = Charset::Utf8, bool expire = false) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(decode_whole(c, charset, expire), c.codes);
        EXPECT_EQ(decode_split(c, charset, expire), c.codes);
    }
}

// clang-format off
TEST(KeyDecoder, PlainKeysOfEveryTerminal) {
    check({
        // xterm normal and application cursor mode; rxvt, Linux console, tmux alike
        {"\033[A", {0, 72}}, {"\033[B", {0, 80}}, {"\033[C", {0, 77}}, {"\033[D", {0, 75}},
        {"\033OA", {0, 72}}, {"\033OB", {0, 80}}, {"\033OC", {0, 77}}, {"\033OD", {0, 75}},
        // Home and End in every form
        {"\033[H", {0, 71}}, {"\033[F", {0, 79}}, {"\033OH", {0, 71}}, {"\033OF", {0, 79}},
        {"\033[1~", {0, 71}}, {"\033[4~", {0, 79}}, {"\033[7~", {0, 71}}, {"\033[8~", {0, 79}},
        {"\033[2~", {0, 82}}, {"\033[3~", {0, 83}}, {"\033[5~", {0, 73}}, {"\033[6~", {0, 81}},
        // F1-F4: xterm, rxvt, the Linux console
        {"\033OP", {0, 59}}, {"\033OQ", {0, 60}}, {"\033OR", {0, 61}}, {"\033OS", {0, 62}},
        {"\033[11~", {0, 59}}, {"\033[12~", {0, 60}}, {"\033[13~", {0, 61}},
        {"\033[14~", {0, 62}},
        {"\033[[A", {0, 59}}, {"\033[[B", {0, 60}}, {"\033[[C", {0, 61}}, {"\033[[D", {0, 62}},
        {"\033[[E", {0, 63}},
        {"\033[15~", {0, 63}}, {"\033[17~", {0, 64}}, {"\033[18~", {0, 65}},
        {"\033[19~", {0, 66}}, {"\033[20~", {0, 67}}, {"\033[21~", {0, 68}},
        {"\033[23~", {0, 133}}, {"\033[24~", {0, 134}},
        // Shift+Tab: CSI Z, and ESC Tab from the Linux console
        {"\033[Z", {0, 15}}, {"\033\t", {0, 15}},
        // the application keypad
        {"\033OM", {13}}, {"\033Op", {'0'}}, {"\033Oy", {'9'}}, {"\033Ok", {'+'}},
    });
}

TEST(KeyDecoder, XtermModifiersGiveThePcCombinationCodes) {
    check({
        {"\033[1;2P", {0, 84}},  {"\033[1;2S", {0, 87}},  {"\033[15;2~", {0, 88}},
        {"\033[21;2~", {0, 93}}, {"\033[1;5P", {0, 94}},  {"\033[21;5~", {0, 103}},
        {"\033[1;3P", {0, 104}}, {"\033[21;3~", {0, 113}}, {"\033[23;2~", {0, 135}},
        {"\033[24;2~", {0, 136}}, {"\033[23;5~", {0, 137}}, {"\033[24;5~", {0, 138}},
        {"\033[23;3~", {0, 139}}, {"\033[24;3~", {0, 140}},
        {"\033[1;5D", {0, 115}}, {"\033[1;5C", {0, 116}}, {"\033[1;5F", {0, 117}},
        {"\033[6;5~", {0, 118}}, {"\033[1;5H", {0, 119}}, {"\033[5;5~", {0, 132}},
        {"\033[1;5A", {0, 141}}, {"\033[1;5B", {0, 145}}, {"\033[2;5~", {0, 146}},
        {"\033[3;5~", {0, 147}},
        {"\033[1;3H", {0, 151}}, {"\033[1;3A", {0, 152}}, {"\033[5;3~", {0, 153}},
        {"\033[1;3D", {0, 155}}, {"\033[1;3C", {0, 157}}, {"\033[1;3F", {0, 159}},
        {"\033[1;3B", {0, 160}}, {"\033[6;3~", {0, 161}}, {"\033[2;3~", {0, 162}},
        {"\033[3;3~", {0, 163}},
        // Shift with a cursor key is the plain key; Ctrl wins over Alt and Shift; Meta is Alt
        {"\033[1;2A", {0, 72}}, {"\033[1;2H", {0, 71}}, {"\033[6;2~", {0, 81}},
        {"\033[1;7A", {0, 141}}, {"\033[1;6C", {0, 116}}, {"\033[1;9A", {0, 152}},
        {"\033[1;1A", {0, 72}}, {"\033[;5A", {0, 141}},
        // old xterm's SS3 with a modifier digit
        {"\033O2P", {0, 84}}, {"\033O5S", {0, 97}},
    });
}

TEST(KeyDecoder, RxvtFormsMarkModifiersByTheLastByte) {
    check({
        {"\033[2$", {0, 82}},   {"\033[8$", {0, 79}},   {"\033[5^", {0, 132}},
        {"\033[7^", {0, 119}},  {"\033[7@", {0, 119}},  {"\033[11^", {0, 94}},
        {"\033[21^", {0, 103}}, {"\033[23$", {0, 135}}, {"\033[24^", {0, 138}},
        {"\033[a", {0, 72}},    {"\033[d", {0, 75}},
        {"\033Oa", {0, 141}},   {"\033Ob", {0, 145}},   {"\033Oc", {0, 116}},
        {"\033Od", {0, 115}},
        // Shift+F3..F10 as F13..F20 (rxvt, the Linux console)
        {"\033[25~", {0, 86}},  {"\033[26~", {0, 87}},  {"\033[28~", {0, 88}},
        {"\033[29~", {0, 89}},  {"\033[31~", {0, 90}},  {"\033[34~", {0, 93}},
        {"\033[25^", {0, 96}},
    });
}

TEST(KeyDecoder, EscThenAKeyIsAltWithThatKey) {
    check({
        {"\033x", {0, 45}},  {"\033X", {0, 45}},  {"\033q", {0, 16}},  {"\033p", {0, 25}},
        {"\033a", {0, 30}},  {"\033l", {0, 38}},  {"\033z", {0, 44}},  {"\033m", {0, 50}},
        {"\0331", {0, 120}}, {"\0339", {0, 128}}, {"\0330", {0, 129}}, {"\033-", {0, 130}},
        {"\033=", {0, 131}}, {"\033\x7f", {0, 14}}, {"\033\b", {0, 14}}, {"\033\r", {0, 28}},
        // Alt with a whole sequence, as rxvt sends it
        {"\033\033[A", {0, 152}}, {"\033\033[6~", {0, 161}}, {"\033\033OP", {0, 104}},
        {"\033\033[6;5~", {0, 118}},
        // no PC code: one bell for the pair
        {"\033!", {BELL}}, {"\033\xc3\xa9", {BELL}}, {"\033\n", {BELL}},
        {"\033\033[Z", {0, 165}},
        // Esc Esc: the first is Esc, the second starts anew
        {"\033\033x", {27, 0, 45}}, {"\033\033\033[A", {27, 0, 152}},
        // the break key is never lost to an Alt prefix
        {"\033\x03", {BREAK}},
    });
}

TEST(KeyDecoder, AltBackspaceInEveryFormAndAltShiftBackspaceAsF6) {
    check({
        // ESC and Backspace as DEL or as ^H; modifyOtherKeys; CSI u (libvterm, kitty)
        {"\033\x7f", {0, 14}},       {"\033\b", {0, 14}},         {"\033[27;3;127~", {0, 14}},
        {"\033[27;3;8~", {0, 14}},    {"\033[127;3u", {0, 14}},     {"\033[8;3u", {0, 14}},
        {"\033[127;9u", {0, 14}},     // Meta is Alt
        // with Shift it has no PC code of its own: F6, the other redo key
        {"\033[27;4;127~", {0, 64}},  {"\033[127;4u", {0, 64}},     {"\033[8;4u", {0, 64}},
        {"\033[27;10;127~", {0, 64}},
        // every other key in these forms rings as before, Backspace with Ctrl or alone too
        {"\033[127;2u", {BELL}},      {"\033[127;5u", {BELL}},      {"\033[127;8u", {BELL}},
        {"\033[127u", {BELL}},        {"\033[97;3u", {BELL}},       {"\033[u", {BELL}},
        {"\033[27;5;9~", {BELL}},     {"\033[27;4;97~", {BELL}},    {"\033[27;7;127~", {BELL}},
        {"\033[28;3;127~", {BELL}},   {"\033[27;3;127u", {BELL}},   {"\033[27;0;127~", {BELL}},
        {"\033[27;3;127~x", {0, 14, 'x'}},
    });
}

TEST(KeyDecoder, SingleBytes) {
    check({
        {"\x7f", {8}}, {"\b", {8}}, {"\r", {13}}, {"\n", {10}}, {"\t", {9}},
        {"\x03", {BREAK}}, {"\x13", {19}}, {"\x11", {17}}, {"\x1a", {26}}, {"\x1c", {28}},
        {"a", {'a'}}, {" ", {' '}}, {"~", {'~'}},
        {std::string("\0", 1), {0, 3}},
        {"ab\033[Bc", {'a', 'b', 0, 80, 'c'}},
    });
}

TEST(KeyDecoder, Utf8CharactersBecomeCodePageBytes) {
    check({
        {"\xc3\xa9", {0x82}},           // é
        {"\xe2\x94\x80", {0xC4}},       // U+2500
        {"\xe2\x95\x90", {0xCD}},       // U+2550
        {"\xe2\x98\xba", {0x01}},       // U+263A, the glyph of byte 1
        {"\xe2\x8c\x82", {0x7F}},       // U+2302
        {"\xc2\xa0", {0xFF}},           // no-break space
        {"\xe2\x82\xac", {BELL}},       // € is not in the code page
        {"\xf0\x9f\x98\x80", {BELL}},   // nor is an emoji
        // glyphs whose byte would act as Backspace, Tab, Enter or Esc
        {"\xe2\x97\x98", {BELL}}, {"\xe2\x97\x8b", {BELL}}, {"\xe2\x99\xaa", {BELL}},
        {"\xe2\x86\x90", {BELL}},
        // invalid: a stray byte, a cut-off character, overlong forms, a surrogate
        {"\xff", {BELL}}, {"\x80", {BELL}}, {"\xc3(", {BELL, '('}},
        {"\xe2\x94\033[A", {BELL, 0, 72}}, {"\xe0\x80\xaf", {BELL}},
        {"\xed\xa0\x80", {BELL}}, {"\xf4\x90\x80\x80", {BELL}},
        {"a\xc3\xa9z", {'a', 0x82, 'z'}},
    });
}

TEST(KeyDecoder, NonUtf8TerminalTakesHighBytesAsTheyCome) {
    check({{"\x82", {0x82}}, {"\xc3\xa9", {0xC3, 0xA9}}, {"\x7f", {8}}}, Charset::Ascii);
}

TEST(KeyDecoder, UnknownSequencesRingOnceAndLeaveNoCharacters) {
    check({
        {"\033[99z", {BELL}},   {"\033[9~", {BELL}},      {"\033[1;99A", {BELL}},
        {"\033[1;0A", {BELL}},  {"\033[1;2;3A", {BELL}},  {"\033[>0c", {BELL}},
        {"\033[?1u", {BELL}},   {"\033[2A", {BELL}},      {"\033[E", {BELL}},
        {"\033[[F", {BELL}},    {"\033O~", {BELL}},       {"\033OE", {BELL}},
        {"\033O2~", {BELL}},    {"\033[200;5~", {BELL}},
        // the decoder goes on after the bell
        {"\033[99zab", {BELL, 'a', 'b'}},
        // a control byte cuts a sequence short and then counts by itself
        {"\033[1;\033[A", {BELL, 0, 72}}, {"\033[1\x03", {BELL, BREAK}},
        {"\033[[\r", {BELL, 13}}, {"\033O2\r", {BELL, 13}}, {"\033O\r", {0, 24, 13}},
    });
}

TEST(KeyDecoder, OverlongSequenceIsDroppedWholeAndDecodingResumes) {
    std::string digits(40, '1');
    check({
        {"\033[" + digits + "~a", {BELL, 'a'}},
        {"\033[" + digits + "\033[B", {BELL, 0, 80}},
    });
}

TEST(KeyDecoder, PasteMarkersFocusAndMouseReportsAreDroppedSilently) {
    check({
        {"\033[200~a\rb\033[201~", {'a', 13, 'b'}},
        {"\033[200~\033[A\033[201~", {0, 72}},
        {"\033[I\033[O", {}},
        {"\033[M !!x", {'x'}},
        {"\033[<0;10;5M\033[<0;10;5m", {}},
    });
}

// What the Esc wait settles: a lone Esc, or the broken start of a sequence.
TEST(KeyDecoder, ExpireSettlesWhatIsHeld) {
    check(
        {
            {"\033", {27}},
            {"\033\033", {27, 27}},
            {"\033O", {0, 24}},
            {"\033[", {BELL}},
            {"\033[1;5", {BELL}},
            {"\033[[", {BELL}},
            {"\033O2", {BELL}},
            {"\033\033[", {BELL}},
            {"\xc3", {BELL}},
            {"\xe2\x94", {BELL}},
            {"\033[M!", {}},
            {"a\033", {'a', 27}},
            {"\033[A", {0, 72}},  // nothing held: expire adds nothing
        },
        Charset::Utf8, true);
}

// clang-format on

TEST(KeyDecoder, HoldsAnUnfinishedSequenceUntilItCompletesOrExpires) {
    RawCodeDecoder d(Charset::Utf8);
    std::vector<int> out;
    d.feed("a\033", out);
    EXPECT_EQ(out, std::vector<int>{'a'});
    EXPECT_TRUE(d.holding());
    d.feed("[1;", out);
    EXPECT_TRUE(d.holding());
    d.feed("5A", out);
    EXPECT_FALSE(d.holding());
    EXPECT_EQ(out, (std::vector<int>{'a', 0, 141}));

    // an overlong sequence is still being skipped: the next key must not end it
    out.clear();
    d.feed("\033[" + std::string(40, '2'), out);
    EXPECT_EQ(out, std::vector<int>{BELL});
    EXPECT_TRUE(d.holding());
    d.expire(out);
    d.feed("x", out);
    EXPECT_EQ(out, (std::vector<int>{BELL, 'x'}));
}

// Reads may end anywhere: random mixes of sequence bytes decode the same whatever the cuts.
TEST(KeyDecoder, AnySplitDecodesAsTheWhole) {
    const std::string alphabet = "\033\033[[O;125~$^@ABHPZaM<\x7f\r\x03\xc3\xa9\xe2\x94\x80";
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        for (int n = random() % 12 + 1; n > 0; --n) bytes += alphabet[random() % alphabet.size()];
        RawCodeDecoder whole(Charset::Utf8), cut(Charset::Utf8);
        std::vector<int> a, b;
        whole.feed(bytes, a);
        for (size_t at = 0; at < bytes.size();) {
            size_t n = random() % 4 + 1;
            cut.feed(bytes.substr(at, n), b);
            at += n;
        }
        ASSERT_EQ(whole.holding(), cut.holding()) << testing::PrintToString(bytes);
        whole.expire(a);
        cut.expire(b);
        ASSERT_EQ(a, b) << testing::PrintToString(bytes);
    }
}

TEST(KeyDecoder, EscapeDelayFromEnvironment) {
    struct {
        const char* value;
        int ms;
    } cases[] = {
        {nullptr, 25}, {"", 25},   {"100", 100}, {"0", 0},
        {"abc", 25},   {"-5", 25}, {"10x", 25},  {"99999999999", 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            setenv("ESCDELAY", c.value, 1);
        } else {
            unsetenv("ESCDELAY");
        }
        EXPECT_EQ(KeyDecoder::escape_delay_from_environment(), c.ms);
    }
    unsetenv("ESCDELAY");
}

}  // namespace
