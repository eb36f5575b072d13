// What a command says and asks: on rows 7 and 8 under the main box (the status area), or
// at the cursor of a cleared screen. The dialogue owns the status rows: one table holds
// their layout, the status lines and where every prompt and message written on them
// stands, each naming its words in the wording table (text/wording.h), and one
// small set of calls writes and asks, laying out a file's name too long to share a row
// with its message. Each question answers with an Answer: given, kept (for numbers and
// lines only: nothing given, the old value stays) or ended (the terminal's input ended), so
// no command asks the console afterwards how its reading went. The other questions are
// given or ended, never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/menu_choice.h"
#include "editor/answer.h"
#include "text/wording.h"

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

// The status lines the record view shows on the upper and the lower row.
inline constexpr Wording STATUS_LINES[] = {Wording::StatusKeys, Wording::StatusBrowse};

// Where a prompt stands, and where its answer is awaited.
enum class PromptPlace : uint8_t {
    // From column 1 of `row`, every byte one cell, over what stood there; the answer
    // `answer` columns behind the text's words (its trailing blanks left out: 2 leaves one
    // blank between), so it follows the words whatever their length; 0: right behind the
    // whole text.
    Row,
    // The same, with the row below blanked and the answer at column `answer` of that row.
    MenuRow,
    // Both status rows blanked first, then from the start of the upper one; the answer
    // right behind it.
    ClearedRows,
    // At the cursor: a cleared screen, or the plain screen before the editor starts; then
    // `line_ends` line ends, and the answer right behind them.
    Cursor,
};

struct Prompt {
    PromptPlace place;
    int row;  // for Row and MenuRow
    Wording text;
    int answer = 0;     // for Row and MenuRow
    int line_ends = 0;  // for Cursor
};

// A prompt at the cursor, the answer awaited after `line_ends` line ends.
constexpr Prompt at_cursor(Wording text, int line_ends = 0) {
    return {PromptPlace::Cursor, 0, text, 0, line_ends};
}

// F1's menu stands on the upper row (the lower one blanked); the letter is awaited at the
// start of the lower row.
inline constexpr Prompt TAX_MENU{PromptPlace::MenuRow, 7, Wording::TaxMenu, 1};
// F1's rates, typed just after the blank that follows the colon.
inline constexpr Prompt SALES_TAX_RATE_PROMPT{PromptPlace::Row, 7, Wording::SalesTaxRate, 2};
inline constexpr Prompt PST_RATE_PROMPT{PromptPlace::Row, 7, Wording::PstRate, 2};

// F3's menus, the letter awaited right behind them, and its cost, typed right behind the
// dollar sign.
inline constexpr Prompt MILEAGE_MENU{PromptPlace::ClearedRows, 7, Wording::MileageMenu};
inline constexpr Prompt COST_PROMPT{PromptPlace::ClearedRows, 7, Wording::CostPrompt};
inline constexpr Prompt UNIT_MENU{PromptPlace::ClearedRows, 7, Wording::UnitMenu};
// F3's readings, by their labels: "<label>: " on the cleared rows, the reading typed right
// behind it (see ask_reading); then "<label>: <value> Change? (Y/N)" over the upper row,
// the letter awaited right behind it (see ask_to_change_reading).
inline constexpr Wording ODOMETER_START = Wording::OdometerStart;
inline constexpr Wording ODOMETER_END = Wording::OdometerEnd;
inline constexpr Prompt READING_PROMPT{PromptPlace::ClearedRows, 7, Wording::ReadingPrompt};
inline constexpr Prompt CHANGE_READING{PromptPlace::Row, 7, Wording::ChangeReading};

// Esc's questions, answered two columns after "(Y/N)".
inline constexpr Prompt SAVE_QUESTION{PromptPlace::Row, 8, Wording::SaveQuestion, 2};
inline constexpr Prompt EXIT_QUESTION{PromptPlace::Row, 8, Wording::ExitQuestion, 2};

// F2's and Esc's messages on the lower row while and after a save: "Saving NAME", the name
// cut from the left to what the row leaves it and padded to SAVING_NAME_COLUMNS, then
// `tail` blanks; and the failure. Under Esc the cursor waits at the start of each message, under
// F2 behind it.
struct SaveMessages {
    int tail;
    bool cursor_at_start;
};
inline constexpr Wording SAVING_WORD = Wording::Saving;
inline constexpr std::size_t SAVING_NAME_COLUMNS = 12;
inline constexpr Wording SAVE_FAILED = Wording::SaveFailed;
inline constexpr SaveMessages SAVING_ON_F2{10, false};
inline constexpr SaveMessages SAVING_ON_ESC{5, true};

// A message about a file, naming it. It stands on the lower row as the name,
// `upper_tail`, a blank and the lower text (the call's detail in place of its %s) when the
// name fits there: whole when `least_name_columns` is 0, else cut from the left to what the
// row leaves it, no fewer than that many columns. Otherwise the name (cut to the row, its
// last column left free) and `upper_tail` stand on the upper row and the lower text alone
// below it. The cursor waits `after` columns behind the lower text. Once it is answered,
// what passed the status lines is blanked, and after the two rows the status lines are
// written back.
struct NamingPrompt {
    std::optional<Wording> upper_tail;
    Wording lower;
    std::size_t least_name_columns;
    int after;
};
// A save that would replace a file other than the one the sheet was loaded from or saved
// to asks first.
inline constexpr NamingPrompt CHANGED_ON_DISK{std::nullopt, Wording::ChangedOnDisk, 0, 2};
// Someone's file that came out of the sheet's name at a save's rename and could not go back
// there (another had taken the name meanwhile) is kept under a numbered name: this names it.
inline constexpr NamingPrompt KEPT_ASIDE{std::nullopt, Wording::KeptAside, 0, 1};
// A save is refused over a file another Fernlowe holds; the detail is its process id. The
// same words say so at the start and at F4, on one line (held_by_other_line).
inline constexpr NamingPrompt HELD_BY_OTHER{Wording::OpenElsewhere, Wording::OpenElsewhereProcess,
                                            12, 1};

