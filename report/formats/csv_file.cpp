// The comma-delimited file: one line of seven quoted fields per record, nothing else. A
// double quote in a text is written twice, as every CSV reader expects inside a quoted
// field; a comma needs nothing, the field being quoted.
#include "report/formats/csv_file.h"

#include "report/formats/report_text.h"

namespace {
std::string inside_quotes(const char* text, std::size_t length) {
    std::string field;
    for (std::size_t i = 0; i < length; ++i) {
        field += text[i];
        if (text[i] == '"') field += '"';
    }
    return field;
}
}  // namespace

std::string write_csv_file(const ExpenseSheet& sheet, const Charset& charset) {
    std::string out;
    for (const ExpenseRecord& r : sheet.records) {
        const std::string date = inside_quotes(r.date, field_text_length(r.date, DATE_SIZE - 1));
        const std::string description =
            inside_quotes(r.description, field_text_length(r.description, DESCRIPTION_SIZE - 1));
        append_report_line(
            out,
            report_format("\"%i\",\"%s\",\"%s\",\"%.2f\",\"%.2f\",\"%.2f\",\"%.2f\"", r.number,
                          date.c_str(), description.c_str(), r.tax_gst, r.pst, r.other, r.total),
            charset);
    }
    return out;
}
