// The --list tables. Columns are filled on the code page 437 bytes, before the character
// set turns one byte into up to three, so they line up in either set; an amount too wide
// for its column widens the row, as on the claim form, and nothing is cut; a blank always
// stands between two amounts, so a script splitting on blanks still finds four.
#include "report/formats/sheet_list.h"

#include <string_view>

#include "report/formats/report_text.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {

std::string table_row(const char* number, int date_length, const char* date, int description_length,
                      const char* description, const ListTotals& sums) {
    return report_format("%3s  %-9.*s  %-25.*s %11.2f %11.2f %11.2f %11.2f", number, date_length, date,
                         description_length, description, sums.total, sums.other, sums.tax_gst,
                         sums.pst);
}

void add_line(std::string& out, std::string_view cp437_text, const Charset& charset) {
    append_report_text(out, cp437_text, charset);
    out += '\n';
}

}  // namespace

void add_amounts(ListTotals& sums, const ListTotals& more) {
    sums.total += more.total;
    sums.other += more.other;
    sums.tax_gst += more.tax_gst;
    sums.pst += more.pst;
}

void add_amounts(ListTotals& sums, const ExpenseRecord& record) {
    add_amounts(sums, ListTotals{record.total, record.other, record.tax_gst, record.pst});
}

std::string write_sheet_list(const ExpenseSheet& sheet, const Charset& charset, ListTotals& grand,
                             Language language) {
    std::string out = shown_name(sheet.file_name, in_message(charset)) + "\n";
    auto head = [language](Wording id) { return format_of(id, language); };
    add_line(out,
             report_format("%3s  %-9s  %-25s %11s %11s %11s %11s", head(Wording::ListNumber),
                           head(Wording::ListDate), head(Wording::ListDescription),
                           head(Wording::ListTotal), head(Wording::ListOther),
                           head(Wording::ListTaxGst), head(Wording::ListPst)),
             charset);
    ListTotals sums;
    for (const ExpenseRecord& r : sheet.records) {
        int date_length = static_cast<int>(field_text_length(r.date, DATE_SIZE - 1));
        int description_length =
            static_cast<int>(field_text_length(r.description, DESCRIPTION_SIZE - 1));
        add_amounts(sums, r);
        if (record_is_blank(r)) continue;
        const ListTotals amounts{r.total, r.other, r.tax_gst, r.pst};
        add_line(out,
                 table_row(std::to_string(r.number).c_str(), date_length, r.date,
                           description_length, r.description, amounts),
                 charset);
    }
    const std::string_view total = words(Wording::ListSheetTotal, language);
    add_line(out, table_row("", 0, "", static_cast<int>(total.size()), total.data(), sums),
             charset);
    add_amounts(grand, sums);
    ++grand.sheets;
    return out;
}

std::string write_grand_total(const ListTotals& grand, const Charset& charset, Language language) {
    std::string label = words_in(language, Wording::ListGrandTotal, grand.sheets);
    std::string out;
    add_line(out, table_row("", 0, "", static_cast<int>(label.size()), label.c_str(), grand),
             charset);
    return out;
}
