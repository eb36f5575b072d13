// The dialogue's questions: each answer says whether it was given, kept or ended, with the
// status rows written where the table puts them.
#include "editor/dialogue.h"

#include <gtest/gtest.h>

#include "console/memory_terminal.h"
#include "tests/support/wording_columns.h"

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

// A kept or ended answer has no value: reading one stops the program, rather than let it go
// on with a value nobody gave. What an ended command did before the end is read apart.
TEST(AnswerDeathTest, OnlyAGivenAnswerHasAValue) {
    const Answer<int> not_given[] = {KEPT, ENDED, Answer<int>::ended_after(7)};
    for (const Answer<int>& answer : not_given) {
        EXPECT_DEATH((void)answer.value(), "");
        EXPECT_DEATH((void)*answer, "");
        EXPECT_EQ(answer.value_or(3), 3);
    }
    EXPECT_TRUE(not_given[2].ended());
    ASSERT_NE(not_given[2].done_before_end(), nullptr);
    EXPECT_EQ(*not_given[2].done_before_end(), 7);
    EXPECT_EQ(not_given[1].done_before_end(), nullptr);
    EXPECT_EQ(Answer<int>(7).done_before_end(), nullptr);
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

// Every text on the status rows fits them in every language, a byte a cell: a status line,
// prompt or menu within the 39 columns a status line covers, so the cursor never wraps; a
// message naming a file (padded to the screen's 40 columns) leaves its cursor on the row;
// and an answer is awaited within the row.
TEST(Dialogue, StatusRowTextsFitTheirRows) {
    const int line = static_cast<int>(STATUS_AREA.blanks.size());
    const int row = STATUS_AREA.columns;
    const Prompt* prompts[] = {&TAX_MENU,      &SALES_TAX_RATE_PROMPT, &PST_RATE_PROMPT,
                               &MILEAGE_MENU,  &COST_PROMPT,           &UNIT_MENU,
                               &SAVE_QUESTION, &EXIT_QUESTION,         &PRESS_A_KEY};
    // The widest values: an odometer of six figures, the largest process id.
    constexpr double READING = 123456.7;
    constexpr const char* PROCESS = "4194304";
    for (const auto& column : test_support::WORDING_COLUMNS) {
        SCOPED_TRACE(column.language);
        auto width = [&](Wording id) { return static_cast<int>(column.words(id).size()); };
        auto filled = [&](std::string_view format, auto... values) {
            return static_cast<int>(formatted(format.data(), values...).size());
        };
        for (Wording status : STATUS_LINES) EXPECT_LE(width(status), line);
        for (const Prompt* prompt : prompts) {
            const std::string_view text = column.words(prompt->text);
            EXPECT_LE(static_cast<int>(text.size()), line) << text;
            if (prompt->place == PromptPlace::Row && prompt->answer > 0) {
                const int words_end = static_cast<int>(text.find_last_not_of(' ') + 1);
                EXPECT_LE(words_end + prompt->answer, row) << text;
            }
        }
        for (Wording label : {ODOMETER_START, ODOMETER_END}) {
            const char* shown = column.words(label).data();
            EXPECT_LE(filled(column.words(READING_PROMPT.text), shown), line);
            EXPECT_LE(filled(column.words(CHANGE_READING.text), shown, READING), line);
        }
        EXPECT_LE(width(SAVE_FAILED), line);
        EXPECT_LE(width(SAVING_WORD) + static_cast<int>(SAVING_NAME_COLUMNS) +
                      std::max(SAVING_ON_F2.tail, SAVING_ON_ESC.tail),
                  line);
        for (const NamingPrompt* naming : {&CHANGED_ON_DISK, &KEPT_ASIDE, &HELD_BY_OTHER}) {
            EXPECT_LE(filled(column.words(naming->lower), PROCESS) + naming->after, row);
            // A name as long as TRIP.FLW stands whole before the tail on the upper row.
            if (naming->upper_tail) {
                EXPECT_LE(width(*naming->upper_tail) + 8, line);
            }
        }
    }
}

}  // namespace