// The about box's request, on the lower row.
inline constexpr Prompt PRESS_A_KEY{PromptPlace::Row, 8, Wording::PressAKey};

// A naming prompt's message as one line: the name as shown, its tail, a blank and the
// lower text with `detail`.
std::string naming_line(const NamingPrompt& prompt, std::string_view shown_name,
                        std::string_view detail = {});
// "NAME is open in another Fernlowe (process N)", as the save's message lays it out on one
// row; `process` is the holder's id as shown (see holder_shown).
std::string held_by_other_line(std::string_view shown_name, std::string_view process);
// A holder's process id as the messages show it: "?" for one that shows no id (-1).
std::string holder_shown(long holder);

// Writes `text` from column 1 of `row`, every byte one cell; the cursor stays behind it.
void show_line(Console& console, int row, std::string_view text);
// The same, padded with blanks to the main screen's width at least, with the cursor
// `after` columns behind the text (1: on the column after it). Returns the columns written.
std::size_t show_message(Console& console, int row, std::string_view text, int after);
// Blanks what a message longer than a status line left on `row` past column 39.
void blank_past_status_line(Console& console, int row, std::size_t covered);
// Blanks both status rows and starts again at the start of the upper one.
void clear_status_rows(Console& console);
// The two status lines, as the record view shows them.
void show_status_lines(Console& console);

// Writes a prompt where it stands and puts the cursor where its answer is awaited.
void show_prompt(Console& console, const Prompt& prompt);
// A text made for the moment (a message naming a file, answers read back), at the cursor;
// the answer is awaited right behind it.
void show_at_cursor(Console& console, std::string_view text);
// Ends the line at the cursor: what the plain screen shows before the editor starts stays
// there after the run, and what follows it starts on a line of its own.
void end_line(Console& console);

// A number typed at the cursor (single precision); what follows it stays pending for the
// next reading. Kept when what was typed holds no number, when Ctrl+D answers nothing, and
// when the piped answers ran out (LineRead::AnswersRanOut: the keys still come); ended only
// when the terminal's input ended (LineRead::InputEnded).
Answer<float> ask_number(Console& console);
Answer<float> ask_number(Console& console, const Prompt& prompt);
// The same at double precision, for an amount the caller judges before it keeps it.
Answer<double> ask_amount(Console& console, const Prompt& prompt);
// A line typed at the cursor, at most `room` - 1 bytes of it. Kept and ended as for a number.
Answer<std::string> ask_text(Console& console, std::size_t room);
Answer<std::string> ask_text(Console& console, const Prompt& prompt, std::size_t room);
// Y (true) or N (false), either case, as raw codes.
Answer<bool> ask_yes_no(Console& console);
Answer<bool> ask_yes_no(Console& console, const Prompt& prompt);
Answer<bool> ask_yes_no(Console& console, const NamingPrompt& prompt, const std::string& name,
                        std::string_view detail = {});
// One of `letters`.
Answer<char> choose_letter(Console& console, std::string_view letters, ChoiceKeys how);
Answer<char> choose_letter(Console& console, const Prompt& prompt, std::string_view letters,
                           ChoiceKeys how);
// One key press, dropped whole: both codes of a key that arrives as two, so that its scan
// code is not taken later as a typed character.
Answer<> wait_for_key(Console& console);
Answer<> wait_for_key(Console& console, const Prompt& prompt);
Answer<> wait_for_key(Console& console, const NamingPrompt& prompt, const std::string& name,
                      std::string_view detail = {});

// F3's reading at READING_PROMPT, by its label.
Answer<float> ask_reading(Console& console, Wording label);
// CHANGE_READING on the reading as held, the value with one decimal.
Answer<bool> ask_to_change_reading(Console& console, Wording label, float value);

// The saving message for the sheet `file_name`, made once before its save.
struct SavingMessage {
    std::string text;
    bool cursor_at_start = false;
};
SavingMessage saving_message(const Console& console, const SaveMessages& messages,
                             const std::string& file_name);
void show_saving(Console& console, const SavingMessage& saving);
// Blanks what the saving message wrote past the status line.
void clear_saving(Console& console, const SavingMessage& saving);
// The failure in the saving message's place, until a key.
Answer<> show_save_failed(Console& console, const SavingMessage& saving);

// "x) label" on a line of its own at the cursor, the letter in lower case.
void show_menu_line(Console& console, char letter, Wording label);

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
// The same after the menu's prompt; entries with a `label` are listed below it, one a line.
template <typename Entry, std::size_t N>
Answer<const Entry*> choose_entry(Console& console, const Prompt& prompt,
                                  const Entry (&entries)[N]) {
    show_prompt(console, prompt);
    if constexpr (requires(const Entry& entry) { entry.label; }) {
        for (const Entry& entry : entries) show_menu_line(console, entry.letter, entry.label);
    }
    return choose_entry(console, entries);
}
