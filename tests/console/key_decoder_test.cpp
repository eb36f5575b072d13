// The key decoder against tables of what terminals send: each table is decoded whole and
// again one byte per feed, since a read may end anywhere inside a sequence.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/raw_code_decoder.h"
#include "tests/support/typed_in_charsets.h"

namespace {

using test_support::ExpectedKey;
using Keys = std::vector<DecodedKey>;

constexpr DecodedKey::Kind BELL = test_support::DECODED_KEY_BELL;
constexpr DecodedKey::Kind BREAK = test_support::DECODED_KEY_BREAK;
// A PC combination that has no name of its own, by its extended code.
constexpr KeyCode pc(uint8_t code) {
    return extended_key(code);
}

struct Case {
    std::string bytes;
    std::vector<ExpectedKey> keys;
};

Keys decode_whole(const Case& c, const Charset& charset, bool expire) {
    KeyDecoder d(charset);
    Keys out;
    d.feed(c.bytes, out);
    if (expire) d.expire(out);
    EXPECT_FALSE(d.holding());
    return out;
}

Keys decode_split(const Case& c, const Charset& charset, bool expire) {
    KeyDecoder d(charset);
    Keys out;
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
        Keys expected = test_support::decoded_keys(c.keys);
        EXPECT_EQ(decode_whole(c, charset, expire), expected);
        EXPECT_EQ(decode_split(c, charset, expire), expected);
    }
}

// clang-format off
TEST(KeyDecoder, PlainKeysOfEveryTerminal) {
    check({
        // xterm normal and application cursor mode; rxvt, Linux console, tmux alike
        {"\033[A", {KEY_UP}},  {"\033[B", {KEY_DOWN}},  {"\033[C", {KEY_RIGHT}},
        {"\033[D", {KEY_LEFT}}, {"\033OA", {KEY_UP}},    {"\033OB", {KEY_DOWN}},
        {"\033OC", {KEY_RIGHT}}, {"\033OD", {KEY_LEFT}},
        // Home and End in every form
        {"\033[H", {KEY_HOME}},  {"\033[F", {KEY_END}},  {"\033OH", {KEY_HOME}},
        {"\033OF", {KEY_END}},   {"\033[1~", {KEY_HOME}}, {"\033[4~", {KEY_END}},
        {"\033[7~", {KEY_HOME}}, {"\033[8~", {KEY_END}},
        {"\033[2~", {KEY_INS}},  {"\033[3~", {KEY_DEL}},  {"\033[5~", {KEY_PGUP}},
        {"\033[6~", {KEY_PGDN}},
        // F1-F4: xterm, rxvt, the Linux console
        {"\033OP", {KEY_F1}}, {"\033OQ", {KEY_F2}}, {"\033OR", {KEY_F3}}, {"\033OS", {KEY_F4}},
        {"\033[11~", {KEY_F1}}, {"\033[12~", {KEY_F2}}, {"\033[13~", {KEY_F3}},
        {"\033[14~", {KEY_F4}},
        {"\033[[A", {KEY_F1}}, {"\033[[B", {KEY_F2}}, {"\033[[C", {KEY_F3}},
        {"\033[[D", {KEY_F4}}, {"\033[[E", {KEY_F5}},
        {"\033[15~", {KEY_F5}}, {"\033[17~", {KEY_F6}}, {"\033[18~", {KEY_F7}},
        {"\033[19~", {KEY_F8}}, {"\033[20~", {KEY_F9}}, {"\033[21~", {KEY_F10}},
        {"\033[23~", {pc(133)}}, {"\033[24~", {pc(134)}},
        // Shift+Tab: CSI Z, and ESC Tab from the Linux console
        {"\033[Z", {KEY_SHIFT_TAB}}, {"\033\t", {KEY_SHIFT_TAB}},
        // the application keypad
        {"\033OM", {KEY_ENTER}}, {"\033Op", {'0'}}, {"\033Oy", {'9'}}, {"\033Ok", {'+'}},
    });
}

