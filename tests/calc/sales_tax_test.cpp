// The F1 command: its menu of raw codes, the rate prompts, the three ways of splitting the
// tax out of total less other, the rate kept for the run, and the rates it refuses.
#include "calc/sales_tax.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/calc/calc_fixture.h"

namespace calc_test {
namespace {

struct TaxCase {
    const char* keys;  // the menu choice and any answer, typed byte for byte
    double total;
    double other;
    const char* tax_gst;
    const char* pst;
};

TEST(SalesTax, SplitsTheTaxOutOfTotalLessOther) {
    const TaxCase cases[] = {
        {"A14\r", 114.00, 0.00, "14.00", "0.00"},  // price 100 and 14 percent
        {"A14\r", 120.00, 6.00, "14.00", "0.00"},  // the other part carries no tax
        {"B8\r", 115.56, 0.00, "7.00", "8.56"},    // 8 percent PST with its GST
        {"C", 53.50, 0.00, "3.50", "0.00"},        // price 50 and its GST
        {"C", 10.00, 0.00, "0.65", "0.00"},        // held unrounded
        {"a14\r", 114.00, 0.00, "14.00", "0.00"},  // lower case chooses as well
        {"b8\r", 115.56, 0.00, "7.00", "8.56"},
        {"B8\r", 40.00, 40.00, "0.00", "0.00"},      // nothing left to tax
        {"A14\r", 10.00, 124.00, "-14.00", "0.00"},  // other above total: not refused
        {"A-7\r", 93.00, 0.00, "-7.00", "0.00"},     // nor a negative rate
    };
    for (const TaxCase& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " on " + cents(c.total));
        Calc calc;
        calc.record().total = c.total;
        calc.record().other = c.other;
        calc.record().tax_gst = 1.25;  // earlier parts are replaced, pst included
        calc.record().pst = 2.50;
        calc.text(c.keys).run(sales_tax_command);
        EXPECT_EQ(cents(calc.record().tax_gst), c.tax_gst);
        EXPECT_EQ(cents(calc.record().pst), c.pst);
        EXPECT_EQ(calc.record().total, c.total);
        EXPECT_EQ(calc.record().other, c.other);
        EXPECT_EQ(calc.bells(), 0);
        EXPECT_EQ(calc.terminal().codes_left(), 0u);
    }
}

// Today's rules (GST 5, the provincial tax on the price, each part rounded to the cent)
// through the keys: every province's receipt comes out as it was printed.
TEST(SalesTax, TodaysRulesGiveEachProvincesReceipt) {
    const TaxCase cases[] = {
        {"B7\r", 512.96, 0, "22.90", "32.06"},      // British Columbia, hotel
        {"B7\r", 156.80, 0, "7.00", "9.80"},        // British Columbia, car rental
        {"B9.975\r", 281.69, 0, "12.25", "24.44"},  // Quebec, hotel
        {"B6\r", 88.80, 0, "4.00", "4.80"},         // Saskatchewan
        {"B7\r", 168.00, 0, "7.50", "10.50"},       // Manitoba
        {"C", 262.50, 0, "12.50", "0.00"},          // Alberta
        {"A13\r", 56.50, 0, "6.50", "0.00"},        // Ontario, HST
        {"A14\r", 114.00, 0, "14.00", "0.00"},      // Nova Scotia, HST
        {"A13\r", 4.50, 0, "0.52", "0.00"},         // Ontario, a coffee: 0.52, not 0.5177
        {"B7\r", 522.96, 10.00, "22.90", "32.06"},  // the other part carries no tax
    };
    for (const TaxCase& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " on " + cents(c.total));
        Calc calc;
        calc.rules({5, PstBase::Price, true});
        calc.record().total = c.total;
        calc.record().other = c.other;
        calc.text(c.keys).run(sales_tax_command);
        // Stored as the cent itself, as the receipt shows it.
        EXPECT_EQ(calc.record().tax_gst, std::stod(c.tax_gst));
        EXPECT_EQ(calc.record().pst, std::stod(c.pst));
        EXPECT_EQ(calc.bells(), 0);
        // The menu and the prompts are the same under every rule.
        const std::string row7 = c.keys[0] == 'A'   ? "Enter sales tax rate: "
                                 : c.keys[0] == 'B' ? "Enter PST rate: "
                                                    : "    A=One tax  B=GST+PST  C=GST only    ";
        EXPECT_EQ(calc.row(7, 1, static_cast<int>(row7.size())), row7);
    }
}

