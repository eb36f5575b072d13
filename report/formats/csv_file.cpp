// The comma-delimited file: one line of seven quoted fields per record, nothing else. A
// double quote in a text is written twice, as every CSV reader expects inside a quoted
// field; a comma needs nothing, the field being quoted.
#include "report/formats/csv_file.h"

#include "report/formats/report_text.h"
#include "text/shown_name.h"

namespace {
std::string inside_quotes(const char* text, std::size_t length) {
    std::string field;
    for (std::size_t i = 0; i < length; ++i) {
        field += text[i];
        if (text[i] == '"') field += '"';
    }
    return field;
}

// The sheet's name is already in the file's character set, as the file system holds it;
// the record texts that follow are code page 437 and are turned into it.
std::string sheet_field(const ExpenseSheet& sheet, const Charset& charset) {
    const std::string name = shown_name(sheet.file_name, in_message(charset));
    return "\"" + inside_quotes(name.data(), name.size()) + "\",";
}
}  // namespace

std::string write_csv_file(const ExpenseSheet& sheet, const Charset& charset,
                           const CsvLayout& layout) {
    std::string out;
    const std::string sheet_name = layout.sheet_column ? sheet_field(sheet, charset) : "";
    for (const ExpenseRecord& r : sheet.records) {
        if (layout.filled_only && record_is_blank(r)) continue;
        const std::string date = inside_quotes(r.date, field_text_length(r.date, DATE_SIZE - 1));
        const std::string description =
            inside_quotes(r.description, field_text_length(r.description, DESCRIPTION_SIZE - 1));
        out += sheet_name;
        append_report_line(
            out,
            report_format("\"%i\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\"", r.number,
                          date.c_str(), description.c_str(), two_decimals(r.tax_gst).c_str(),
                          two_decimals(r.pst).c_str(), two_decimals(r.other).c_str(),
                          two_decimals(r.total).c_str()),
            charset);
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
