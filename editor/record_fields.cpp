// The record view's fields: the table's rows by field, and where each field's value is
// held in a record.
#include "editor/record_fields.h"

// The search goes by the row's field, not its place in the table. A value that matches no row gets
// the date row, so the reference returned is valid for any input.
const RecordField& record_field(EditField field) {
    for (const RecordField& row : RECORD_FIELDS) {
        if (row.field == field) return row;
    }
    return RECORD_FIELDS[0];
}

Position field_home(EditField field) {
    return record_field(field).home;
}

// Counts on the enumerators running from 1 to 6 without a gap: FIELD_TOTAL (3) gives 4,
// FIELD_OTHER, while FIELD_PST must wrap because 7 names no field.
EditField next_field(EditField field) {
    return field == FIELD_PST ? FIELD_DATE : static_cast<EditField>(field + 1);
}

EditField previous_field(EditField field) {
    return field == FIELD_DATE ? FIELD_PST : static_cast<EditField>(field - 1);
}

// store_typed_entry and show_record use the result without a null check, so they look at the row's
// `shown` first.
const char* field_text(const ExpenseRecord& record, EditField field) {
    switch (field) {
        case FIELD_DATE:
            return record.date;
        case FIELD_DESCRIPTION:
            return record.description;
        default:
            return nullptr;
    }
}

char* field_text(ExpenseRecord& record, EditField field) {
    // The cast to const picks the other overload; without it this function would call itself
    // endlessly.
    return const_cast<char*>(field_text(static_cast<const ExpenseRecord&>(record), field));
}

const double* field_amount(const ExpenseRecord& record, EditField field) {
    switch (field) {
        case FIELD_TOTAL:
            return &record.total;
        case FIELD_OTHER:
            return &record.other;
        case FIELD_TAX_GST:
            return &record.tax_gst;
        case FIELD_PST:
            return &record.pst;
        default:
            return nullptr;
    }
}

double* field_amount(ExpenseRecord& record, EditField field) {
    return const_cast<double*>(field_amount(static_cast<const ExpenseRecord&>(record), field));
}
