// The comma-delimited file: one line of seven quoted fields per record, nothing else. The
// format has no escape, so a comma or a double quote in a text is written as it stands.
#include "report/csv_file.h"

#include "report/report_text.h"

std::string write_csv_file(const ExpenseSheet& sheet, const Charset& charset) {
    std::string out;
    for (const ExpenseRecord& r : sheet.records) {
        int date_length = static_cast<int>(field_text_length(r.date, DATE_SIZE - 1));
        int description_length =
            static_cast<int>(field_text_length(r.description, DESCRIPTION_SIZE - 1));
        append_report_line(
            out,
            report_format("\"%i\",\"%.*s\",\"%.*s\",\"%.2f\",\"%.2f\",\"%.2f\",\"%.2f\"", r.number,
                          date_length, r.date, description_length, r.description, r.tax_gst, r.pst,
                          r.other, r.total),
            charset);
    }
    return out;
}
