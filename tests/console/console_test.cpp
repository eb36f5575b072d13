// The console operations against the in-memory terminal: the text position, output before
// and after the screen is in use, boxes, keys, yes-or-no answers read as raw codes, and
// answers read as lines and numbers with what a read leaves pending.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory_terminal.h"
#include "console/menu_choice.h"
#include "tests/support/key_names.h"

namespace {

using test_support::key_name;

// A yes-or-no question's letter, each raw code judged by itself; nothing once input ended.
std::optional<char> yes_no(Console& console) {
    return read_choice(console, "YN", ChoiceKeys::Raw);
}

Position at(int row, int column) {
    return Position{static_cast<int16_t>(row), static_cast<int16_t>(column)};
}

// A console whose screen is in use, over a small in-memory terminal.
class ConsoleTest : public ::testing::Test {
  protected:
    explicit ConsoleTest(MemoryTerminal::Lines lines = MemoryTerminal::Lines::Keyboard)
        : terminal({8, 40}, lines), console(terminal) {
        console.reset_screen();
    }

    long bells() const { return console.screen().bell_count(); }
    std::string row(int r) const { return console.screen().row_text(r); }
    // The text a read_line gives back, starting from "old"; `read` gets how it came out.
    std::string line(std::size_t room = 32, LineRead* read = nullptr) {
        std::string text(room, '\0');
        text.replace(0, 3, "old");
        LineRead got = console.read_line(text.data(), room);
        if (read) *read = got;
        return text.c_str();
    }

