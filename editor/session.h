// The editing session, allocated once and owned by the program's entry: the sheet, the
// editor's state and the values that live for the run. Commands receive it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/screen.h"
#include "editor/record_fields.h"
#include "sheet/claim_details.h"
#include "sheet/sheet.h"

// The characters of an amount entry (four before the point, the point and two after it)
// and the zero byte Enter ends them with.
inline constexpr std::size_t AMOUNT_ENTRY_SIZE = 8;

// The editor's own state. The editor keeps its own text position: `cursor` is where it
// last put the cursor (the home of the active field, or the cell after the last typed
// character), set together with the console's cursor by place_cursor(), or where a
// command that keeps the cursor (AfterCommand::Stay) left it. Tab and Shift+Tab judge the
// field under the cursor from it, and typing goes to the cell it names, so what a command
// writes on the status rows on its way never moves the field under the cursor.
struct EditorState {
    int16_t current_record = 0;  // index 0-19 of the record on the screen
    EditField active_field = FIELD_DATE;
    int16_t typed_count = 0;     // characters typed into the active field; 0: no entry
    int16_t decimals_count = 0;  // the point and what follows it in an amount entry
    Position cursor;             // where the editor last put the cursor
    Position pass_cursor;        // `cursor` at the top of the current pass
    // The amount being typed, read as a number on Enter; nothing else uses it.
    char entry_text[AMOUNT_ENTRY_SIZE] = {};
    // Every byte of the text field as its entry began: typed characters go straight into
    // the record, and an entry that Backspace erases to nothing puts these back.
    char text_before_entry[DESCRIPTION_SIZE] = {};
};
static_assert(DESCRIPTION_SIZE >= DATE_SIZE, "text_before_entry holds either text field");

// Values typed at prompts that live for the run and are never saved.
struct SessionValues {
    std::optional<float> tax_rate;  // F1's, once one is typed (until then F1's starting rate)
    float odometer_end = 0;
    float cost_per_unit = 0;
    ClaimDetails claim;
};

struct Session {
    ExpenseSheet sheet;
    EditorState state;
    SessionValues values;
};
