// The expense claim form: the claim details, a 78-column table of the twenty records, the
// totals and a signature line. Forty lines, one more with the PST's total; the last one
// has no line end. A trip's form has a row for each record it is given.
#include "report/formats/claim_form.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "report/formats/report_text.h"
#include "text/wording.h"

namespace {
constexpr const char* RULE =
    "  ----------------------------------------------------------------------------";
constexpr const char* SIGNATURE_LINE =
    "                                            _________________________";
// R# is two columns (%2i) wide, starting after the date's in column 14.
constexpr int R_COLUMNS = 2;
constexpr std::size_t R_AT = 13;

// An amount's text with `point` for its decimal point: the last point of a line whose
// amount ends it, as every amount of the form does.
std::string pointed(std::string text, char point) {
    const std::size_t at = text.rfind('.');
    if (at != std::string::npos) text[at] = point;
    return text;
}

// An amount in its nine columns; one wider than them is led by a blank, so it never runs
// into the amount before it.
std::string amount_column(double value, char point) {
    constexpr std::size_t COLUMNS = 9;
    std::string text = two_decimals(value);
    if (text.size() < COLUMNS) text.insert(0, COLUMNS - text.size(), ' ');  // "%9.2f"
    text = pointed(std::move(text), point);
    return text.size() > COLUMNS ? " " + text : text;
}

// Widths are filled on the code page 437 bytes, before the character set turns one byte
// into up to three, so the columns line up in either set. R# takes `number_width` columns.
std::string record_row(const ExpenseRecord& r, int number, int number_width, char point) {
    int date_length = static_cast<int>(field_text_length(r.date, DATE_SIZE - 1));
    int description_length =
        static_cast<int>(field_text_length(r.description, DESCRIPTION_SIZE - 1));
    return report_format("  %-11.*s%*i  %-25.*s", date_length, r.date, number_width, number,
                         description_length, r.description) +
           amount_column(r.tax_gst, point) + amount_column(r.pst, point) +
           amount_column(r.other, point) + amount_column(r.total, point);
}

// The heading and the rule, R# as wide as the form's numbers: the columns after it move
// right with it.
std::string widened(std::string_view line, std::size_t at, int number_width, char fill) {
    std::string text(line);
    text.insert(at, static_cast<std::size_t>(number_width - R_COLUMNS), fill);
    return text;
}

// An answer of the claim, which fills its field or ends in a zero byte.
std::string claim_text(const char* text, std::size_t room) {
    return std::string(text, strnlen(text, room));
}

enum class RowNumber { Record, Counted };

std::string claim_form(std::span<const ExpenseRecord> rows, RowNumber numbers,
                       const ClaimDetails& claim, const Charset& charset,
                       const ClaimFormLayout& layout) {
    std::string out;
    auto line = [&](std::string_view text) { append_report_line(out, text, charset); };
    const Language language = layout.language;
    const char point = language == Language::English ? '.' : layout.decimal_separator;
    auto total_line = [&](Wording total, double value) {
        line(pointed(report_format(format_of(total, language), value), point));
    };

    const std::string name = claim_text(claim.claimant_name, sizeof claim.claimant_name);
    const std::string date = claim_text(claim.claim_date, sizeof claim.claim_date);
    line("  " + claim_text(claim.company_name, sizeof claim.company_name));
    line(words(Wording::FormTitle, language));
    line(words_in(language, Wording::FormName, name.c_str()));
    line(words_in(language, Wording::FormClaimDate, date.c_str()));
    line(words(Wording::FormPurpose, language));
    line("  " + claim_text(claim.travel_purpose, sizeof claim.travel_purpose));
    // A trip's form counts its rows: from the hundredth on, R# is as wide as the last.
    int number_width = R_COLUMNS;
    if (numbers == RowNumber::Counted) {
        number_width = std::max(R_COLUMNS, static_cast<int>(std::to_string(rows.size()).size()));
    }
    const std::string rule = widened(RULE, R_AT, number_width, '-');
    line("");
    line(widened(words(Wording::FormHeading, language), R_AT, number_width, ' '));
    line(rule);

    // Started afresh for every form, whatever forms the run wrote before.
    double total_tax_gst = 0.0;
    double total_pst = 0.0;
    double total_expenses = 0.0;
    int counted = 0;
    for (const ExpenseRecord& r : rows) {
        ++counted;
        line(record_row(r, numbers == RowNumber::Record ? r.number : counted, number_width,
                        point));
        total_expenses += r.total;
        total_tax_gst += r.tax_gst;
        total_pst += r.pst;
    }
    const double personal_expenses = static_cast<double>(claim.personal_expenses);
    const double total_claimed = total_expenses - personal_expenses;

    line(rule);
    total_line(Wording::FormTotalTaxGst, total_tax_gst);
    if (layout.pst_total) total_line(Wording::FormTotalPst, total_pst);
    total_line(Wording::FormTotalExpenses, total_expenses);
    total_line(Wording::FormPersonal, personal_expenses);
    total_line(Wording::FormTotalClaimed, total_claimed);
    for (int i = 0; i < 4; ++i) line("");
    line(SIGNATURE_LINE);
    append_report_text(out, words(Wording::FormSignature, language), charset);
    return out;
}
}  // namespace

std::string write_claim_form(const ExpenseSheet& sheet, const ClaimDetails& claim,
                             const Charset& charset, const ClaimFormLayout& layout) {
    return claim_form(sheet.records, RowNumber::Record, claim, charset, layout);
}

std::string write_trip_claim_form(std::span<const ExpenseRecord> rows, const ClaimDetails& claim,
                                  const Charset& charset, const ClaimFormLayout& layout) {
    return claim_form(rows, RowNumber::Counted, claim, charset, layout);
}