TEST(KeyDecoder, XtermModifiersGiveThePcCombinationCodes) {
    check({
        {"\033[1;2P", {pc(84)}},  {"\033[1;2S", {pc(87)}},  {"\033[15;2~", {pc(88)}},
        {"\033[21;2~", {pc(93)}}, {"\033[1;5P", {pc(94)}},  {"\033[21;5~", {pc(103)}},
        {"\033[1;3P", {pc(104)}}, {"\033[21;3~", {pc(113)}}, {"\033[23;2~", {pc(135)}},
        {"\033[24;2~", {pc(136)}}, {"\033[23;5~", {pc(137)}}, {"\033[24;5~", {pc(138)}},
        {"\033[23;3~", {pc(139)}}, {"\033[24;3~", {pc(140)}},
        {"\033[1;5D", {pc(115)}}, {"\033[1;5C", {pc(116)}}, {"\033[1;5F", {pc(117)}},
        {"\033[6;5~", {pc(118)}}, {"\033[1;5H", {pc(119)}}, {"\033[5;5~", {pc(132)}},
        {"\033[1;5A", {pc(141)}}, {"\033[1;5B", {pc(145)}}, {"\033[2;5~", {pc(146)}},
        {"\033[3;5~", {pc(147)}},
        {"\033[1;3H", {pc(151)}}, {"\033[1;3A", {pc(152)}}, {"\033[5;3~", {pc(153)}},
        {"\033[1;3D", {pc(155)}}, {"\033[1;3C", {pc(157)}}, {"\033[1;3F", {pc(159)}},
        {"\033[1;3B", {pc(160)}}, {"\033[6;3~", {pc(161)}}, {"\033[2;3~", {pc(162)}},
        {"\033[3;3~", {pc(163)}},
        // Shift with a cursor key is the plain key; Ctrl wins over Alt and Shift; Meta is Alt
        {"\033[1;2A", {KEY_UP}}, {"\033[1;2H", {KEY_HOME}}, {"\033[6;2~", {KEY_PGDN}},
        {"\033[1;7A", {pc(141)}}, {"\033[1;6C", {pc(116)}}, {"\033[1;9A", {pc(152)}},
        {"\033[1;1A", {KEY_UP}}, {"\033[;5A", {pc(141)}},
        // old xterm's SS3 with a modifier digit
        {"\033O2P", {pc(84)}}, {"\033O5S", {pc(97)}},
    });
}

TEST(KeyDecoder, RxvtFormsMarkModifiersByTheLastByte) {
    check({
        {"\033[2$", {KEY_INS}},   {"\033[8$", {KEY_END}},   {"\033[5^", {pc(132)}},
        {"\033[7^", {pc(119)}},  {"\033[7@", {pc(119)}},  {"\033[11^", {pc(94)}},
        {"\033[21^", {pc(103)}}, {"\033[23$", {pc(135)}}, {"\033[24^", {pc(138)}},
        {"\033[a", {KEY_UP}},    {"\033[d", {KEY_LEFT}},
        {"\033Oa", {pc(141)}},   {"\033Ob", {pc(145)}},   {"\033Oc", {pc(116)}},
        {"\033Od", {pc(115)}},
        // Shift+F3..F10 as F13..F20 (rxvt, the Linux console)
        {"\033[25~", {pc(86)}},  {"\033[26~", {pc(87)}},  {"\033[28~", {pc(88)}},
        {"\033[29~", {pc(89)}},  {"\033[31~", {pc(90)}},  {"\033[34~", {pc(93)}},
        {"\033[25^", {pc(96)}},
    });
}

TEST(KeyDecoder, EscThenAKeyIsAltWithThatKey) {
    check({
        {"\033x", {pc(45)}},  {"\033X", {pc(45)}},  {"\033q", {pc(16)}},  {"\033p", {pc(25)}},
        {"\033a", {pc(30)}},  {"\033l", {pc(38)}},  {"\033z", {pc(44)}},  {"\033m", {pc(50)}},
        {"\0331", {pc(120)}}, {"\0339", {pc(128)}}, {"\0330", {pc(129)}}, {"\033-", {pc(130)}},
        {"\033=", {pc(131)}}, {"\033\x7f", {KEY_ALT_BACKSPACE}}, {"\033\b", {KEY_ALT_BACKSPACE}},
        {"\033\r", {pc(28)}},
        // punctuation keys by the PC's scan codes of their keys
        {"\033,", {pc(51)}}, {"\033.", {pc(52)}}, {"\033/", {pc(53)}}, {"\033;", {pc(39)}},
        {"\033'", {pc(40)}}, {"\033`", {pc(41)}}, {"\033\\", {pc(43)}},
        // Alt with a whole sequence, as rxvt sends it
        {"\033\033[A", {pc(152)}}, {"\033\033[6~", {pc(161)}}, {"\033\033OP", {pc(104)}},
        {"\033\033[6;5~", {pc(118)}},
        // no PC code: one bell for the pair
        {"\033!", {BELL}}, {"\033\xc3\xa9", {BELL}}, {"\033\n", {BELL}},
        {"\033\033[Z", {pc(165)}},
        // Esc Esc: the first is Esc, the second starts anew
        {"\033\033x", {KEY_ESC, pc(45)}}, {"\033\033\033[A", {KEY_ESC, pc(152)}},
        // the break key is never lost to an Alt prefix
        {"\033\x03", {BREAK}},
    });
}

