// The status area's lines and the questions every command asks.
#include "editor/dialogue.h"

#include <cstring>
#include <optional>
#include <string>

#include "text/shown_name.h"

namespace {
// The columns of the user's terminal, which a message on a status row must not pass.
int row_columns(const Console& console) {
    return console.screen().columns();
}

// The name as the screen shows it, cut from the left to `room` columns.
std::string fitted_name(const Console& console, const std::string& name, int room) {
    // A negative room counts as 0: cast straight to an unsigned size, -4 would become an enormous
    // limit and the name would not be cut at all.
    return shown_name(name, on_screen(console.charset(), NameFit::KeepEnd,
                                      static_cast<std::size_t>(room > 0 ? room : 0)));
}

// What a message naming a file covered, to be taken back once it is answered.
struct Covered {
    // Set only when the message took both rows; `upper` means nothing otherwise. Both counts come
    // from show_message, so they include its padding.
    bool two_rows = false;
    std::size_t upper = 0;
    std::size_t lower = 0;
};

// The name on the lower row beside the rest of the message, when it fits there.
std::optional<std::string> name_beside(const Console& console, const NamingPrompt& prompt,
                                       const std::string& name, int room) {
    if (prompt.least_name_columns == 0) {
        // Here the name must appear uncut or not at all. The size is compared as an int because
        // `room` can be negative, and an unsigned comparison would then let any name pass.
        std::string whole = shown_name(name, on_screen(console.charset()));
        if (static_cast<int>(whole.size()) <= room) return whole;
        return std::nullopt;
    }
    if (room < static_cast<int>(prompt.least_name_columns)) return std::nullopt;
    return fitted_name(console, name, room);
}

std::string_view upper_tail(const NamingPrompt& prompt, Language language) {
    return prompt.upper_tail ? words(*prompt.upper_tail, language) : std::string_view();
}

std::string lower_text(const NamingPrompt& prompt, std::string_view detail, Language language) {
    if (detail.empty()) return std::string(words(prompt.lower, language));
    return words_in(language, prompt.lower, std::string(detail).c_str());
}

Covered show_naming(Console& console, const NamingPrompt& prompt, const std::string& name,
                    std::string_view detail) {
    const Language language = console.language();
    const std::string_view tail = upper_tail(prompt, language);
    const std::string beside = naming_line(prompt, "", language, detail);
    const int columns = row_columns(console);
    const int room = columns - static_cast<int>(beside.size()) - prompt.after;
    Covered covered;
    if (std::optional<std::string> shown = name_beside(console, prompt, name, room)) {
        covered.lower = show_message(console, STATUS_AREA.lower_row, *shown + beside, prompt.after);
        return covered;
    }
    // The last column stays free, so writing the name never wraps the cursor.
    const int name_room = columns - 1 - static_cast<int>(tail.size());
    covered.two_rows = true;
    covered.upper = show_message(console, STATUS_AREA.upper_row,
                                 fitted_name(console, name, name_room) + std::string(tail), 0);
    covered.lower =
        show_message(console, STATUS_AREA.lower_row, lower_text(prompt, detail, language),
                     prompt.after);
    return covered;
}

// The status lines cover only the main screen's columns: what a longer message wrote past
// them is blanked, so no tail of it stays beside the status line.
void take_back(Console& console, const Covered& covered) {
    if (covered.two_rows) blank_past_status_line(console, STATUS_AREA.upper_row, covered.upper);
    blank_past_status_line(console, STATUS_AREA.lower_row, covered.lower);
    if (covered.two_rows) show_status_lines(console);
}

// Writes `text` where `prompt` stands and puts the cursor where its answer is awaited.
void show_prompt_as(Console& console, const Prompt& prompt, std::string_view text) {
    switch (prompt.place) {
        case PromptPlace::Row:
            show_line(console, prompt.row, text);
            if (prompt.answer > 0) {
                const std::size_t words_end = text.find_last_not_of(' ') + 1;  // npos + 1: none
                console.set_cursor(prompt.row, static_cast<int>(words_end) + prompt.answer);
            }
            break;
        case PromptPlace::MenuRow:
            console.set_cursor(prompt.row, 1);
            console.write(text);
            console.write("\n");
            console.write(STATUS_AREA.blanks);
            console.set_cursor(prompt.row + 1, prompt.answer);
            break;
        case PromptPlace::ClearedRows:
            clear_status_rows(console);
            console.write(text);
            break;
        case PromptPlace::Cursor:
            console.write(text);
            for (int i = 0; i < prompt.line_ends; ++i) end_line(console);
            break;
    }
}

// An answer line that gave no value: kept (the old value stays) when nothing was answered or
// the piped answers ran out while the keys go on; ended only when the terminal's input ended.
template <typename T>
Answer<T> unanswered(LineRead read) {
    switch (read) {
        case LineRead::NothingAnswered:
        case LineRead::AnswersRanOut:
            return KEPT;
        case LineRead::InputEnded:
        case LineRead::Read:  // never: a line read gives its value
            break;
    }
    return ENDED;
}

// A number read at the precision of `Number`: kept when none was typed.
template <typename Number>
Answer<Number> read_number_answer(Console& console) {
    Number value = 0;
    LineRead read = console.read_number(value);
    if (read == LineRead::Read) return value;
    return unanswered<Number>(read);
}
}  // namespace

