// The dialogue's questions: each answer says whether it was given, kept or ended, with the
// status rows written where the table puts them.
#include "editor/dialogue.h"

#include <gtest/gtest.h>

#include "console/memory_terminal.h"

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
    float value = 3;
    EXPECT_EQ(ask_number(a.console, PST_RATE_PROMPT, value), Reply::Answered);
    EXPECT_EQ(value, 12.5f);
    EXPECT_EQ(a.console.screen().row_text(7).substr(0, 16), "Enter PST rate: ");
    // What is left of the line holds no number: the value stays.
    EXPECT_EQ(ask_number(a.console, value), Reply::Kept);
    EXPECT_EQ(value, 12.5f);
    a.console.discard_pending_input();
    // The answers ended but the keys go on: no number, not the end.
    EXPECT_EQ(ask_number(a.console, value), Reply::Kept);

    Asked gone;  // the terminal itself went away
    EXPECT_EQ(ask_number(gone.console, value), Reply::Ended);
}

TEST(Dialogue, LinesAndQuestionsTellTheEndApart) {
    Asked a;
    a.terminal.feed_line("Jo");
    a.terminal.end_stream();
    a.terminal.type("xn");
    char text[8] = "old";
    EXPECT_EQ(ask_text(a.console, text, sizeof text), Reply::Answered);
    EXPECT_STREQ(text, "Jo");
    EXPECT_EQ(ask_text(a.console, text, sizeof text), Reply::Kept);
    EXPECT_STREQ(text, "Jo");
    EXPECT_EQ(ask_yes_no(a.console, EXIT_QUESTION), std::optional<bool>(false));
    EXPECT_EQ(a.console.screen().bell_count(), 1);  // the x
    EXPECT_EQ(a.console.screen().cursor(), (Position{8, 30}));
    EXPECT_EQ(ask_yes_no(a.console), std::nullopt);
    EXPECT_EQ(choose_letter(a.console, "AB", ChoiceKeys::Whole), std::nullopt);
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
