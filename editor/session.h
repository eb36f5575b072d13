// The editing session, allocated once and owned by the program's entry: the sheet, the
// editor's state, the values that live for the run, and the scratch text. Commands receive
// it whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/screen.h"
#include "editor/record_fields.h"
#include "sheet/claim_details.h"
#include "sheet/sheet.h"

struct EditorState {
    int16_t current_record = 0;  // index 0-19 of the record on the screen
    EditField active_field = FIELD_DATE;
    int16_t typed_count = 0;     // characters typed into the active field; 0: no entry
    int16_t decimals_count = 0;  // the point and what follows it in an amount entry
    Position pass_cursor;        // the text position at the top of the current pass
};

// Room for the longest text any use makes: the mileage description with two
// single-precision values at their largest is 95 characters.
inline constexpr std::size_t ENTRY_TEXT_SIZE = 96;

// Values typed at prompts that live for the run and are never saved.
struct SessionValues {
    float tax_rate = 0;
    float odometer_end = 0;
    float cost_per_unit = 0;
    ClaimDetails claim;
};

struct Session {
    ExpenseSheet sheet;
    EditorState state;
    SessionValues values;
    char entry_text[ENTRY_TEXT_SIZE] = {};
};