// A rate the rules refuse rings and leaves the record alone under today's rules as well.
TEST(SalesTax, TodaysRulesRefuseWhatTheFirstVersionsRefuse) {
    const char* cases[] = {"A-100\r", "B-100\r", "B-105\r"};
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        Calc calc;
        calc.rules({5, PstBase::Price, true});
        calc.record().total = 50.00;
        calc.record().tax_gst = 1.5;
        calc.record().pst = 2.5;
        calc.text(keys).run(sales_tax_command);
        EXPECT_EQ(calc.bells(), 1);
        EXPECT_EQ(calc.record().tax_gst, 1.5);
        EXPECT_EQ(calc.record().pst, 2.5);
    }
}

// A resize while the rate is half typed keeps what was typed: the answer, the prompt's row
// and the cursor come out as without it, and the screen was sent again once.
TEST(SalesTax, AResizeWhileTheRateIsHalfTypedKeepsIt) {
    struct Seen {
        std::string row7, tax;
        Position cursor;
        long repaints;
    };
    auto run = [](bool resize) {
        Calc calc;
        calc.record().total = 114.00;
        calc.text("A1");
        if (resize) calc.terminal().resize({30, 100});
        calc.text("4\r").run(sales_tax_command);
        return Seen{calc.row(7), cents(calc.record().tax_gst), calc.cursor(),
                    calc.terminal().repaints()};
    };
    Seen plain = run(false), resized = run(true);
    EXPECT_EQ(resized.tax, "14.00");
    EXPECT_EQ(resized.tax, plain.tax);
    EXPECT_EQ(resized.row7, plain.row7);
    EXPECT_EQ(resized.cursor, plain.cursor);
    EXPECT_EQ(plain.repaints, 0);
    EXPECT_EQ(resized.repaints, 1);
}

TEST(SalesTax, ResultsAreStoredUnrounded) {
    Calc calc;
    calc.record().total = 10.00;
    calc.text("C").run(sales_tax_command);
    EXPECT_NE(calc.record().tax_gst, 0.65);
    EXPECT_NEAR(calc.record().tax_gst, 0.654205607, 1e-9);
}

TEST(SalesTax, MenuOnTheStatusRowsWaitsForAChoice) {
    Calc calc;
    calc.record().tax_gst = 4;
    calc.run(sales_tax_command);  // input ends while the menu waits
    EXPECT_EQ(calc.row(7), "    A=One tax  B=GST+PST  C=GST only    ");
    EXPECT_EQ(calc.row(8), std::string(40, ' '));
    EXPECT_EQ(calc.cursor(), (Position{8, 1}));
    EXPECT_EQ(calc.record().tax_gst, 4);
    EXPECT_EQ(calc.bells(), 0);
}

struct MenuCase {
    const char* name;
    std::initializer_list<KeyCode> keys;  // what is pressed before the choice is made
    const char* then;
    long bells;
    const char* tax_gst;  // on a total of 114.00
    const char* pst;
};

TEST(SalesTax, EachRawCodeIsJudgedByItself) {
    const MenuCase cases[] = {
        // F7's scan code is 65, an A: one bell for its leading 0, then the rate prompt.
        {"F7", {KEY_F7}, "14\r", 1, "14.00", "0.00"},
        // F9's scan code is 67, a C.
        {"F9", {KEY_F9}, "", 1, "7.46", "0.00"},
        // F1's scan code 59 is ';': two bells and the menu keeps waiting.
        {"F1", {KEY_F1}, "C", 2, "7.46", "0.00"},
        {"D Enter Esc digit", {'D', KEY_ENTER, KEY_ESC, '5'}, "b14\r", 4, "6.54", "14.00"},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        Calc calc;
        calc.record().total = 114.00;
        calc.keys(c.keys).text(c.then).run(sales_tax_command);
        EXPECT_EQ(calc.bells(), c.bells);
        EXPECT_EQ(cents(calc.record().tax_gst), c.tax_gst);
        EXPECT_EQ(cents(calc.record().pst), c.pst);
        EXPECT_EQ(calc.terminal().codes_left(), 0u);
    }
}