TEST(KeyDecoder, AltBackspaceInEveryFormAndAltShiftBackspaceAsF6) {
    check({
        // ESC and Backspace as DEL or as ^H; modifyOtherKeys; CSI u (libvterm, kitty)
        {"\033\x7f", {KEY_ALT_BACKSPACE}},      {"\033\b", {KEY_ALT_BACKSPACE}},
        {"\033[27;3;127~", {KEY_ALT_BACKSPACE}}, {"\033[27;3;8~", {KEY_ALT_BACKSPACE}},
        {"\033[127;3u", {KEY_ALT_BACKSPACE}},    {"\033[8;3u", {KEY_ALT_BACKSPACE}},
        {"\033[127;9u", {KEY_ALT_BACKSPACE}},    // Meta is Alt
        // with Shift it has no PC code of its own: F6, the other redo key
        {"\033[27;4;127~", {KEY_F6}},  {"\033[127;4u", {KEY_F6}},     {"\033[8;4u", {KEY_F6}},
        {"\033[27;10;127~", {KEY_F6}},
        // every other key in these forms rings as before, Backspace with Ctrl or alone too
        {"\033[127;2u", {BELL}},      {"\033[127;5u", {BELL}},      {"\033[127;8u", {BELL}},
        {"\033[127u", {BELL}},        {"\033[97;3u", {BELL}},       {"\033[u", {BELL}},
        {"\033[44;3u", {BELL}},       {"\033[27;3;44~", {BELL}},
        {"\033[27;5;9~", {BELL}},     {"\033[27;4;97~", {BELL}},    {"\033[27;7;127~", {BELL}},
        {"\033[28;3;127~", {BELL}},   {"\033[27;3;127u", {BELL}},   {"\033[27;0;127~", {BELL}},
        {"\033[27;3;127~x", {KEY_ALT_BACKSPACE, 'x'}},
    });
}

TEST(KeyDecoder, SingleBytes) {
    check({
        {"\x7f", {KEY_BACKSPACE}}, {"\b", {KEY_BACKSPACE}}, {"\r", {KEY_ENTER}},
        {"\t", {KEY_TAB}}, {"\n", {10}},
        {"\x03", {BREAK}}, {"\x13", {19}}, {"\x11", {17}}, {"\x1a", {26}}, {"\x1c", {28}},
        {"a", {'a'}}, {" ", {' '}}, {"~", {'~'}},
        {std::string("\0", 1), {pc(3)}},
        {"ab\033[Bc", {'a', 'b', KEY_DOWN, 'c'}},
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
        {"\xe2\x94\033[A", {BELL, KEY_UP}}, {"\xe0\x80\xaf", {BELL}},
        {"\xed\xa0\x80", {BELL}}, {"\xf4\x90\x80\x80", {BELL}},
        {"a\xc3\xa9z", {'a', 0x82, 'z'}},
    });
}

// U+066B, the decimal sign of ps_AF, is no code page character: where it is the locale's
// decimal sign it is typed as the point, shown and counted so; elsewhere it rings as any
// character the code page lacks. A sign the code page has (fr_CA's comma) stays itself.
TEST(KeyDecoder, TheLocalesDecimalSignTheCodePageLacksIsThePoint) {
    const std::string typed = "12\xd9\xab" "50";
    check({{typed, {'1', '2', '.', '5', '0'}},
           {"\xd9\xac\xe2\x82\xac", {BELL, BELL}},  // its thousands separator, the euro
           {",.", {',', '.'}}},
          Charset::Utf8.with_decimal_sign("\xd9\xab"));
    check({{typed, {'1', '2', BELL, '5', '0'}}});
    check({{typed, {'1', '2', BELL, '5', '0'}}, {",", {','}}}, Charset::Utf8.with_decimal_sign(","));
}

TEST(KeyDecoder, NonUtf8TerminalTakesHighBytesAsTheyCome) {
    check({{"\x82", {0x82}}, {"\xc3\xa9", {0xC3, 0xA9}}, {"\x7f", {KEY_BACKSPACE}}},
          Charset::Ascii);
}

