// The tax splits as pure functions: the first version's results bit for bit under the
// default rules, today's provincial rules to the cent, the rates and amounts they refuse,
// and the rounding to the cent a receipt shows.
#include "calc/formulas/tax_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "tests/calc/calc_fixture.h"

namespace calc_test {
namespace {

using Split = std::optional<TaxParts> (*)(double taxed, float rate, const TaxRules& rules);

const TaxRules FIRST_VERSION;  // the defaults
const TaxRules TODAY{5, PstBase::Price, true};
const TaxRules GST_5{5, PstBase::PriceAndGst, false};
const TaxRules ROUNDED{7, PstBase::PriceAndGst, true};

struct SplitCase {
    const char* name;
    Split split;
    double taxed;  // total less other
    float rate;
    TaxRules rules;
    const char* tax_gst;
    const char* pst;
};

TEST(TaxSplit, PartsToTheCent) {
    const SplitCase cases[] = {
        {"one tax", split_one_tax, 114.00, 14, FIRST_VERSION, "14.00", "0.00"},
        {"one tax, other part taken off", split_one_tax, 120.00 - 6.00, 14, FIRST_VERSION, "14.00",
         "0.00"},
        {"PST on the GST-included price", split_gst_and_pst, 115.56, 8, FIRST_VERSION, "7.00",
         "8.56"},
        {"GST only", split_gst_only, 53.50, 0, FIRST_VERSION, "3.50", "0.00"},
        {"GST only at 5", split_gst_only, 105.00, 0, GST_5, "5.00", "0.00"},
        {"PST on the GST-included price, GST at 5", split_gst_and_pst, 113.40, 8, GST_5, "5.00",
         "8.40"},
        // Rounded, the GST comes from the PST as stored: 0.08 from the unrounded one.
        {"GST from the rounded PST", split_gst_and_pst, 1.40, 8, ROUNDED, "0.09", "0.10"},
        {"other above total", split_one_tax, 10.00 - 124.00, 14, FIRST_VERSION, "-14.00", "0.00"},
        {"negative rate", split_one_tax, 93.00, -7, FIRST_VERSION, "-7.00", "0.00"},
        {"negative amount, PST on the price", split_gst_and_pst, -112.00, 7, TODAY, "-5.00",
         "-7.00"},
        // Each province of 2026 with GST at 5, the provincial tax on the price, cents rounded.
        {"British Columbia, hotel", split_gst_and_pst, 512.96, 7, TODAY, "22.90", "32.06"},
        {"British Columbia, car rental", split_gst_and_pst, 156.80, 7, TODAY, "7.00", "9.80"},
        {"Quebec, hotel", split_gst_and_pst, 281.69, 9.975f, TODAY, "12.25", "24.44"},
        {"Saskatchewan", split_gst_and_pst, 88.80, 6, TODAY, "4.00", "4.80"},
        {"Manitoba", split_gst_and_pst, 168.00, 7, TODAY, "7.50", "10.50"},
        {"Alberta", split_gst_only, 262.50, 0, TODAY, "12.50", "0.00"},
        {"Ontario, HST", split_one_tax, 56.50, 13, TODAY, "6.50", "0.00"},
        {"Nova Scotia, HST", split_one_tax, 114.00, 14, TODAY, "14.00", "0.00"},
        {"Ontario, a coffee", split_one_tax, 4.50, 13, TODAY, "0.52", "0.00"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TaxParts> parts = c.split(c.taxed, c.rate, c.rules);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(cents(parts->tax_gst), c.tax_gst);
        EXPECT_EQ(cents(parts->pst), c.pst);
        // Rounded parts are the cent itself, not a value that only shows as one.
        if (c.rules.round_taxes) {
            EXPECT_EQ(parts->tax_gst, std::stod(c.tax_gst));
            EXPECT_EQ(parts->pst, std::stod(c.pst));
        }
    }
}

// Under the default rules each part is the first version's formula, evaluated in its order
// with its constants 107 and 7, to the last bit.
TEST(TaxSplit, DefaultRulesGiveTheFirstVersionsBits) {
    const double amounts[] = {115.56, 10.00, 0.01, -37.25, 268.45 - 12.00, 1e15 / 3};
    const float rates[] = {8, 0.5f, 13, -7, 9.975f, -99.99f};
    for (double taxed : amounts) {
        for (float typed : rates) {
            SCOPED_TRACE(std::to_string(taxed) + " at " + std::to_string(typed));
            const double r = typed;
            std::optional<TaxParts> one = split_one_tax(taxed, typed, FIRST_VERSION);
            std::optional<TaxParts> both = split_gst_and_pst(taxed, typed, FIRST_VERSION);
            std::optional<TaxParts> gst = split_gst_only(taxed, typed, FIRST_VERSION);
            ASSERT_TRUE(one && both && gst);
            EXPECT_EQ(one->tax_gst, taxed / (r + 100) * r);
            const double pst = taxed / (r + 100) * r;
            EXPECT_EQ(both->pst, pst);
            EXPECT_EQ(both->tax_gst, (taxed - pst) / 107 * 7);
            EXPECT_EQ(gst->tax_gst, taxed / 107 * 7);
            EXPECT_EQ(one->pst, 0);
            EXPECT_EQ(gst->pst, 0);
        }
    }
    // C of 10.00 holds the GST unrounded.
    EXPECT_EQ(split_gst_only(10.00, 0, FIRST_VERSION)->tax_gst, 10.00 / 107 * 7);
    EXPECT_NEAR(split_gst_only(10.00, 0, FIRST_VERSION)->tax_gst, 0.654205607, 1e-9);
}

TEST(TaxSplit, RateOfMinusHundredIsRefusedItsNeighboursAreNot) {
    const float below = std::nextafter(-100.0f, -200.0f);
    const float above = std::nextafter(-100.0f, 0.0f);
    for (const TaxRules& rules : {FIRST_VERSION, TODAY, ROUNDED}) {
        for (double taxed : {114.00, 0.0, -3.0}) {
            SCOPED_TRACE(std::to_string(taxed) + (rules.round_taxes ? " rounded" : ""));
            EXPECT_FALSE(split_one_tax(taxed, -100, rules));
            EXPECT_FALSE(split_gst_and_pst(taxed, -100, rules));
            // GST only takes no rate, so none is refused.
            EXPECT_TRUE(split_gst_only(taxed, -100, rules));
            for (float rate : {below, above}) {
                std::optional<TaxParts> one = split_one_tax(taxed, rate, rules);
                std::optional<TaxParts> both = split_gst_and_pst(taxed, rate, rules);
                ASSERT_TRUE(one && both);
                EXPECT_TRUE(std::isfinite(one->tax_gst) && std::isfinite(both->tax_gst) &&
                            std::isfinite(both->pst));
            }
        }
    }
    // Just above -100 the one tax is a huge negative part: accepted, as any rate is.
    EXPECT_LT(split_one_tax(1.00, above, FIRST_VERSION)->tax_gst, -1e6);
}

TEST(TaxSplit, PartsThatWouldNotBeFiniteAreRefused) {
    const double overflowed = 1.5e308 - -1.5e308;  // total less other beyond any double
    const double huge = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const TaxRules& rules : {FIRST_VERSION, TODAY}) {
        EXPECT_FALSE(split_gst_only(overflowed, 0, rules));
        EXPECT_FALSE(split_one_tax(overflowed, 14, rules));
        EXPECT_FALSE(split_gst_and_pst(nan, 8, rules));
        // A finite amount whose part overflows: near -100 the divisor is tiny.
        EXPECT_FALSE(split_one_tax(huge, std::nextafter(-100.0f, 0.0f), rules));
    }
    // With the PST on the price the divisor is 100 + GST + rate: zero at -105 for GST 5.
    EXPECT_FALSE(split_gst_and_pst(50.00, -105, TODAY));
    EXPECT_FALSE(split_gst_and_pst(0.0, -105, TODAY));
}

TEST(TaxSplit, ZeroAmountGivesZeroPartsUnderEveryChoice) {
    for (const TaxRules& rules : {FIRST_VERSION, TODAY}) {
        for (float rate : {0.0f, 8.0f, -7.0f, 250.0f}) {
            for (Split split : {split_one_tax, split_gst_and_pst, split_gst_only}) {
                std::optional<TaxParts> parts = split(0.0, rate, rules);
                ASSERT_TRUE(parts);
                EXPECT_EQ(parts->tax_gst, 0) << rate;
                EXPECT_EQ(parts->pst, 0) << rate;
            }
        }
    }
}

// A negative rate on nothing to tax (total and other both 0, or equal, or a total typed
// -0) makes a zero part negative in the formulas; it is stored as +0, so it shows 0.00.
TEST(TaxSplit, NoPartIsNegativeZero) {
    for (const TaxRules& rules : {FIRST_VERSION, TODAY, GST_5, ROUNDED}) {
        for (double taxed : {0.0, -0.0, 12.34 - 12.34}) {
            for (float rate : {-7.0f, -99.99f, -250.0f, 8.0f, 0.0f}) {
                for (Split split : {split_one_tax, split_gst_and_pst, split_gst_only}) {
                    SCOPED_TRACE(std::to_string(taxed) + " at " + std::to_string(rate));
                    std::optional<TaxParts> parts = split(taxed, rate, rules);
                    ASSERT_TRUE(parts);
                    EXPECT_FALSE(std::signbit(parts->tax_gst));
                    EXPECT_FALSE(std::signbit(parts->pst));
                    char shown[16];
                    std::snprintf(shown, sizeof shown, "%.2f/%.2f", parts->tax_gst, parts->pst);
                    EXPECT_STREQ(shown, "0.00/0.00");
                }
            }
        }
    }
}

TEST(RoundToCent, HalfAwayFromZeroOnTheDecimalShown) {
    const struct {
        double amount;
        double cent;
    } cases[] = {
        {0.125, 0.13},
        {-0.125, -0.13},
        {1.005, 1.01},  // its double lies just below 1.005
        {2.675, 2.68},  // the same
        {0.5176991150442478, 0.52},
        {0.0049, 0},
        {0.005, 0.01},
        {0.0005, 0},
        {9.995, 10.00},
        {1234567.125, 1234567.13},
        {22.899999999999999, 22.90},
        {-14.004999999999999, -14.01},  // shows as -14.005
        {0.124999999999, 0.12},
        {1e17, 1e17},  // no digit below the cent is held
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_to_cent(c.amount), c.cent) << c.amount;
    }
    // A part that rounds to nothing is a plain zero, shown as 0.00 and not -0.00.
    EXPECT_FALSE(std::signbit(round_to_cent(-0.004)));
    EXPECT_FALSE(std::signbit(round_to_cent(-0.0)));
    EXPECT_TRUE(std::isinf(round_to_cent(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(round_to_cent(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace calc_test
