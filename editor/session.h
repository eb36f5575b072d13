// The run's state, allocated once and owned by the program's entry: the sheet, the editor's
// state, the values that live for the run, and the scratch text. Commands receive it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "console/screen.h"
#include "sheet/safe_file.h"
#include "sheet/sheet.h"

// The six editable fields of a record, in Tab order; after FIELD_PST comes FIELD_DATE.
enum EditField : int16_t {
    FIELD_DATE = 1,
    FIELD_DESCRIPTION = 2,
    FIELD_TOTAL = 3,
    FIELD_OTHER = 4,
    FIELD_TAX_GST = 5,
    FIELD_PST = 6,
};

// The cell where a field's value begins on the main screen.
Position field_home(EditField field);

struct EditorState {
    int16_t current_record = 0;  // index 0-19 of the record on the screen
    EditField active_field = FIELD_DATE;
    int16_t typed_count = 0;     // characters typed into the active field; 0: no entry
    int16_t decimals_count = 0;  // the point and what follows it in an amount entry
    Position pass_cursor;        // the text position at the top of the current pass
};

inline constexpr std::size_t CLAIM_TEXT_SIZE = 42;    // 41 characters and a zero byte
inline constexpr std::size_t PURPOSE_TEXT_SIZE = 72;  // 71 characters and a zero byte
// Room for the longest text any use makes: the mileage description with two
// single-precision values at their largest is 95 characters.
inline constexpr std::size_t ENTRY_TEXT_SIZE = 96;

struct ClaimDetails {
    char claimant_name[CLAIM_TEXT_SIZE] = {};
    char company_name[CLAIM_TEXT_SIZE] = {};
    char claim_date[CLAIM_TEXT_SIZE] = {};
    char travel_purpose[PURPOSE_TEXT_SIZE] = {};
    float personal_expenses = 0;
};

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
    // The sheet's stored bytes as last loaded or saved (empty for a new sheet never
    // saved): what a hang-up compares against to decide whether there is work to keep.
    std::string stored_image;
    // The file the sheet was last loaded from or saved to (none for a new sheet never
    // saved): a save asks before it replaces any other file under the sheet's name.
    FileStamp stored_file;
    // Called with a finished file just before a save gives it the sheet's name, so the
    // program's hold on the sheet moves with it; false abandons that save.
    std::function<bool(int fd)> before_rename;
};
