// The number grammar: what it takes, what it refuses, and range limits per precision.
#include "text/number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace {

// One text and the scan expected of it. The length counts the bytes taken from the front, so it is
// shorter than the text when something follows the number; value and length mean nothing when
// found is false.
struct Case {
    const char* text;
    bool found;
    double value;
    std::size_t length;
};

void expect_scan(const Case& c, NumberPrecision precision, char separator = '.') {
    // All rows fail at the same lines of this helper, so the trace is what tells which text went
    // wrong.
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    NumberScan scan = scan_number(c.text, precision, separator);
    EXPECT_EQ(scan.found, c.found);
    if (!c.found) return;
    // Compared exactly, with no tolerance: the scan has to give the very double the compiler makes
    // of the literal.
    EXPECT_EQ(scan.value, c.value);
    EXPECT_EQ(scan.length, c.length);
}

}  // namespace

TEST(NumberGrammar, TableOfTexts) {
    // The scan takes the longest number at the front and leaves the rest: "0x10" is 0 with length
    // 1, since hex is not read, and "12e+" is 12 with length 2. D serves as an exponent letter
    // like E.
    const Case cases[] = {
        {"12.5", true, 12.5, 4},
        {"-3", true, -3, 2},
        {".5", true, 0.5, 2},
        {"5.", true, 5, 2},
        {"1e3", true, 1000, 3},
        {"1d2", true, 100, 3},
        {"2E+2", true, 200, 4},
        {"1D-1", true, 0.1, 4},
        {"+.5e-2", true, 0.005, 6},
        {"12ab", true, 12, 2},
        {"0x10", true, 0, 1},
        {"1e", true, 1, 1},  // an exponent letter without digits is not part of the number
        {"12e+", true, 12, 2},
        {"7.25 rest", true, 7.25, 4},
        {"abc", false, 0, 0},
        {"nan", false, 0, 0},
        {"inf", false, 0, 0},
        {"-inf", false, 0, 0},
        {"-", false, 0, 0},
        {".", false, 0, 0},
        {"+.e5", false, 0, 0},
        {" 5", false, 0, 0},  // callers skip white space
        {"", false, 0, 0},
    };
    for (const Case& c : cases) expect_scan(c, NumberPrecision::Double);
}

TEST(NumberGrammar, CommaSeparatorIsReadAsThePoint) {
    const Case cases[] = {
        {"12,50", true, 12.5, 5},
        {"12.50", true, 12.5, 5},  // the point still is one
        {",5", true, 0.5, 2},
        {"-3,25e1", true, -32.5, 7},
        {"1,2,3", true, 1.2, 3},  // a second separator ends the number, as a second point
        {"1,2.3", true, 1.2, 3},
        {"12, rest", true, 12, 3},
        {",", false, 0, 0},
        {"-,e5", false, 0, 0},
    };
    for (const Case& c : cases) expect_scan(c, NumberPrecision::Double, ',');
    // Without it, a comma is no part of a number.
    expect_scan({"12,50", true, 12, 2}, NumberPrecision::Double);
    // White space on both sides is allowed here, though scan_number refuses a leading space.
    EXPECT_EQ(whole_number(" 12,50 ", NumberPrecision::Single, ','), 12.5);
    // The scan stops after "12", and the ",50" left over makes the whole text no number.
    EXPECT_EQ(whole_number("12,50", NumberPrecision::Single), std::nullopt);
    EXPECT_EQ(whole_number("1,2,3", NumberPrecision::Single, ','), std::nullopt);
}

TEST(NumberGrammar, RangeDependsOnPrecision) {
    // Beyond the type's range is no number, so no infinity enters the sheet.
    EXPECT_FALSE(scan_number("1e39", NumberPrecision::Single).found);
    EXPECT_FALSE(scan_number("-1e39", NumberPrecision::Single).found);
    // The same text is refused or taken by precision alone: float ends near 3.4e38, double near
    // 1.8e308.
    NumberScan wide = scan_number("1e39", NumberPrecision::Double);
    EXPECT_TRUE(wide.found);
    EXPECT_EQ(wide.value, 1e39);
    EXPECT_FALSE(scan_number("1e309", NumberPrecision::Double).found);
    // The exponent itself overflows any built-in integer; it must still count as too large and not
    // wrap to a small one.
    EXPECT_FALSE(scan_number("1e99999999999999999999", NumberPrecision::Double).found);

    // Too small is still a number: zero, or a subnormal.
    const Case tiny[] = {
        {"1e-50", true, 0.0, 5},
        {"0.0000e-99999", true, 0.0, 13},
        {"0e99999", true, 0.0, 7},
    };
    // Zero digits with a huge exponent are zero, not out of range, so the exponent alone cannot
    // decide a refusal.
    for (const Case& c : tiny) expect_scan(c, NumberPrecision::Single);
    // Below the smallest normal float, about 1.2e-38, but still held as a subnormal with fewer
    // digits.
    NumberScan subnormal = scan_number("1e-40", NumberPrecision::Single);
    EXPECT_TRUE(subnormal.found);
    EXPECT_EQ(subnormal.value, static_cast<double>(1e-40f));
}

TEST(NumberGrammar, SingleIsRoundedToFloat) {
    NumberScan scan = scan_number("0.1", NumberPrecision::Single);
    // The value is a double even for Single, so the expected one is the float widened, which
    // differs from the double 0.1.
    EXPECT_EQ(scan.value, static_cast<double>(0.1f));
    EXPECT_NE(scan.value, 0.1);
    EXPECT_EQ(scan_number("0.1", NumberPrecision::Double).value, 0.1);
    // This text is slightly above FLT_MAX but rounds to it, so the range is judged after rounding.
    EXPECT_EQ(scan_number("3.4028235e38", NumberPrecision::Single).value,
              static_cast<double>(FLT_MAX));
}

TEST(NumberGrammar, LongDigitStringsAreReadWhole) {
    std::string digits = "1" + std::string(5000, '0');  // 1e5000: out of range
    EXPECT_FALSE(scan_number(digits, NumberPrecision::Double).found);

    // The 1 is the 5001st decimal, so the value is 10^-5001 times 10^5003, or 100. The digits
    // alone would underflow to zero; they have to be weighed together with the exponent.
    std::string fraction = "0." + std::string(5000, '0') + "1e5003";  // 100
    NumberScan scan = scan_number(fraction, NumberPrecision::Double);
    EXPECT_TRUE(scan.found);
    EXPECT_EQ(scan.value, 100.0);
    EXPECT_EQ(scan.length, fraction.size());

    // The far 5 is too small to change the float, yet it belongs to the number: the length covers
    // everything but the x.
    std::string padded = "12." + std::string(3000, '0') + "5x";
    scan = scan_number(padded, NumberPrecision::Single);
    EXPECT_EQ(scan.value, 12.0);
    EXPECT_EQ(scan.length, padded.size() - 1);
}

TEST(NumberGrammar, WholeNumberTakesNothingBesideTheNumber) {
    // Leftover letters, an unasked comma, blank text and a value beyond float all give the same
    // nullopt; the caller cannot tell them apart.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.5", 12.5},          {" \t-3 ", -3.0},
        {"7e1", 70.0},           {"12.5abc", std::nullopt},
        {"18,50", std::nullopt}, {"", std::nullopt},
        {"  ", std::nullopt},    {"1e39", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(whole_number(text, NumberPrecision::Single), expected) << '"' << text << '"';
    }
}
