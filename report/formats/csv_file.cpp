// The comma-delimited file: one line of seven quoted fields per record, nothing else. A
// double quote in a text is written twice, as every CSV reader expects inside a quoted
// field; a comma needs nothing, the field being quoted.
#include "report/formats/csv_file.h"

#include "report/formats/report_text.h"
#include "text/shown_name.h"

namespace {
// The sheet's name is already in the file's character set, as the file system holds it;
// the record texts that follow are code page 437 and are turned into it.
std::string sheet_field(const ExpenseSheet& sheet, const Charset& charset) {
    std::string field;
    append_quoted(field, shown_name(sheet.file_name, in_message(charset)));
    return field + ",";
}
}  // namespace

std::string write_csv_file(const ExpenseSheet& sheet, const Charset& charset,
                           const CsvLayout& layout) {
    std::string out;
    const std::string sheet_name = layout.sheet_column ? sheet_field(sheet, charset) : "";
    for (const ExpenseRecord& r : sheet.records) {
        if (layout.filled_only && record_is_blank(r)) continue;
        // The line in code page 437 bytes: seven fields, the amounts with two decimals.
        std::string line = "\"" + std::to_string(r.number) + "\",";
        append_quoted(line, {r.date, field_text_length(r.date, DATE_SIZE - 1)});
        line += ',';
        append_quoted(line,
                      {r.description, field_text_length(r.description, DESCRIPTION_SIZE - 1)});
        for (double amount : {r.tax_gst, r.pst, r.other, r.total}) {
            line += ',';
            append_quoted(line, two_decimals(amount));
        }
        out += sheet_name;
        append_report_line(out, line, charset);
    }
    return out;
}

std::string write_csv_header(const CsvLayout& layout, const Charset& charset) {
    std::string out;
    append_report_line(
        out,
        std::string(layout.sheet_column ? "\"FILE\"," : "") +
            "\"R#\",\"DATE\",\"DESCRIPTION\",\"TAX/GST\",\"PST\",\"OTHER\",\"TOTAL\"",
        charset);
    return out;
}
