// The status area's lines and the questions every command asks.
#include "editor/dialogue.h"

#include <string>

void show_line(Console& console, int row, std::string_view text) {
    console.set_cursor(row, 1);
    console.write_glyphs(text);
}

std::size_t show_message(Console& console, int row, std::string_view text, int after) {
    std::string line(text);
    const std::size_t least = static_cast<std::size_t>(STATUS_AREA.columns);
    if (line.size() < least) line.resize(least, ' ');
    show_line(console, row, line);
    console.set_cursor(row, static_cast<int>(text.size()) + after);
    return line.size();
}

void blank_past_status_line(Console& console, int row, std::size_t covered) {
    const std::size_t status_line = STATUS_AREA.blanks.size();
    if (covered <= status_line) return;
    console.set_cursor(row, static_cast<int>(status_line) + 1);
    console.write(std::string(covered - status_line, ' '));
}

void show_prompt(Console& console, const Prompt& prompt) {
    show_line(console, prompt.row, prompt.text);
    console.set_cursor(prompt.row, prompt.answer_column);
}

void show_menu_prompt(Console& console, const Prompt& prompt) {
    console.set_cursor(prompt.row, 1);
    console.write(prompt.text);
    console.write("\n");
    console.write(STATUS_AREA.blanks);
    console.set_cursor(prompt.row + 1, prompt.answer_column);
}

void clear_status_rows(Console& console) {
    console.set_cursor(STATUS_AREA.upper_row, 1);
    console.write(STATUS_AREA.blanks);
    console.write("\n");
    console.write(STATUS_AREA.blanks);
    console.set_cursor(STATUS_AREA.upper_row, 1);
}

Reply ask_number(Console& console, float& value) {
    bool read = console.read_number(value);
    if (console.input_ended()) return Reply::Ended;
    return read ? Reply::Answered : Reply::Kept;
}

Reply ask_number(Console& console, const Prompt& prompt, float& value) {
    show_prompt(console, prompt);
    return ask_number(console, value);
}

Reply ask_text(Console& console, char* text, std::size_t room) {
    if (console.read_line(text, room)) return Reply::Answered;
    return console.input_ended() ? Reply::Ended : Reply::Kept;
}

std::optional<bool> ask_yes_no(Console& console) {
    std::optional<char> letter = read_choice(console, "YN", ChoiceKeys::Raw);
    if (!letter) return std::nullopt;
    return *letter == 'Y';
}

std::optional<bool> ask_yes_no(Console& console, const Prompt& prompt) {
    show_prompt(console, prompt);
    return ask_yes_no(console);
}

std::optional<char> choose_letter(Console& console, std::string_view letters, ChoiceKeys how) {
    return read_choice(console, letters, how);
}
