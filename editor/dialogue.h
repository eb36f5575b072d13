// What a command says and asks: on rows 7 and 8 under the main box (the status area), or
// at the cursor of a cleared screen. One table names the area and the prompts that take
// their answer at a column of their own; one small set of questions serves every command.
// Each question's answer tells "answered" apart from "input ended" (and, for numbers and
// lines, from "nothing given, the old value stays"), so no command asks the console
// afterwards how its reading went.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/menu_choice.h"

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

enum class Reply {
    Answered,
    Kept,   // no number typed, or no line (the answers ended): the old value stays
    Ended,  // input ended: the command stops where it is
};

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

// A number typed at the cursor into `value` (single precision); what follows it stays
// pending for the next reading.
Reply ask_number(Console& console, float& value);
Reply ask_number(Console& console, const Prompt& prompt, float& value);
// A line typed at the cursor into `text` (room bytes, zero byte included).
Reply ask_text(Console& console, char* text, std::size_t room);
// Y or N (either case) as raw codes; nothing once input has ended.
std::optional<bool> ask_yes_no(Console& console);
std::optional<bool> ask_yes_no(Console& console, const Prompt& prompt);
// One of `letters`; nothing once input has ended.
std::optional<char> choose_letter(Console& console, std::string_view letters, ChoiceKeys how);
