// The tax splits: each formula evaluated as written (the difference, then the division,
// then the multiplication), in double precision with the single-precision rate widened.
// With the default rules every result is the one the first version stored, bit for bit,
// but that a zero part is never -0.
#include "calc/formulas/tax_split.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "calc/formulas/plain_zero.h"

namespace {

// The tax held in a tax-included amount at `rate` percent.
double tax_included(double amount, double rate) {
    return amount / (rate + 100) * rate;
}

double stored(double part, const TaxRules& rules) {
    return rules.round_taxes ? round_to_cent(part) : part;
}

// Rounding keeps what is not finite as it is, so one look at the end sees it.
std::optional<TaxParts> finite_only(TaxParts parts) {
    if (!std::isfinite(parts.tax_gst) || !std::isfinite(parts.pst)) return std::nullopt;
    return TaxParts{plain_zero(parts.tax_gst), plain_zero(parts.pst)};
}

}  // namespace

std::optional<TaxParts> split_one_tax(double taxed, float rate, const TaxRules& rules) {
    if (rate == -100.0f) return std::nullopt;
    return finite_only({stored(tax_included(taxed, rate), rules), 0});
}

std::optional<TaxParts> split_gst_and_pst(double taxed, float rate, const TaxRules& rules) {
    if (rate == -100.0f) return std::nullopt;
    const double g = rules.gst_rate;
    TaxParts parts;
    if (rules.pst_base == PstBase::PriceAndGst) {
        // The PST is charged on the GST-included price: it comes out first, and the GST is
        // taken from what is left, from the PST as it is stored.
        parts.pst = stored(tax_included(taxed, rate), rules);
        parts.tax_gst = stored((taxed - parts.pst) / (100 + g) * g, rules);
    } else {
        const double price = taxed / (100 + g + rate) * 100;
        parts.tax_gst = stored(price * g / 100, rules);
        parts.pst = stored(price * rate / 100, rules);
    }
    return finite_only(parts);
}

std::optional<TaxParts> split_gst_only(double taxed, float, const TaxRules& rules) {
    const double g = rules.gst_rate;
    return finite_only({stored(taxed / (100 + g) * g, rules), 0});
}

double round_to_cent(double amount) {
    if (!std::isfinite(amount)) return amount;
    // Fifteen significant digits, d.dddddddddddddde±x: what a double holds faithfully.
    constexpr int DIGITS = 15;
    char text[40];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, std::fabs(amount),
                                                       std::chars_format::scientific, DIGITS - 1);
    const char* exponent_mark = text;
    while (exponent_mark < written.ptr && *exponent_mark != 'e') ++exponent_mark;
    int exponent = 0;
    const char* exponent_digits = exponent_mark + 1;
    if (exponent_digits < written.ptr && *exponent_digits == '+') ++exponent_digits;
    std::from_chars(exponent_digits, written.ptr, exponent);
    // The digits worth a cent or more: the first is worth 10^exponent.
    const int kept = exponent + 3;
    if (kept >= DIGITS) return amount;  // no digit below the cent is shown
    if (kept < 0) return 0;             // below a tenth of a cent
    int64_t cents = 0;
    int next = 0;
    for (int i = 0, taken = 0; taken <= kept; ++i) {
        if (text[i] == '.') continue;
        const int digit = text[i] - '0';
        if (taken < kept) {
            cents = cents * 10 + digit;
        } else {
            next = digit;
        }
        ++taken;
    }
    if (next >= 5) ++cents;
    if (cents == 0) return 0;
    // cents is below 10^15, so exact; the division gives the double nearest to it / 100.
    const double rounded = static_cast<double>(cents) / 100;
    return amount < 0 ? -rounded : rounded;
}
