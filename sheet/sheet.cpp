// The blank form of a record and of a sheet, the length of a text field's value, and what
// counts as a record that holds nothing.
#include "sheet/sheet.h"

#include <cstring>

ExpenseRecord make_blank_record(int index) {
    ExpenseRecord record;
    record.number = static_cast<int16_t>(index + 1);
    // Every byte is defined: the stored form of a blank record is fixed byte for byte.
    std::memset(record.date, ' ', DATE_SIZE - 1);
    record.date[DATE_SIZE - 1] = '\0';
    // Twenty-four blanks, not twenty-five: the last two bytes are both zero.
    std::memset(record.description, ' ', DESCRIPTION_SIZE - 2);
    record.description[DESCRIPTION_SIZE - 2] = '\0';
    record.description[DESCRIPTION_SIZE - 1] = '\0';
    record.total = 0.0;
    record.other = 0.0;
    record.tax_gst = 0.0;
    record.pst = 0.0;
    return record;
}

void make_blank_sheet(ExpenseSheet& sheet) {
    for (int i = 0; i < RECORD_COUNT; ++i) sheet.records[i] = make_blank_record(i);
}

std::size_t field_text_length(const char* field, std::size_t width) {
    const void* end = std::memchr(field, '\0', width);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : width;
}

namespace {
bool only_blanks(const char* field, std::size_t width) {
    const std::size_t length = field_text_length(field, width);
    for (std::size_t i = 0; i < length; ++i) {
        if (field[i] != ' ') return false;
    }
    return true;
}
}  // namespace

bool record_is_blank(const ExpenseRecord& record) {
    return only_blanks(record.date, DATE_SIZE - 1) &&
           only_blanks(record.description, DESCRIPTION_SIZE - 1) && record.total == 0 &&
           record.other == 0 && record.tax_gst == 0 && record.pst == 0;
}
