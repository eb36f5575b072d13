// What a command says and asks: on rows 7 and 8 under the main box (the status area), or
// at the cursor of a cleared screen. One table names the area and the prompts that take
// their answer at a column of their own; one small set of questions serves every command.
// Each question answers with an Answer: given, kept (for numbers and lines: nothing given,
// the old value stays) or ended, so no command asks the console afterwards how its reading
// went.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/menu_choice.h"
#include "editor/answer.h"

// Rows 7 and 8 under the main box.
struct StatusArea {
    int upper_row;
    int lower_row;
    int columns;  // the main screen's width: a message on a row covers it at least
    // Clears a row's first 39 columns, so a full row of blanks never reaches the last
    // column and the cursor never wraps.
    std::string_view blanks;
};
inline constexpr StatusArea STATUS_AREA{7, 8, 40, "                                       "};

// A prompt written from column 1 of its row, its answer awaited at `answer_column`.
struct Prompt {
    int row;
    std::string_view text;
    int answer_column;
};

// F1's menu stands on the upper row (the lower one blanked); the letter is awaited at the
// start of the lower row.
inline constexpr Prompt TAX_MENU{7, "    A=One tax  B=GST+PST  C=GST only   ", 1};
// F1's rates, typed just after the blank that follows the colon.
inline constexpr Prompt SALES_TAX_RATE_PROMPT{7, "Enter sales tax rate:                 ", 23};
inline constexpr Prompt PST_RATE_PROMPT{7, "Enter PST rate:                       ", 17};
// Esc's questions, answered two columns after "(Y/N)".
inline constexpr Prompt SAVE_QUESTION{8, "            Save file? (Y/N)          ", 30};
inline constexpr Prompt EXIT_QUESTION{8, "        Exit Fernlowe? (Y/N)          ", 30};

// Writes `text` from column 1 of `row`, every byte one cell; the cursor stays behind it.
void show_line(Console& console, int row, std::string_view text);
// The same, padded with blanks to the main screen's width at least, with the cursor
// `after` columns behind the text (1: on the column after it). Returns the columns written.
std::size_t show_message(Console& console, int row, std::string_view text, int after);
// Blanks what a message longer than a status line left on `row` past column 39.
void blank_past_status_line(Console& console, int row, std::size_t covered);
// Writes a prompt and puts the cursor at its answer column.
void show_prompt(Console& console, const Prompt& prompt);
// F1's menu: the prompt's text on its row, the row below blanked, the cursor at the
// answer column of the row below.
void show_menu_prompt(Console& console, const Prompt& prompt);
// Blanks both status rows and starts again at the start of the upper one.
void clear_status_rows(Console& console);

// A number typed at the cursor (single precision); what follows it stays pending for the
// next reading. Kept when what was typed holds no number, or when the answers ended.
Answer<float> ask_number(Console& console);
Answer<float> ask_number(Console& console, const Prompt& prompt);
// A line typed at the cursor, at most `room` - 1 bytes of it. Kept when the answers ended.
Answer<std::string> ask_text(Console& console, std::size_t room);
// Y (true) or N (false), either case, as raw codes.
Answer<bool> ask_yes_no(Console& console);
Answer<bool> ask_yes_no(Console& console, const Prompt& prompt);
// One of `letters`.
Answer<char> choose_letter(Console& console, std::string_view letters, ChoiceKeys how);
// One of a menu's entries, each with its upper-case `letter`, read as raw codes.
template <typename Entry, std::size_t N>
Answer<const Entry*> choose_entry(Console& console, const Entry (&entries)[N]) {
    std::string letters;
    for (const Entry& entry : entries) letters += entry.letter;
    Answer<char> letter = choose_letter(console, letters, ChoiceKeys::Raw);
    if (letter.ended()) return ENDED;
    for (const Entry& entry : entries) {
        if (entry.letter == *letter) return &entry;
    }
    return ENDED;  // never: the letter is one of theirs
}
// One key press, dropped whole: both codes of a key that arrives as two, so that its scan
// code is not taken later as a typed character.
Answer<> wait_for_key(Console& console);
