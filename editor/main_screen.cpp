// The main screen's frame and labels, the record view and status lines, and the about box.
#include "editor/main_screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "editor/dialogue.h"
#include "editor/record_fields.h"
#include "text/number.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {
constexpr std::size_t TITLE_NAME_COLUMNS = 12;  // columns 28-39, so the corner in column 40 stays
constexpr std::size_t TITLE_NAME_COLUMN = 28;
// The top border between the program's name and the word before the file's, as long as
// the words leave it (eight characters in English).
constexpr char TITLE_RULE = '\xC4';

void write_at(Console& console, int row, int column, std::string_view text) {
    console.set_cursor(row, column);
    console.write(text);
}

// A text field's value, padded to its width: never past the field, even without a zero byte.
// Built on the stack: it is written at every wait for a key.
void write_text_field(Console& console, Position home, const char* field, int width) {
    static_assert(std::ranges::all_of(RECORD_FIELDS, [](const RecordField& f) {
        return static_cast<std::size_t>(f.width) <= DESCRIPTION_SIZE;
    }));
    char shown[DESCRIPTION_SIZE];  // room for the widest field
    const auto columns = static_cast<std::size_t>(width);
    const std::size_t length = field_text_length(field, columns);
    std::memcpy(shown, field, length);
    std::memset(shown + length, ' ', columns - length);
    console.set_cursor(home.row, home.column);
    console.write_glyphs(std::string_view(shown, columns));
}

// An amount in its seven columns: two decimals when they fit; else fewer, then the
// exponent form (1.2e+11), so a large or hostile value never runs over its neighbours.
void write_amount(Console& console, Position home, double amount) {
    console.set_cursor(home.row, home.column);
    console.write(amount_text(amount));
}
}  // namespace

std::string amount_text(double amount) {
    char text[32];
    auto padded = [&](std::size_t length) {
        return std::string(AMOUNT_COLUMNS - length, ' ').append(text, length);
    };
    // Each form as printf writes it, without printf and its long expansion of a large
    // value: showing a record maps none of printf's code and is quick whatever a data file
    // holds. Past seven digits no fixed form fits, whatever its decimals.
    for (int decimals = 2; decimals >= 0 && std::fabs(amount) < 1e7; --decimals) {
        std::size_t length = write_fixed(amount, decimals, text, AMOUNT_COLUMNS);
        if (length > 0) return padded(length);
    }
    if (!std::isfinite(amount)) {
        std::snprintf(text, sizeof text, "%7.2f", amount);  // "    nan", "   -inf"
        return text;
    }
    auto [end, failed] =
        std::to_chars(text, text + AMOUNT_COLUMNS, amount, std::chars_format::scientific, 1);
    if (failed != std::errc()) {  // no decimal then: at most -1e+308, seven
        end = std::to_chars(text, text + sizeof text, amount, std::chars_format::scientific, 0).ptr;
    }
    return padded(static_cast<std::size_t>(end - text));
}

void draw_main_screen(Console& console, std::string_view file_name) {
    const Language language = console.language();
    console.draw_box(1, 1, 6, 40, BOX_SINGLE);
    std::string title(words(Wording::Title, language));
    const std::string_view file_word = words(Wording::TitleFile, language);
    // The title starts at column 2; the name stands at its column whatever the words.
    title.append(TITLE_NAME_COLUMN - 2 - title.size() - file_word.size(), TITLE_RULE);
    title.append(file_word);
    title += shown_name(file_name,
                        on_screen(console.charset(), NameFit::FinalComponent, TITLE_NAME_COLUMNS));
    write_at(console, 1, 2, title);
    write_at(console, 2, 2, words(Wording::RecordLabels, language));
    write_at(console, 3, 2, words(Wording::DescriptionLabel, language));
    write_at(console, 4, 2, words(Wording::AmountLabels, language));
    write_at(console, 5, 2, "     0.00     0.00     0.00     0.00  ");
    write_at(console, 6, 12, words(Wording::QuitHint, language));
}

void show_record(Console& console, const ExpenseSheet& sheet, int current_record) {
    const ExpenseRecord& record = sheet.records[static_cast<std::size_t>(current_record)];
    console.set_cursor(2, 10);
    std::string number = std::to_string(record.number);  // as %2i, without printf
    if (number.size() < 2) number.insert(0, 1, ' ');
    console.write(number);
    for (const RecordField& field : RECORD_FIELDS) {
        if (field.shown == FieldShown::Text) {
            write_text_field(console, field.home, field_text(record, field.field), field.width);
        } else {
            write_amount(console, field.home, *field_amount(record, field.field));
        }
    }
    write_at(console, 6, 12, words(Wording::QuitHint, console.language()));
    show_status_lines(console);
}

Answer<> show_about(Console& console) {
    const Language language = console.language();
    console.draw_box(2, 2, 7, 39, BOX_DOUBLE);
    write_at(console, 3, 14, words(Wording::AboutTitle, language));
    write_at(console, 4, 5, words(Wording::AboutWhat, language));
    write_at(console, 5, 5, words(Wording::AboutTaxes, language));
    write_at(console, 6, 5, words(Wording::AboutReports, language));
    return wait_for_key(console, PRESS_A_KEY);
}

Answer<CommandOutcome> about_command(Console& console, Session& session) {
    Position position = session.state.pass_cursor;
    console.reset_screen();
    Answer<> pressed = show_about(console);
    console.reset_screen();
    draw_main_screen(console, session.sheet.file_name);
    // The editor goes on from where the cursor is left (AfterCommand::Stay).
    console.set_cursor(position.row, position.column);
    if (pressed.ended()) return ENDED;
    return CommandOutcome{};
}