    MemoryTerminal terminal;
    Console console;
};

class StreamConsoleTest : public ConsoleTest {
  protected:
    StreamConsoleTest() : ConsoleTest(MemoryTerminal::Lines::Stream) {}
};

TEST_F(ConsoleTest, WritingMovesTheVisibleCursorButNotTheTextPosition) {
    console.set_cursor(2, 31);
    console.write("abc");
    EXPECT_EQ(console.get_cursor(), at(2, 31));
    EXPECT_EQ(console.screen().cursor(), at(2, 34));
    EXPECT_EQ(row(2).substr(30, 3), "abc");

    console.reset_screen();
    EXPECT_EQ(console.get_cursor(), at(1, 1));
    EXPECT_EQ(console.screen().cursor(), at(1, 1));
    EXPECT_EQ(row(2), std::string(40, ' '));
}

TEST_F(ConsoleTest, ControlBytesLandInCellsAsBytes) {
    console.write("\x1b[2J\a");
    EXPECT_EQ(row(1).substr(0, 5), "\x1b[2J\a");
    EXPECT_EQ(bells(), 0);
}

TEST_F(ConsoleTest, PrintFormatsWithoutATruncatingBuffer) {
    console.set_cursor(3, 1);
    console.print("%7.2f|%-5s|%2i", 3.14159, "ab", 7);
    EXPECT_EQ(row(3).substr(0, 17), "   3.14|ab   | 7 ");

    std::string wide(300, 'x');
    console.set_cursor(1, 1);
    console.print("%s", wide.c_str());  // 300 cells: the grid scrolled and holds the tail
    EXPECT_EQ(console.screen().cursor(), at(8, 21));
}

TEST(ConsoleBeforeReset, OutputAndBellsGoPlainToTheTerminal) {
    MemoryTerminal terminal;
    Console console(terminal);
    console.write("\nUnable to open X\n");
    console.print("%d", 12);
    console.ring_bell();
    terminal.press('y');
    EXPECT_EQ(yes_no(console), 'Y');
    EXPECT_EQ(terminal.plain_output(), "\nUnable to open X\n12");
    EXPECT_EQ(terminal.plain_bells(), 1);
    EXPECT_EQ(terminal.presents(), 0);
    EXPECT_EQ(console.screen().row_text(1), std::string(80, ' '));

    console.reset_screen();
    console.write("on screen");
    console.ring_bell();
    EXPECT_EQ(terminal.plain_output(), "\nUnable to open X\n12");
    EXPECT_EQ(console.screen().row_text(1).substr(0, 9), "on screen");
    EXPECT_EQ(console.screen().bell_count(), 1);
}

TEST(ConsoleSize, TheGridFollowsTheTerminalAtEachReset) {
    MemoryTerminal terminal({30, 100});
    Console console(terminal);
    EXPECT_EQ(console.screen().rows(), 30);
    EXPECT_EQ(console.screen().columns(), 100);
}

TEST_F(ConsoleTest, TheGridIsPresentedBeforeEveryWait) {
    terminal.type("ab");
    console.next_raw_key();
    console.next_raw_key();
    EXPECT_EQ(terminal.presents(), 2);
}

// Work left for the first wait runs there once, after the grid is shown and before the key
// is read; a line read waits the same way.
TEST_F(ConsoleTest, WorkLeftForTheFirstWaitRunsOnceTheScreenIsShown) {
    std::vector<long> presents_seen;
    std::vector<std::size_t> keys_left;
    auto note = [&] {
        presents_seen.push_back(terminal.presents());
        keys_left.push_back(terminal.codes_left());
    };
    terminal.type("ab");
    console.when_first_waiting(note);
    EXPECT_TRUE(presents_seen.empty());
    console.next_raw_key();
    console.next_raw_key();
    EXPECT_EQ(presents_seen, std::vector<long>{1});
    EXPECT_EQ(keys_left, std::vector<std::size_t>{2});

    console.when_first_waiting(note);
    terminal.type("c\r");
    line();
    EXPECT_EQ(presents_seen, (std::vector<long>{1, 3}));
}

// Keys typed ahead are all taken in before the grid is shown again, so the screen after the
// last of them is the only one sent. A present before a slow step shows the grid whatever
// is waiting.
TEST_F(ConsoleTest, KeysAlreadyWaitingAreTakenBeforeTheGridIsShown) {
    terminal.press_together({KEY_PGDN, 'a', KEY_F1, KEY_TAB});
    for (KeyCode key : {KEY_PGDN, KeyCode{'a'}, KEY_F1, KEY_TAB})
        EXPECT_EQ(console.next_key(), key);
    EXPECT_EQ(terminal.presents(), 1);  // before the first, when nothing was waiting yet

    terminal.press_together({'b', 'c'});
    terminal.press(KEY_F2);
    console.next_key();
    console.present();
    EXPECT_EQ(terminal.presents(), 3);
    console.next_key();  // 'c' was waiting
    EXPECT_EQ(terminal.presents(), 3);
    EXPECT_EQ(console.next_key(), KEY_F2);  // it came by itself, once the screen was shown
    EXPECT_EQ(terminal.presents(), 4);
    EXPECT_FALSE(console.next_key());
    EXPECT_EQ(terminal.presents(), 5);
}

// A bell rung after the last wait, and a grid held back while keys waited, still reach the
// terminal when the console goes; not once input has ended, nor before the screen is used.
TEST(ConsoleEnd, WhatTheTerminalWasNotShownGoesToItLast) {
    struct Case {
        const char* name;
        bool screen_in_use;
        bool input_ends;
        long presents_at_end;  // presents added when the console goes
    };
    const Case cases[] = {
        {"a bell after the last key", true, false, 1},
        {"input ended", true, true, 0},
        {"plain output only", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTerminal terminal;
        long presents = 0;
        {
            Console console(terminal);
            if (c.screen_in_use) console.reset_screen();
            if (!c.input_ends) terminal.press('y');
            console.next_key();
            console.ring_bell();
            presents = terminal.presents();
        }
        EXPECT_EQ(terminal.presents() - presents, c.presents_at_end);
    }
}

// The pacer holds the grid back while input waits, but never more than 100 ms from the
// first show it left out; a show for another reason starts the count again.
TEST(PresentPacer, HoldsTheGridBackWhileInputWaitsAtMostItsBound) {
    struct Step {
        bool waiting;
        int at_ms;
        bool shown;  // the answer; "explicit" steps are shows before a slow step
        bool explicit_show = false;
    };
    const Step steps[] = {
        {false, 0, true},   {true, 10, false},       {true, 60, false},  {true, 109, false},
        {true, 110, true},  // a key held down: the grid goes out 100 ms after the first hold
        {true, 120, false}, {true, 219, false},      {true, 220, true},  {false, 225, true},
        {true, 300, false}, {false, 301, true},  // the queue emptied: shown at once
        {true, 400, false}, {true, 450, true, true}, {true, 460, false}, {true, 549, false},
        {true, 560, true},
    };
    PresentPacer pacer;
    const PresentPacer::Clock::time_point start{};
    for (const Step& step : steps) {
        if (step.explicit_show) {
            pacer.shown();
            continue;
        }
        EXPECT_EQ(pacer.show_now(step.waiting, start + std::chrono::milliseconds(step.at_ms)),
                  step.shown)
            << step.at_ms << " ms";
    }
}

// The corners and lines a box leaves, drawn over a screen full of '.'.
std::vector<std::string> box_rows(int top, int left, int bottom, int right, BoxStyle style) {
    MemoryTerminal terminal({8, 12});
    Console console(terminal);
    console.reset_screen();
    for (int r = 1; r <= 8; ++r) {
        console.set_cursor(r, 1);
        console.write(r == 8 ? std::string(11, '.') : std::string(12, '.'));
    }
    console.draw_box(top, left, bottom, right, style);
    std::vector<std::string> rows;
    for (int r = 1; r <= 7; ++r) rows.push_back(console.screen().row_text(r));
    return rows;
}

TEST(DrawBox, OutlineOnlyTheInsideStays) {
    EXPECT_EQ(
        box_rows(2, 2, 5, 6, BOX_SINGLE),
        (std::vector<std::string>{"............", ".\xDA\xC4\xC4\xC4\xBF......",
                                  ".\xB3...\xB3......", ".\xB3...\xB3......",
                                  ".\xC0\xC4\xC4\xC4\xD9......", "............", "............"}));
    EXPECT_EQ(box_rows(1, 1, 3, 3, BOX_DOUBLE),
              (std::vector<std::string>{"\xC9\xCD\xBB.........", "\xBA.\xBA.........",
                                        "\xC8\xCD\xBC.........", "............", "............",
                                        "............", "............"}));
}

TEST(DrawBox, NarrowBoxesKeepTheirCorners) {
    // right = left + 1: no horizontal lines; bottom = top + 1: no vertical lines.
    std::vector<std::string> narrow = box_rows(1, 3, 4, 4, BOX_SINGLE);
    EXPECT_EQ(narrow[0].substr(0, 6), "..\xDA\xBF..");
    EXPECT_EQ(narrow[1].substr(0, 6), "..\xB3\xB3..");
    EXPECT_EQ(narrow[3].substr(0, 6), "..\xC0\xD9..");
    std::vector<std::string> flat = box_rows(2, 1, 3, 5, BOX_DOUBLE);
    EXPECT_EQ(flat[1].substr(0, 6), "\xC9\xCD\xCD\xCD\xBB.");
    EXPECT_EQ(flat[2].substr(0, 6), "\xC8\xCD\xCD\xCD\xBC.");
    EXPECT_EQ(flat[3].substr(0, 6), "......");
}

TEST_F(ConsoleTest, TheMainBoxHasThirtyEightLinesEachWay) {
    console.set_cursor(3, 10);
    console.write("inside");
    console.draw_box(1, 1, 6, 40, BOX_SINGLE);
    for (int r : {1, 6}) EXPECT_EQ(row(r).substr(1, 38), std::string(38, '\xC4'));
    for (int r = 2; r <= 5; ++r) {
        EXPECT_EQ(console.screen().cell(r, 1), 0xB3);
        EXPECT_EQ(console.screen().cell(r, 40), 0xB3);
    }
    EXPECT_EQ(row(3).substr(9, 6), "inside");
    EXPECT_EQ(row(1).front(), '\xDA');
    EXPECT_EQ(row(1).back(), '\xBF');
    EXPECT_EQ(row(6).front(), '\xC0');
    EXPECT_EQ(row(6).back(), '\xD9');
}

TEST_F(ConsoleTest, ReadKeyTranslatesThePcCodes) {
    struct Case {
        std::vector<int> raw;
        KeyCode key;
    };
    const Case cases[] = {
        {{'a'}, 97},       {{' '}, 32},         {{9}, KEY_TAB},    {{8}, KEY_BACKSPACE},
        {{13}, KEY_ENTER}, {{27}, KEY_ESC},     {{0, 59}, KEY_F1}, {{0, 15}, KEY_SHIFT_TAB},
        {{0, 75}, -75},    {{0, 81}, KEY_PGDN}, {{0xE9}, 0xE9},
    };
    for (const Case& c : cases) {
        for (int code : c.raw) terminal.press_raw(code);
        EXPECT_EQ(console.next_key(), std::optional<KeyCode>(c.key)) << key_name(c.key);
    }
    EXPECT_EQ(terminal.codes_left(), 0u);
}

TEST(YesNoQuestion, AnswersAndBells) {
    struct Case {
        std::vector<KeyCode> keys;
        char answer;
        long bells;
    };
    const Case cases[] = {
        {{'y'}, 'Y', 0},
        {{'Y'}, 'Y', 0},
        {{'n'}, 'N', 0},
        {{'N'}, 'N', 0},
        {{KEY_ENTER, 'y'}, 'Y', 1},
        {{KEY_ESC, 'n'}, 'N', 1},
        {{'7', 'Y'}, 'Y', 1},
        {{KEY_F1, 'N'}, 'N', 2},                // 0 and ';' each ring
        {{static_cast<KeyCode>(-89)}, 'Y', 1},  // Shift+F6: the 0 rings, 89 is Y
    };
    for (const Case& c : cases) {
        MemoryTerminal terminal;
        Console console(terminal);
        console.reset_screen();
        for (KeyCode key : c.keys) terminal.press(key);
        EXPECT_EQ(yes_no(console), c.answer) << key_name(c.keys[0]);
        EXPECT_EQ(console.screen().bell_count(), c.bells) << key_name(c.keys[0]);
        EXPECT_FALSE(console.input_ended());
    }
}

TEST_F(ConsoleTest, EndOfInputStopsEveryWait) {
    terminal.press('x');
    terminal.end_input(InputEnd::Terminate);
    EXPECT_EQ(console.next_raw_key(), std::optional<int>('x'));
    EXPECT_FALSE(console.input_ended());
    EXPECT_EQ(yes_no(console), std::nullopt);
    EXPECT_EQ(console.input_end(), InputEnd::Terminate);
    EXPECT_EQ(console.next_key(), std::nullopt);
    EXPECT_EQ(bells(), 0);

    float value = 4;
    console.read_number(value);
    EXPECT_EQ(value, 4);
    LineRead read = LineRead::Read;
    EXPECT_EQ(line(32, &read), "old");
    EXPECT_EQ(read, LineRead::InputEnded);
}

TEST_F(ConsoleTest, NothingIsReadOnceInputHasEnded) {
    EXPECT_EQ(console.next_raw_key(), std::nullopt);  // ends: nothing scripted
    terminal.press('y');
    EXPECT_EQ(console.next_raw_key(), std::nullopt);
    EXPECT_EQ(yes_no(console), std::nullopt);
    EXPECT_EQ(terminal.codes_left(), 1u);
}

TEST(ReadNumber, FromTypedLines) {
    struct Case {
        const char* typed;
        float expected;
        const char* left;  // what a following read_line gives
        char separator = '.';
    };
    const Case cases[] = {
        {"  12.5abc\r", 12.5f, "abc"},
        {"abc\r", 9, "abc"},
        {"-3\r", -3, ""},
        {"\r\t \r7 x\r", 7, " x"},  // empty lines do not end the read
        {"1e39\r", 9, "1e39"},      // beyond single precision: no number
        {"1d2\r", 100, ""},
        {"-\r", 9, "-"},
        // Where the locale writes 12,50 a comma is the point too; elsewhere it ends the number.
        {"12,50\r", 12.5f, "", ','},
        {"12.5\r", 12.5f, "", ','},
        {"250 0,25\r", 250, " 0,25", ','},
        {"1,2,3\r", 1.2f, ",3", ','},
        {",5x\r", 0.5f, "x", ','},
        {"12,50\r", 12, ",50"},
        {",5\r", 9, ",5"},
    };
    for (const Case& c : cases) {
        MemoryTerminal terminal;
        Console console(terminal, c.separator);
        console.reset_screen();
        terminal.type(c.typed);
        float value = 9;
        console.read_number(value);
        EXPECT_EQ(value, c.expected) << c.typed;
        char rest[16] = "unread";
        EXPECT_EQ(console.read_line(rest, sizeof rest), LineRead::Read) << c.typed;
        EXPECT_STREQ(rest, c.left) << c.typed;
        EXPECT_FALSE(console.input_ended()) << c.typed;
    }
}

TEST_F(ConsoleTest, OneLineAnswersTwoNumberPrompts) {
    terminal.type("250 0.25\r");
    float reading = 0, cost = 0;
    console.read_number(reading);
    console.read_number(cost);
    EXPECT_EQ(reading, 250);
    EXPECT_EQ(cost, 0.25f);
    EXPECT_EQ(terminal.codes_left(), 0u);
}

TEST_F(ConsoleTest, TextThatIsNoNumberAnswersBothPrompts) {
    terminal.type("abc\r");
    float first = 1, second = 2;
    console.read_number(first);
    console.read_number(second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(console.input_ended());
}

TEST_F(ConsoleTest, EmptyLinesKeepTheNumberPromptWaitingOnTheNextRow) {
    console.set_cursor(7, 1);
    console.write("Odometer end: ");
    terminal.type("\r\r42\r");
    float value = 0;
    console.read_number(value);
    EXPECT_EQ(value, 42);
    // Each Enter went to the next row; the last two scrolled the screen.
    EXPECT_EQ(row(5).substr(0, 15), "Odometer end:  ");
    EXPECT_EQ(row(7).substr(0, 3), "42 ");
    EXPECT_EQ(console.screen().cursor(), at(8, 1));
}

TEST_F(ConsoleTest, ReadLineEchoesAtTheCursorAndEndsOnTheNextRow) {
    console.set_cursor(2, 5);
    console.write("Name: ");
    terminal.type("Ann Lee\r");
    EXPECT_EQ(line(), "Ann Lee");
    EXPECT_EQ(row(2).substr(4, 13), "Name: Ann Lee");
    EXPECT_EQ(console.screen().cursor(), at(3, 1));
    EXPECT_EQ(console.get_cursor(), at(2, 5));
}

TEST(ReadLine, Editing) {
    struct Case {
        std::vector<KeyCode> keys;
        std::string text;
        long bells;
    };
    const KeyCode BS = KEY_BACKSPACE, ENTER = KEY_ENTER;
    const Case cases[] = {
        {{ENTER}, "", 0},
        {{'a', 'b', BS, 'c', ENTER}, "ac", 0},
        {{BS, 'a', ENTER}, "a", 1},            // nothing to erase
        {{'a', 'b', 21, 'x', ENTER}, "x", 0},  // Ctrl+U
        {{'a', KEY_F1, 'b', KEY_LEFT, ENTER}, "ab", 2},
        {{'a', KEY_ESC, 4, 1, 'b', ENTER}, "ab", 3},  // Esc, Ctrl+D mid-line, Ctrl+A
        {{'a', KEY_TAB, 'b', ENTER}, "a\tb", 0},
        // keys without a character whose extended codes are Enter's, Esc's, Backspace's
        // and Tab's characters are none of those keys
        {{'a', extended_key(13), extended_key(8), extended_key(27), extended_key(9), ENTER},
         "a",
         4},
    };
    for (const Case& c : cases) {
        MemoryTerminal terminal;
        Console console(terminal);
        console.reset_screen();
        for (KeyCode key : c.keys) terminal.press(key);
        char text[16] = "old";
        EXPECT_EQ(console.read_line(text, sizeof text), LineRead::Read);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(console.screen().bell_count(), c.bells) << c.text;
        EXPECT_EQ(terminal.codes_left(), 0u);
        EXPECT_FALSE(console.input_ended());
    }
}

TEST_F(ConsoleTest, ErasedCharactersLeaveTheScreen) {
    console.set_cursor(4, 1);
    terminal.type("abc\bd\x15xy\b");
    terminal.press(KEY_ENTER);
    EXPECT_EQ(line(), "x");
    EXPECT_EQ(row(4).substr(0, 5), "x    ");
}

TEST_F(ConsoleTest, BackspaceErasesAcrossAWrap) {
    console.set_cursor(2, 39);
    terminal.type("abc\b\b\r");
    EXPECT_EQ(line(), "a");
    EXPECT_EQ(row(2).substr(37, 3), " a ");
    EXPECT_EQ(console.screen().cell(3, 1), ' ');
}

TEST_F(ConsoleTest, ALineLongerThanItsRoomIsCutWithABellPerRefusedCharacter) {
    terminal.type("abcdef\r");
    EXPECT_EQ(line(4), "abc");
    EXPECT_EQ(bells(), 3);
    EXPECT_EQ(row(1).substr(0, 4), "abc ");
}

TEST_F(ConsoleTest, CtrlDOnAnEmptyLineEndsThatReadOnly) {
    terminal.press_raw(4);
    terminal.type("hi\r");
    LineRead read = LineRead::Read;
    EXPECT_EQ(line(32, &read), "old");
    EXPECT_EQ(read, LineRead::NothingAnswered);
    EXPECT_FALSE(console.input_ended());
    EXPECT_EQ(line(), "hi");

    terminal.press_raw(4);
    float value = 5;
    console.read_number(value);
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(console.input_ended());
}

TEST_F(ConsoleTest, InputEndingMidLineLeavesTheText) {
    terminal.type("half");
    LineRead read = LineRead::Read;
    EXPECT_EQ(line(32, &read), "old");
    EXPECT_EQ(read, LineRead::InputEnded);
    EXPECT_EQ(console.input_end(), InputEnd::Hangup);
}

TEST_F(ConsoleTest, PendingTextIsReadFirstAndCutToTheRoom) {
    terminal.type("5 rest of it\rnext\r");
    float value = 0;
    console.read_number(value);
    EXPECT_EQ(line(6), " rest");  // the rest of that line is dropped with it
    EXPECT_EQ(line(), "next");
}

TEST_F(ConsoleTest, DiscardDropsPendingTextButNotQueuedKeys) {
    terminal.type("1 2\r");
    terminal.press(KEY_F2);
    float value = 0;
    console.read_number(value);
    console.discard_pending_input();
    EXPECT_EQ(console.next_key(), std::optional<KeyCode>(KEY_F2));
    terminal.type("3\r");
    console.read_number(value);
    EXPECT_EQ(value, 3);
}

TEST_F(StreamConsoleTest, LinesComeFromTheStreamWithoutEcho) {
    terminal.feed_line("a long answer");
    terminal.feed_line("8.5");
    terminal.end_stream();
    EXPECT_EQ(line(7), "a long");
    float value = 0;
    console.read_number(value);
    EXPECT_EQ(value, 8.5f);
    EXPECT_EQ(row(1), std::string(40, ' '));
    EXPECT_EQ(bells(), 0);

    // At the stream's end reads give nothing at once, and keys still work.
    console.read_number(value);
    EXPECT_EQ(value, 8.5f);
    LineRead read = LineRead::Read;
    EXPECT_EQ(line(32, &read), "old");
    EXPECT_EQ(read, LineRead::AnswersRanOut);
    EXPECT_FALSE(console.input_ended());
    terminal.press('y');
    EXPECT_EQ(yes_no(console), 'Y');
}

TEST_F(StreamConsoleTest, CarriageReturnsBeforeTheLineEndAreNoPartOfTheAnswer) {
    terminal.feed_line("Ann\r");
    terminal.feed_line("12\r");
    EXPECT_EQ(line(), "Ann");
    float value = 0;
    console.read_number(value);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(line(), "");
}

// A piped answer is taken as a typed one is: from the locale's set into the code page, with
// what the line editor refuses (controls but tab, characters the code page lacks) left out.
TEST(StreamAnswers, ComeFromTheLocalesSet) {
    struct Case {
        const char* codeset;
        std::string line;
        std::string taken;
    };
    const Case cases[] = {
        {"ISO-8859-1", "Caf\xe9 Cr\xe8me", "Caf\x82 Cr\x8Ame"},
        {"ISO-8859-1", "5 \xa4 = 5\x80", "5  = 5"},  // the code page lacks them
        {"UTF-8", "Caf\xc3\xa9 \xe2\x82\xac", "Caf\x82 "},
        {"UTF-8", "bad \xc3( \xff", "bad ( "},  // bytes that make no character
        {"UTF-8", "a\tb\x1b[31mc\x7f\x01", "a\tb[31mc"},
        {"ANSI_X3.4-1968", "\x82 stays", "\x82 stays"},  // C: a byte is the code page's
    };
    for (const Case& c : cases) {
        MemoryTerminal terminal({8, 40}, MemoryTerminal::Lines::Stream,
                                Charset::for_codeset(c.codeset));
        Console console(terminal);
        terminal.feed_line(c.line);
        char text[64] = "";
        ASSERT_EQ(console.read_line(text, sizeof text), LineRead::Read) << c.line;
        EXPECT_EQ(std::string(text), c.taken) << c.codeset << ": " << c.line;
    }
}

TEST_F(StreamConsoleTest, AStreamWhoseTerminalWentAwayEndsInput) {
    float value = 1;
    console.read_number(value);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(console.input_ended());
}

}  // namespace
