// The record view's editable fields in one table: where each value begins on the main
// screen, how wide it is and how it is shown. The record view, the steps between fields
// and the field entry all read it.
#pragma once

#include <array>
#include <cstdint>

#include "console/screen.h"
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

// Text: the record's bytes as glyphs, padded with blanks to the width, typed straight into
// the record. Amount: "%7.2f", typed into the scratch text and read as a number on Enter.
enum class FieldShown { Text, Amount };

struct RecordField {
    EditField field;
    Position home;  // the cell where the value begins
    int width;      // cells shown, and characters a text takes
    FieldShown shown;
};

inline constexpr std::array<RecordField, 6> RECORD_FIELDS{{
    {FIELD_DATE, {2, 31}, DATE_SIZE - 1, FieldShown::Text},
    {FIELD_DESCRIPTION, {3, 15}, DESCRIPTION_SIZE - 1, FieldShown::Text},
    {FIELD_TOTAL, {5, 4}, 7, FieldShown::Amount},
    {FIELD_OTHER, {5, 13}, 7, FieldShown::Amount},
    {FIELD_TAX_GST, {5, 22}, 7, FieldShown::Amount},
    {FIELD_PST, {5, 31}, 7, FieldShown::Amount},
}};

// The table's row of a field.
const RecordField& record_field(EditField field);
// The cell where a field's value begins on the main screen.
Position field_home(EditField field);
// The field after and before `field` in Tab order, round the six.
EditField next_field(EditField field);
EditField previous_field(EditField field);

// The zero-ended text a text field holds (its whole room), or the amount an amount field
// holds; nullptr for a field of the other kind.
char* field_text(ExpenseRecord& record, EditField field);
const char* field_text(const ExpenseRecord& record, EditField field);
double* field_amount(ExpenseRecord& record, EditField field);
const double* field_amount(const ExpenseRecord& record, EditField field);