TEST(SalesTax, RatePromptsAndWhereTheAnswerIsTyped) {
    const struct {
        const char* choice;
        const char* row;
    } cases[] = {
        {"A", "Enter sales tax rate: 8                 "},
        {"B", "Enter PST rate: 8                       "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        Calc calc;
        calc.text(c.choice).text("8").run(sales_tax_command);  // no Enter: input ends
        EXPECT_EQ(calc.row(7), c.row);
        // Only the menu's first row is covered; its second row stays blank.
        EXPECT_EQ(calc.row(8), std::string(40, ' '));
    }
}

TEST(SalesTax, EndsOnTheDateFieldOfTheSameRecord) {
    Calc calc;
    calc.session().state.current_record = 3;
    calc.session().state.active_field = FIELD_PST;
    calc.session().state.decimals_count = 2;
    calc.record(3).total = 53.50;
    calc.text("C").run(sales_tax_command);
    EXPECT_EQ(cents(calc.record(3).tax_gst), "3.50");
    EXPECT_EQ(calc.record(0).tax_gst, 0);
    EXPECT_EQ(calc.session().state.current_record, 3);
    EXPECT_EQ(calc.session().state.active_field, FIELD_DATE);
    EXPECT_EQ(calc.session().state.decimals_count, 2);
    EXPECT_EQ(calc.text_position(), (Position{2, 31}));
    EXPECT_EQ(calc.cursor(), (Position{2, 31}));
}

TEST(SalesTax, GstOnlyLeavesTheRateForALaterAnswerThatIsNoNumber) {
    Calc calc;
    calc.record().total = 114.00;
    calc.text("A14\r").run(sales_tax_command);
    calc.text("C").run(sales_tax_command);
    EXPECT_EQ(calc.values().tax_rate, 14.0f);
    EXPECT_EQ(cents(calc.record().tax_gst), "7.46");

    calc.record().total = 228.00;
    calc.text("Aabc\r").run(sales_tax_command);
    EXPECT_EQ(cents(calc.record().tax_gst), "28.00");
    EXPECT_EQ(calc.values().tax_rate, 14.0f);
}

TEST(SalesTax, AnswerThatIsNoNumberUsesTheRateLastTyped) {
    const struct {
        const char* earlier;  // a command run before, or none
        const char* keys;
        double total;
        const char* tax_gst;
        const char* pst;
    } cases[] = {
        // One rate serves both prompts: 14 typed at A is the PST rate of a later B.
        // 121.98 is 100, 14 percent PST with its GST, and 7 GST.
        {"A14\r", "Bnone\r", 121.98, "7.00", "14.98"},
        // No rate typed in this run: 0, so the GST is taken from the whole amount.
        {"", "B?\r", 107.00, "7.00", "0.00"},
        {"", "A\t-\r", 107.00, "0.00", "0.00"},
        // Beyond single precision is no number either.
        {"A14\r", "A1e39\r", 114.00, "14.00", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Calc calc;
        if (*c.earlier) calc.text(c.earlier).run(sales_tax_command);
        calc.record().total = c.total;
        calc.text(c.keys).run(sales_tax_command);
        EXPECT_EQ(cents(calc.record().tax_gst), c.tax_gst);
        EXPECT_EQ(cents(calc.record().pst), c.pst);
        EXPECT_EQ(calc.terminal().codes_left(), 0u);
    }
}

TEST(SalesTax, RateThatZeroesTheDivisorRingsAndChangesNothing) {
    const char* cases[] = {"A-100\r", "B-100\r", "A-99.9999999\r", "B-1e2\r"};
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        for (double total : {114.00, 0.0}) {
            Calc calc;
            calc.record().total = total;
            calc.record().tax_gst = 1.5;
            calc.record().pst = 2.5;
            calc.session().state.active_field = FIELD_OTHER;
            calc.text(keys).run(sales_tax_command);
            EXPECT_EQ(calc.bells(), 1);
            EXPECT_EQ(calc.record().tax_gst, 1.5);
            EXPECT_EQ(calc.record().pst, 2.5);
            EXPECT_EQ(calc.values().tax_rate, -100.0f);
            EXPECT_EQ(calc.session().state.active_field, FIELD_DATE);
            EXPECT_EQ(calc.cursor(), (Position{2, 31}));
        }
    }
}

TEST(SalesTax, RateJustAboveMinusHundredIsStillAccepted) {
    Calc calc;
    calc.record().total = 1.00;
    calc.text("A-99.99\r").run(sales_tax_command);
    EXPECT_EQ(calc.bells(), 0);
    EXPECT_TRUE(std::isfinite(calc.record().tax_gst));
    EXPECT_LT(calc.record().tax_gst, -9000);
}

TEST(SalesTax, ResultThatIsNotFiniteRingsAndChangesNothing) {
    Calc calc;
    calc.record().total = 1.5e308;
    calc.record().other = -1.5e308;  // the difference overflows
    calc.record().tax_gst = 1;
    calc.record().pst = 2;
    calc.text("C").run(sales_tax_command);
    EXPECT_EQ(calc.bells(), 1);
    EXPECT_EQ(calc.record().tax_gst, 1);
    EXPECT_EQ(calc.record().pst, 2);
}

TEST(SalesTax, InputEndingAtTheRatePromptChangesNothing) {
    Calc calc;
    calc.record().total = 114.00;
    calc.record().tax_gst = 3;
    calc.record().pst = 4;
    calc.session().state.active_field = FIELD_TOTAL;
    calc.text("A").run(sales_tax_command);
    EXPECT_TRUE(calc.console().input_ended());
    EXPECT_EQ(calc.record().tax_gst, 3);
    EXPECT_EQ(calc.record().pst, 4);
    EXPECT_EQ(calc.bells(), 0);
}

}  // namespace
}  // namespace calc_test
