// The year's totals: the sums kept for every line at once as each record comes, then laid
// out as a table or as CSV. The kind, file and province columns are filled by the width a
// terminal shows, so a name of several-byte characters keeps the columns lined up.
#include "report/formats/year_totals.h"

#include <algorithm>
#include <cstddef>

#include "report/formats/report_text.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {

constexpr const char* NO_PROVINCE = "none";
// The columns' heads: the table's and the CSV's header alike.
constexpr Wording HEADINGS[] = {
    Wording::TotalsKind, Wording::TotalsFile, Wording::TotalsProvince, Wording::TotalsRecords,
    Wording::ListTotal,  Wording::ListOther,  Wording::ListTaxGst,     Wording::ListPst};
constexpr std::size_t AMOUNT_COLUMNS = 12;

void add(TotalsLine& line, const ExpenseRecord& r) {
    add_amounts(line.sums, r);
    if (!record_is_blank(r)) ++line.records;
}

const char* kind_name(TotalsKind kind) {
    switch (kind) {
        case TotalsKind::Sheet:
            return "sheet";
        case TotalsKind::Province:
            return "province";
        case TotalsKind::All:
            break;
    }
    return "all";
}

// A line's eight fields, as its table row and its CSV record hold them.
std::vector<std::string> fields(const TotalsLine& line, const Charset& charset) {
    const std::string file = line.kind == TotalsKind::Sheet
                                 ? shown_name(line.file, in_message(charset))
                                 : to_terminal_text(line.file, charset);
    return {kind_name(line.kind),
            file,
            line.province,
            std::to_string(line.records),
            two_decimals(line.sums.total),
            two_decimals(line.sums.other),
            two_decimals(line.sums.tax_gst),
            two_decimals(line.sums.pst)};
}

std::vector<std::vector<std::string>> rows(const YearTotals& totals, const Charset& charset) {
    std::vector<std::vector<std::string>> out;
    for (const TotalsLine& line : totals.sheets) out.push_back(fields(line, charset));
    for (const TotalsLine& line : totals.provinces) out.push_back(fields(line, charset));
    out.push_back(fields(totals.all, charset));
    return out;
}

// The columns a text takes on the terminal: a UTF-8 character is one, every other byte one.
std::size_t columns_of(std::string_view text, const Charset& charset) {
    if (!charset.is_utf8()) return text.size();
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void pad_to(std::string& out, std::string_view text, std::size_t width, const Charset& charset,
            bool right) {
    const std::size_t taken = columns_of(text, charset);
    const std::string blanks(width > taken ? width - taken : 0, ' ');
    out += right ? blanks + std::string(text) : std::string(text) + blanks;
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted;
    append_quoted(quoted, text);
    return quoted;
}

}  // namespace

void add_to_year_totals(YearTotals& totals, const ExpenseSheet& sheet, std::string_view province,
                        std::string_view taxes) {
    const std::string code = province.empty() ? NO_PROVINCE : std::string(province);
    auto met = std::find_if(totals.provinces.begin(), totals.provinces.end(),
                            [&code](const TotalsLine& line) { return line.province == code; });
    if (met == totals.provinces.end()) {
        totals.provinces.push_back({TotalsKind::Province, std::string(taxes), code, 0, {}});
        met = totals.provinces.end() - 1;
    }
    TotalsLine& own = totals.sheets.emplace_back();
    own.kind = TotalsKind::Sheet;
    own.file = sheet.file_name;
    own.province = code;
    for (const ExpenseRecord& r : sheet.records) {
        add(own, r);
        add(*met, r);
        add(totals.all, r);
    }
}

std::string write_year_totals(const YearTotals& totals, const Charset& charset, Language language) {
    std::vector<std::vector<std::string>> table = rows(totals, charset);
    std::vector<std::string> heads;
    for (Wording heading : HEADINGS) {
        heads.push_back(to_terminal_text(words(heading, language), charset));
    }
    table.insert(table.begin(), heads);
    // Each text column as wide as its widest field; the amounts in their own columns, wider
    // when one is, with a blank always between two.
    std::size_t widths[std::size(HEADINGS)] = {};
    for (const auto& row : table) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], columns_of(row[i], charset));
        }
    }
    for (std::size_t i = 4; i < std::size(HEADINGS); ++i) {
        widths[i] = std::max(widths[i], AMOUNT_COLUMNS);
    }
    std::string out;
    for (const auto& row : table) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) line += i < 3 ? "  " : " ";
            pad_to(line, row[i], widths[i], charset, i >= 3);
        }
        out += line + "\n";
    }
    return out;
}

std::string write_year_totals_csv(const YearTotals& totals, const Charset& charset) {
    std::string out;
    for (std::size_t i = 0; i < std::size(HEADINGS); ++i) {
        out += (i > 0 ? "," : "") + std::string(words(HEADINGS[i]));
    }
    out += "\r\n";
    for (const auto& row : rows(totals, charset)) {
        for (std::size_t i = 0; i < row.size(); ++i) out += (i > 0 ? "," : "") + csv_field(row[i]);
        out += "\r\n";
    }
    return out;
}