std::string naming_line(const NamingPrompt& prompt, std::string_view shown_name,
                        Language language, std::string_view detail) {
    return std::string(shown_name) + std::string(upper_tail(prompt, language)) + " " +
           lower_text(prompt, detail, language);
}

std::string held_by_other_line(std::string_view shown_name, std::string_view process,
                               Language language) {
    return naming_line(HELD_BY_OTHER, shown_name, language, process);
}

std::string holder_shown(long holder) {
    // A holder that shows no process id yet is still another Fernlowe.
    return holder > 0 ? std::to_string(holder) : "?";
}

void show_line(Console& console, int row, std::string_view text) {
    console.set_cursor(row, 1);
    console.write_glyphs(text);
}

std::size_t show_message(Console& console, int row, std::string_view text, int after) {
    std::string line(text);
    const std::size_t least = static_cast<std::size_t>(STATUS_AREA.columns);
    // Pads short text so it covers what stood on the row, but never cuts a longer one; keeping
    // within the terminal's width is up to the caller.
    if (line.size() < least) line.resize(least, ' ');
    show_line(console, row, line);
    // Counted from the unpadded text: 34 characters and an `after` of 2 put the cursor on column
    // 36, inside the padding, while the count returned is 40.
    console.set_cursor(row, static_cast<int>(text.size()) + after);
    return line.size();
}

void blank_past_status_line(Console& console, int row, std::size_t covered) {
    const std::size_t status_line = STATUS_AREA.blanks.size();
    // Also keeps the unsigned subtraction below from going under zero. With 47 columns covered, 8
    // blanks go over columns 40 to 47.
    if (covered <= status_line) return;
    console.set_cursor(row, static_cast<int>(status_line) + 1);
    console.write(std::string(covered - status_line, ' '));
}

void clear_status_rows(Console& console) {
    console.set_cursor(STATUS_AREA.upper_row, 1);
    console.write(STATUS_AREA.blanks);
    // The line end takes the cursor from the upper row to the lower, which relies on the two being
    // adjacent.
    console.write("\n");
    console.write(STATUS_AREA.blanks);
    console.set_cursor(STATUS_AREA.upper_row, 1);
}

void show_status_lines(Console& console) {
    for (int row : {STATUS_AREA.upper_row, STATUS_AREA.lower_row}) {
        show_line(console, row,
                  words(STATUS_LINES[row - STATUS_AREA.upper_row], console.language()));
        // An answer that wrapped past the row's 39 columns (an F3 reading of 39 digits) left
        // a character in the main screen's 40th, which the line does not reach: blanked,
        // only when it holds one. So the grid's last cell is never written, which would
        // scroll it (and it holds none: a write there scrolls at once). In line, as the
        // first screen's code lies together.
        const uint8_t last = console.screen().cell(row, STATUS_AREA.columns);
        if (last != ' ' && last != 0) {
            console.set_cursor(row, STATUS_AREA.columns);
            console.write(" ");
        }
    }
}

void show_prompt(Console& console, const Prompt& prompt) {
    show_prompt_as(console, prompt, words(prompt.text, console.language()));
}

void show_at_cursor(Console& console, std::string_view text) {
    console.write(text);
}

void end_line(Console& console) {
    console.write("\n");
}

Answer<float> ask_number(Console& console) {
    return read_number_answer<float>(console);
}

Answer<float> ask_number(Console& console, const Prompt& prompt) {
    show_prompt(console, prompt);
    return ask_number(console);
}

Answer<double> ask_amount(Console& console, const Prompt& prompt) {
    show_prompt(console, prompt);
    return read_number_answer<double>(console);
}

