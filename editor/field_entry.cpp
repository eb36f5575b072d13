// Typing into the fields of the current record. Texts go straight into the record as they
// are typed, and an entry erased to nothing puts back what the field held; amounts are
// collected in the scratch text and read as a number on Enter.
#include "editor/field_entry.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "editor/main_screen.h"
#include "editor/record_fields.h"
#include "sheet/sheet_file.h"
#include "text/number.h"

namespace {
// Characters before the point, and the point with what follows it, in an amount entry.
constexpr int AMOUNT_WHOLE_LIMIT = 4;
constexpr int AMOUNT_DECIMALS_LIMIT = 3;

// The point of an amount: '.', and the locale's separator where that is a comma, which
// is shown as typed and read as the point.
bool is_point(KeyCode key, char separator) {
    return key == '.' || key == separator;
}

// Blanks, tabs and line ends are passed over; what does not read as a number gives 0.
double read_amount(const char* text, char separator) {
    std::string_view rest(text);
    std::size_t start = rest.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return 0;
    NumberScan scan = scan_number(rest.substr(start), NumberPrecision::Double, separator);
    return scan.found ? scan.value : 0;
}

// What Enter stores of the entry under way into `record`: a text ends after what was typed,
// an amount is what was typed read as a number (`separator` read as its point too). The
// typed characters themselves stay.
void store_typed_entry(ExpenseRecord& record, const EditorState& state, char separator) {
    const RecordField& field = record_field(state.active_field);
    const auto typed = static_cast<std::size_t>(state.typed_count);
    if (field.shown == FieldShown::Text) {
        field_text(record, field.field)[typed] = '\0';
        return;
    }
    char entry[AMOUNT_ENTRY_SIZE];
    std::memcpy(entry, state.entry_text, typed);
    entry[typed] = '\0';
    *field_amount(record, field.field) = read_amount(entry, separator);
}

void go_to_next_field(Console& console, EditorState& state) {
    state.active_field = next_field(state.active_field);
    place_cursor(console, state, field_home(state.active_field));
}

// Blanks the field on the screen when an entry begins; the entry is typed from its home.
void begin_entry(Console& console, EditorState& state) {
    const RecordField& shown = record_field(state.active_field);
    place_cursor(console, state, shown.home);
    console.write(std::string(static_cast<std::size_t>(shown.width), ' '));
    place_cursor(console, state, shown.home);
}

// Shows a taken character and moves the text position one cell on.
void echo_character(Console& console, EditorState& state, KeyCode key) {
    char c = static_cast<char>(key);
    console.write_glyphs(std::string_view(&c, 1));
    place_cursor(console, state, {state.pass_cursor.row, int16_t(state.pass_cursor.column + 1)});
}

// The whole room of a text field: its characters and the zero byte after them.
std::size_t text_room(int limit) {
    return static_cast<std::size_t>(limit) + 1;
}

void enter_text_key(Console& console, EditorState& state, char* text, int limit, KeyCode key) {
    if (state.typed_count == 0) {
        std::memcpy(state.text_before_entry, text, text_room(limit));
        begin_entry(console, state);
    } else if (state.typed_count >= limit) {
        console.ring_bell();
        return;
    }
    text[state.typed_count++] = static_cast<char>(key);
    echo_character(console, state, key);
}

void enter_amount_key(Console& console, EditorState& state, KeyCode key) {
    const char separator = console.decimal_separator();
    if (state.typed_count == 0) {
        begin_entry(console, state);
    } else if (state.typed_count >= AMOUNT_WHOLE_LIMIT && state.decimals_count == 0 &&
               !is_point(key, separator)) {
        console.ring_bell();
        return;
    }
    if (state.decimals_count > 0) {
        ++state.decimals_count;
    } else if (is_point(key, separator)) {
        state.decimals_count = 1;
    }
    if (state.decimals_count > AMOUNT_DECIMALS_LIMIT) {
        console.ring_bell();
        return;
    }
    state.entry_text[state.typed_count++] = static_cast<char>(key);
    echo_character(console, state, key);
}

// The point and what follows it among the characters still typed; 0 without a point.
int16_t decimals_typed(const char* entry_text, int typed_count, char separator) {
    for (int i = 0; i < typed_count; ++i) {
        if (is_point(static_cast<unsigned char>(entry_text[i]), separator)) {
            return static_cast<int16_t>(typed_count - i);
        }
    }
    return 0;
}
}  // namespace

void enter_field_key(Console& console, Session& session, KeyCode key) {
    ExpenseRecord& record =
        session.sheet.records[static_cast<std::size_t>(session.state.current_record)];
    EditorState& state = session.state;
    if (key == KEY_ENTER) {
        store_typed_entry(record, state, console.decimal_separator());
        state.typed_count = 0;
        state.decimals_count = 0;
        go_to_next_field(console, state);
        return;
    }
    const RecordField& field = record_field(state.active_field);
    if (field.shown == FieldShown::Text) {
        enter_text_key(console, state, field_text(record, field.field), field.width, key);
    } else {
        enter_amount_key(console, state, key);
    }
}

void erase_typed_character(Console& console, Session& session) {
    EditorState& state = session.state;
    const Position erased{state.pass_cursor.row, int16_t(state.pass_cursor.column - 1)};
    place_cursor(console, state, erased);
    console.write(" ");
    place_cursor(console, state, erased);
    --state.typed_count;
    const RecordField& field = record_field(state.active_field);
    if (field.shown == FieldShown::Text) {
        // Erased to nothing, the entry takes back what it typed: the field holds what it
        // held before, byte for byte, as an amount keeps its value.
        if (state.typed_count == 0) {
            ExpenseRecord& record =
                session.sheet.records[static_cast<std::size_t>(state.current_record)];
            std::memcpy(field_text(record, field.field), state.text_before_entry,
                        text_room(field.width));
        }
        state.decimals_count = 0;
        return;
    }
    // Kept in step with what is left, so the limits judge the next key by what is typed.
    state.decimals_count =
        decimals_typed(state.entry_text, state.typed_count, console.decimal_separator());
}

ExpenseRecord record_as_shown(const ShownWork& work) {
    const Session& session = *work.session;
    ExpenseRecord record =
        session.sheet.records[static_cast<std::size_t>(session.state.current_record)];
    if (session.state.typed_count > 0) store_typed_entry(record, session.state, work.separator);
    return record;
}

std::size_t write_image_as_shown(const ShownWork& work, char* out, std::size_t room) {
    return write_sheet_image(work.session->sheet, record_as_shown(work),
                             work.session->state.current_record, out, room);
}

ExpenseSheet sheet_as_shown(const ShownWork& work) {
    ExpenseSheet sheet = work.session->sheet;
    sheet.records[static_cast<std::size_t>(work.session->state.current_record)] =
        record_as_shown(work);
    return sheet;
}
