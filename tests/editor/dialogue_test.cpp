// The dialogue's questions: each answer says whether it was given, kept or ended, with the
// status rows written where the table puts them.
#include "editor/dialogue.h"

#include <gtest/gtest.h>

#include "console/testing/memory_terminal.h"

namespace {

struct Asked {
    MemoryTerminal terminal{{25, 80}, MemoryTerminal::Lines::Stream};
    Console console{terminal};
    Asked() { console.reset_screen(); }
};

TEST(Dialogue, NumbersAreAnsweredKeptOrEnded) {
    Asked a;
    a.terminal.feed_line("12.5 abc");
    a.terminal.end_stream();
    Answer<float> value = ask_number(a.console, PST_RATE_PROMPT);
    EXPECT_TRUE(value.given());
    EXPECT_EQ(value.value_or(3), 12.5f);
    EXPECT_EQ(a.console.screen().row_text(7).substr(0, 16), "Enter PST rate: ");
    // What is left of the line holds no number: the value stays.
    value = ask_number(a.console);
    EXPECT_TRUE(value.kept());
    EXPECT_EQ(value.value_or(12.5f), 12.5f);
    a.console.discard_pending_input();
    // The answers ended but the keys go on: no number, not the end.
    EXPECT_TRUE(ask_number(a.console).kept());

    Asked gone;  // the terminal itself went away
    EXPECT_TRUE(ask_number(gone.console).ended());
}

TEST(Dialogue, LinesAndQuestionsTellTheEndApart) {
    Asked a;
    a.terminal.feed_line("Jo");
    a.terminal.end_stream();
    a.terminal.type("xn");
    Answer<std::string> text = ask_text(a.console, 8);
    EXPECT_TRUE(text.given());
    EXPECT_EQ(text.value_or("old"), "Jo");
    text = ask_text(a.console, 8);
    EXPECT_TRUE(text.kept());
    EXPECT_EQ(text.value_or("Jo"), "Jo");
    Answer<bool> yes = ask_yes_no(a.console, EXIT_QUESTION);
    EXPECT_TRUE(yes.given());
    EXPECT_FALSE(*yes);
    EXPECT_EQ(a.console.screen().bell_count(), 1);  // the x
    EXPECT_EQ(a.console.screen().cursor(), (Position{8, 30}));
    EXPECT_TRUE(ask_yes_no(a.console).ended());
    EXPECT_TRUE(choose_letter(a.console, "AB", ChoiceKeys::Whole).ended());
}

TEST(Dialogue, StatusRowsClearToTheColumnBeforeTheLast) {
    Asked a;
    a.console.set_cursor(7, 1);
    a.console.write(std::string(60, 'x'));
    a.console.set_cursor(8, 1);
    a.console.write(std::string(60, 'x'));
    clear_status_rows(a.console);
    EXPECT_EQ(a.console.screen().row_text(7).substr(0, 41), std::string(39, ' ') + "xx");
    EXPECT_EQ(a.console.screen().row_text(8).substr(0, 41), std::string(39, ' ') + "xx");
    EXPECT_EQ(a.console.get_cursor(), (Position{7, 1}));

    std::size_t covered = show_message(a.console, 8, std::string(45, 'm'), 2);
    EXPECT_EQ(covered, 45u);
    EXPECT_EQ(a.console.screen().cursor(), (Position{8, 47}));
    blank_past_status_line(a.console, 8, covered);
    EXPECT_EQ(a.console.screen().row_text(8).substr(0, 46), std::string(39, 'm') + "      x");
}

}  // namespace
