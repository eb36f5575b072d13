// The status area's lines and the questions every command asks.
#include "editor/dialogue.h"

#include <cstring>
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

Answer<float> ask_number(Console& console) {
    float value = 0;
    if (console.read_number(value)) return value;
    return console.input_ended() ? Answer<float>(ENDED) : KEPT;
}

Answer<float> ask_number(Console& console, const Prompt& prompt) {
    show_prompt(console, prompt);
    return ask_number(console);
}

Answer<std::string> ask_text(Console& console, std::size_t room) {
    std::string text(room, '\0');
    if (console.read_line(text.data(), room)) {
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    return console.input_ended() ? Answer<std::string>(ENDED) : KEPT;
}

Answer<bool> ask_yes_no(Console& console) {
    Answer<char> letter = choose_letter(console, "YN", ChoiceKeys::Raw);
    if (letter.ended()) return ENDED;
    return *letter == 'Y';
}

Answer<bool> ask_yes_no(Console& console, const Prompt& prompt) {
    show_prompt(console, prompt);
    return ask_yes_no(console);
}

Answer<char> choose_letter(Console& console, std::string_view letters, ChoiceKeys how) {
    std::optional<char> letter = read_choice(console, letters, how);
    if (!letter) return ENDED;
    return *letter;
}

Answer<> wait_for_key(Console& console) {
    // A key without a character is taken whole.
    if (!console.next_key()) return ENDED;
    return ANSWERED;
}
