// The tax parts of a tax-included amount under the rules in force: one sales tax, GST and
// PST, or GST only. Pure functions of the amount, the rate typed and the rules, so F1 and
// the demo sheet work out the same cents.
#pragma once

#include <optional>

// What the provincial tax is charged on.
enum class PstBase {
    PriceAndGst,  // the price with its GST: the rules of the program's first version
    Price,        // the price alone, as every provincial tax beside the GST is today
};

// The tax rules a run uses. The defaults are the first version's: GST at 7 percent, the
// PST on the GST-included price, nothing rounded.
struct TaxRules {
    double gst_rate = 7;  // percent
    PstBase pst_base = PstBase::PriceAndGst;
    bool round_taxes = false;  // store each part as the cent a receipt shows
};

struct TaxParts {
    double tax_gst = 0;
    double pst = 0;
};

// Each takes the tax-included amount (total less other) and the rate typed (percent, single
// precision as it was read). No parts (a refusal) for a rate of -100, which would divide by
// zero, and for parts that would not be finite: such a result is never stored. A part that
// comes out as zero is +0 under every rule, never -0.
// One sales tax at `rate`; the PST part is 0.
std::optional<TaxParts> split_one_tax(double taxed, float rate, const TaxRules& rules);
// A PST at `rate` and the GST.
std::optional<TaxParts> split_gst_and_pst(double taxed, float rate, const TaxRules& rules);
// The GST alone; `rate` is not used (the menu's choices share one shape).
std::optional<TaxParts> split_gst_only(double taxed, float rate, const TaxRules& rules);

// `amount` rounded to the cent, half away from zero, judged on the decimal value it shows
// to the fifteen digits a double holds (so 1.005 gives 1.01, though its double lies just
// below 1.005). A zero comes back as +0; what is not finite comes back as it is.
double round_to_cent(double amount);