Answer<std::string> ask_text(Console& console, std::size_t room) {
    std::string text(room, '\0');
    LineRead read = console.read_line(text.data(), room);
    if (read == LineRead::Read) {
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    return unanswered<std::string>(read);
}

Answer<std::string> ask_text(Console& console, const Prompt& prompt, std::size_t room) {
    show_prompt(console, prompt);
    return ask_text(console, room);
}

Answer<bool> ask_yes_no(Console& console) {
    const YesNoLetters& answers = yes_no_letters(console.language());
    Answer<char> letter = choose_letter(console, answers.letters, answers.keys);
    if (letter.ended()) return ENDED;
    return *letter != 'N';
}

Answer<bool> ask_yes_no(Console& console, const Prompt& prompt) {
    show_prompt(console, prompt);
    return ask_yes_no(console);
}

Answer<bool> ask_yes_no(Console& console, const NamingPrompt& prompt, const std::string& name,
                        std::string_view detail) {
    Covered covered = show_naming(console, prompt, name, detail);
    Answer<bool> yes = ask_yes_no(console);
    // Done whatever the answer, an ended input included, so the message's tail goes before the
    // caller acts. It moves the cursor, so a caller that writes next has to place it first.
    take_back(console, covered);
    return yes;
}

Answer<char> choose_letter(Console& console, std::string_view letters, ChoiceKeys how) {
    std::optional<char> letter = read_choice(console, letters, how);
    // An empty result is taken as the end of the input; there is no kept answer for a letter.
    if (!letter) return ENDED;
    return *letter;
}

Answer<char> choose_letter(Console& console, const Prompt& prompt, std::string_view letters,
                           ChoiceKeys how) {
    show_prompt(console, prompt);
    return choose_letter(console, letters, how);
}

Answer<> wait_for_key(Console& console) {
    // A key without a character is taken whole.
    if (!console.next_key()) return ENDED;
    return ANSWERED;
}

Answer<> wait_for_key(Console& console, const Prompt& prompt) {
    show_prompt(console, prompt);
    return wait_for_key(console);
}

Answer<> wait_for_key(Console& console, const NamingPrompt& prompt, const std::string& name,
                      std::string_view detail) {
    Covered covered = show_naming(console, prompt, name, detail);
    Answer<> pressed = wait_for_key(console);
    take_back(console, covered);
    return pressed;
}

Answer<float> ask_reading(Console& console, Wording label) {
    const Language language = console.language();
    show_prompt_as(console, READING_PROMPT,
                   words_in(language, READING_PROMPT.text, format_of(label, language)));
    return ask_number(console);
}

Answer<bool> ask_to_change_reading(Console& console, Wording label, float value) {
    const Language language = console.language();
    show_prompt_as(console, CHANGE_READING,
                   words_in(language, CHANGE_READING.text, format_of(label, language),
                            static_cast<double>(value)));
    return ask_yes_no(console);
}

SavingMessage saving_message(const Console& console, const SaveMessages& messages,
                             const std::string& file_name) {
    const std::string_view word = words(SAVING_WORD, console.language());
    const int room = row_columns(console) - static_cast<int>(word.size()) - messages.tail;
    std::string name = fitted_name(console, file_name, room);
    if (name.size() < SAVING_NAME_COLUMNS) name.resize(SAVING_NAME_COLUMNS, ' ');
    return {
        std::string(word) + name + std::string(static_cast<std::size_t>(messages.tail), ' '),
        messages.cursor_at_start};
}

void show_saving(Console& console, const SavingMessage& saving) {
    show_line(console, STATUS_AREA.lower_row, saving.text);
    if (saving.cursor_at_start) console.set_cursor(STATUS_AREA.lower_row, 1);
}

void clear_saving(Console& console, const SavingMessage& saving) {
    // Needs the same message that was shown, since its length says how far to blank. One of 39
    // columns or fewer leaves nothing to do.
    blank_past_status_line(console, STATUS_AREA.lower_row, saving.text.size());
}

Answer<> show_save_failed(Console& console, const SavingMessage& saving) {
    show_line(console, STATUS_AREA.lower_row, words(SAVE_FAILED, console.language()));
    if (saving.cursor_at_start) console.set_cursor(STATUS_AREA.lower_row, 1);
    return wait_for_key(console);
}

void show_menu_line(Console& console, char letter, Wording label) {
    const std::string_view text = words(label, console.language());
    console.print("%c) %.*s\n", letter - 'A' + 'a', static_cast<int>(text.size()), text.data());
}