// Each character typed in the terminal's own set gives the code page byte it stands for, or
// one bell, whether it comes whole or one byte per read (a read may end inside it).
TEST(KeyDecoder, CharactersOfEveryTerminalsSet) {
    static_assert(TYPED_BELL == DECODED_BELL);
    for (const TypedInCharset& c : TYPED_IN_CHARSETS) {
        SCOPED_TRACE(std::string(c.codeset) + " " + testing::PrintToString(c.typed));
        const Charset charset = Charset::for_codeset(c.codeset);
        RawCodeDecoder whole(charset), split(charset);
        std::vector<int> at_once, by_byte;
        whole.feed(c.typed, at_once);
        for (char b : c.typed) split.feed(std::string(1, b), by_byte);
        EXPECT_FALSE(whole.holding());
        EXPECT_FALSE(split.holding());
        EXPECT_EQ(at_once, c.stored);
        EXPECT_EQ(by_byte, c.stored);
    }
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
        {"\033[1;\033[A", {BELL, KEY_UP}}, {"\033[1\x03", {BELL, BREAK}},
        {"\033[[\r", {BELL, KEY_ENTER}}, {"\033O2\r", {BELL, KEY_ENTER}},
        {"\033O\r", {pc(24), KEY_ENTER}},
    });
}

TEST(KeyDecoder, OverlongSequenceIsDroppedWholeAndDecodingResumes) {
    std::string digits(40, '1');
    check({
        {"\033[" + digits + "~a", {BELL, 'a'}},
        {"\033[" + digits + "\033[B", {BELL, KEY_DOWN}},
    });
}

TEST(KeyDecoder, PasteMarkersFocusAndMouseReportsAreDroppedSilently) {
    check({
        {"\033[200~a\rb\033[201~", {'a', KEY_ENTER, 'b'}},
        {"\033[200~\033[A\033[201~", {KEY_UP}},
        {"\033[I\033[O", {}},
        {"\033[M !!x", {'x'}},
        {"\033[<0;10;5M\033[<0;10;5m", {}},
    });
}

// What the Esc wait settles: a lone Esc, or the broken start of a sequence.
TEST(KeyDecoder, ExpireSettlesWhatIsHeld) {
    check(
        {
            {"\033", {KEY_ESC}},
            {"\033\033", {KEY_ESC, KEY_ESC}},
            {"\033O", {pc(24)}},
            {"\033[", {BELL}},
            {"\033[1;5", {BELL}},
            {"\033[[", {BELL}},
            {"\033O2", {BELL}},
            {"\033\033[", {BELL}},
            {"\xc3", {BELL}},
            {"\xe2\x94", {BELL}},
            {"\033[M!", {}},
            {"a\033", {'a', KEY_ESC}},
            {"\033[A", {KEY_UP}},  // nothing held: expire adds nothing
        },
        Charset::Utf8, true);
}

// clang-format on

TEST(KeyDecoder, HoldsAnUnfinishedSequenceUntilItCompletesOrExpires) {
    KeyDecoder d(Charset::Utf8);
    Keys out;
    d.feed("a\033", out);
    EXPECT_EQ(out, test_support::decoded_keys({'a'}));
    EXPECT_TRUE(d.holding());
    d.feed("[1;", out);
    EXPECT_TRUE(d.holding());
    d.feed("5A", out);
    EXPECT_FALSE(d.holding());
    EXPECT_EQ(out, test_support::decoded_keys({'a', pc(141)}));

    // an overlong sequence is still being skipped: the next key must not end it
    out.clear();
    d.feed("\033[" + std::string(40, '2'), out);
    EXPECT_EQ(out, test_support::decoded_keys({BELL}));
    EXPECT_TRUE(d.holding());
    d.expire(out);
    d.feed("x", out);
    EXPECT_EQ(out, test_support::decoded_keys({BELL, 'x'}));
}

// Reads may end anywhere: random mixes of sequence bytes decode the same whatever the cuts.
TEST(KeyDecoder, AnySplitDecodesAsTheWhole) {
    const std::string alphabet = "\033\033[[O;125~$^@ABHPZaM<\x7f\r\x03\xc3\xa9\xe2\x94\x80";
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        for (int n = random() % 12 + 1; n > 0; --n) bytes += alphabet[random() % alphabet.size()];
        KeyDecoder whole(Charset::Utf8), cut(Charset::Utf8);
        Keys a, b;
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
