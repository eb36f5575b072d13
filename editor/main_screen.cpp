// The main screen's frame and labels, the record view and status lines, and the about box.
#include "editor/main_screen.h"

#include <cstddef>
#include <cstdio>

#include "editor/dialogue.h"
#include "editor/record_fields.h"
#include "text/number.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {
constexpr std::size_t TITLE_NAME_COLUMNS = 12;  // columns 28-39, so the corner in column 40 stays
// The top border between the program's name and the file's.
constexpr std::string_view TITLE_RULE = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";

void write_at(Console& console, int row, int column, std::string_view text) {
    console.set_cursor(row, column);
    console.write(text);
}

// A text field's value, padded to its width: never past the field, even without a zero byte.
void write_text_field(Console& console, Position home, const char* field, int width) {
    console.set_cursor(home.row, home.column);
    std::size_t length = field_text_length(field, static_cast<std::size_t>(width));
    std::string shown(field, length);
    shown.resize(static_cast<std::size_t>(width), ' ');
    console.write_glyphs(shown);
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
    // Two decimals are written without printf, so showing a record maps none of its code.
    std::size_t length = write_fixed(amount, 2, text, AMOUNT_COLUMNS);
    if (length > 0) return std::string(AMOUNT_COLUMNS - length, ' ').append(text, length);
    for (const char* format : {"%7.2f", "%7.1f", "%7.0f"}) {
        if (std::snprintf(text, sizeof text, format, amount) <= AMOUNT_COLUMNS) return text;
    }
    if (std::snprintf(text, sizeof text, "%7.1e", amount) <= AMOUNT_COLUMNS) return text;
    std::snprintf(text, sizeof text, "%7.0e", amount);  // at most -1e+308: seven
    return text;
}

void draw_main_screen(Console& console, std::string_view file_name) {
    console.draw_box(1, 1, 6, 40, BOX_SINGLE);
    std::string title(words(Wording::Title));
    title.append(TITLE_RULE).append(words(Wording::TitleFile));
    title += shown_name(file_name,
                        on_screen(console.charset(), NameFit::FinalComponent, TITLE_NAME_COLUMNS));
    write_at(console, 1, 2, title);
    write_at(console, 2, 2, words(Wording::RecordLabels));
    write_at(console, 3, 2, words(Wording::DescriptionLabel));
    write_at(console, 4, 2, words(Wording::AmountLabels));
    write_at(console, 5, 2, "     0.00     0.00     0.00     0.00  ");
    write_at(console, 6, 12, words(Wording::QuitHint));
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
    write_at(console, 6, 12, words(Wording::QuitHint));
    show_status_lines(console);
}

Answer<> show_about(Console& console) {
    console.draw_box(2, 2, 7, 39, BOX_DOUBLE);
    write_at(console, 3, 14, words(Wording::AboutTitle));
    write_at(console, 4, 5, words(Wording::AboutWhat));
    write_at(console, 5, 5, words(Wording::AboutTaxes));
    write_at(console, 6, 5, words(Wording::AboutReports));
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
