// The F3 command: the odometer start kept with the sheet, the mileage line made from the
// end reading and the cost, what one number prompt leaves pending for the next, and a
// description that never runs past its field.
#include "calc/mileage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "calc/formulas/mileage_line.h"
#include "sheet/sheet_file.h"
#include "tests/calc/calc_fixture.h"

namespace calc_test {
namespace {

// The length comes from field_text_length, which is given the field's size, so building the string
// needs no strlen here.
std::string description(const ExpenseRecord& record) {
    return std::string(record.description, field_text_length(record.description, DESCRIPTION_SIZE));
}

// A record whose parts the mileage line must replace.
void fill_parts(ExpenseRecord& record) {
    // Four different nonzero amounts: a part that the command fails to clear, or a total it fails
    // to replace, shows which one it was.
    record.total = 9.99;
    record.other = 1.11;
    record.tax_gst = 2.22;
    record.pst = 3.33;
}

// Each script follows the prompts in order: "b" for Calculate, the end reading, N to keep it, the
// cost, then the unit's letter. In the first case 250 - 100 = 150 miles at 0.25 gives 37.50. An
// end below the start is accepted and gives a negative distance and total, and letters work in
// either case.
TEST(Mileage, ExamplesWriteTheMileageLine) {
    const struct {
        float start;
        const char* answers;  // end reading, N, cost, unit
        const char* description;
        double total;
    } cases[] = {
        {100, "250\rN0.25\ra", "150.0 m @ $0.25/m", 37.50},
        {100, "250\rN0.25\rb", "150.0 km @ $0.25/km", 37.50},
        {250, "200\rN0.25\rA", "-50.0 m @ $0.25/m", -12.50},
        {0, "100\rn0\rB", "100.0 km @ $0.00/km", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        Calc calc;
        calc.sheet().odometer_start = c.start;
        // Records are indexed from 0, so record 2 carries the number 3 that is checked below.
        // Using one other than the first shows that the line goes into the current record.
        calc.session().state.current_record = 2;
        fill_parts(calc.record(2));
        // Nine bytes: the eight characters of the date and its zero byte.
        std::memcpy(calc.record(2).date, "12/03/94", 9);
        calc.text("b").text(c.answers).run(mileage_command);
        const ExpenseRecord& record = calc.record(2);
        EXPECT_EQ(description(record), c.description);
        EXPECT_DOUBLE_EQ(record.total, c.total);
        EXPECT_EQ(record.other, 0);
        EXPECT_EQ(record.tax_gst, 0);
        EXPECT_EQ(record.pst, 0);
        EXPECT_EQ(record.number, 3);
        EXPECT_STREQ(record.date, "12/03/94");
        EXPECT_EQ(calc.sheet().odometer_start, c.start);
        EXPECT_EQ(calc.bells(), 0);
        // No key may be left over; one that was would mean a prompt had been skipped.
        EXPECT_EQ(calc.terminal().codes_left(), 0u);
        EXPECT_EQ(calc.session().state.current_record, 2);
        // The command ends on the date field, whose cell is row 2, column 31, whichever field was
        // active before.
        EXPECT_EQ(calc.session().state.active_field, FIELD_DATE);
        EXPECT_EQ(calc.cursor(), (Position{2, 31}));
    }
}

// The float nearest 0.30 is about 0.300000012, so the total is about 30.0000012 and not exactly
// 30. The exact comparison would fail if the cost were kept as a double or the total rounded to
// cents; only the shown text is rounded.
TEST(Mileage, TotalIsWorkedOutFromTheSinglePrecisionCost) {
    Calc calc;
    calc.text("b100\rN0.30\rb").run(mileage_command);
    EXPECT_EQ(calc.record().total, 100 * double(0.30f));
    EXPECT_EQ(cents(calc.record().total), "30.00");
}

TEST(Mileage, PromptsOnTheStatusRows) {
    const struct {
        const char* keys;  // input ends after them
        const char* row7;
    } cases[] = {
        {"", "    a) Odometer start | b) Calculate    "},
        {"b", "Odometer end:                           "},
        {"b250\r", "Odometer end: 250.0 Change? (Y/N)       "},
        {"b250\rN", "Cost per m/km?: $                       "},
        {"b250\rN0.25\r", "Odometer unit?  a)miles  b)kilometers   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Calc calc;
        calc.record().total = 5;
        calc.text(c.keys).run(mileage_command);
        // The expected rows are padded to the full 40 columns, so the tail of a longer earlier
        // prompt left on the row would fail the comparison.
        EXPECT_EQ(calc.row(7), c.row7);
        // The end of the typed answer's echo aside, row 8 is blanked up to column 39.
        EXPECT_EQ(calc.row(8, 1, 39).find_first_not_of(' '), std::string::npos);
        EXPECT_EQ(calc.record().total, 5);  // input ended: no record changes
    }
}

// Covers the first menu and the unit menu. Six keys that are no choice must ring six times in all,
// and the valid choice after them must still work, so a wrong key neither leaves the menu nor
// stays behind as the answer to a later prompt.
TEST(Mileage, MenusRingOnceForEveryOtherKey) {
    const struct {
        const char* before;  // reaches the menu under test
        const char* after;   // the choice that ends it
    } menus[] = {
        {"", "b250\rN0.25\ra"},
        {"b250\rN0.25\r", "a"},
    };
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.before);
        Calc calc;
        calc.sheet().odometer_start = 100;
        calc.text(menu.before)
            .keys({KEY_ENTER, KEY_ESC, KEY_F3, 'c', KEY_TAB, KEY_F7})
            .text(menu.after);
        calc.run(mileage_command);
        EXPECT_EQ(calc.bells(), 6);
        EXPECT_EQ(description(calc.record()), "150.0 m @ $0.25/m");
    }
}

TEST(Mileage, OdometerStartOnANewSheetShowsZero) {
    Calc calc;
    // Starts away from the date field, so the check at the end proves that the command moves
    // there.
    calc.session().state.active_field = FIELD_TOTAL;
    fill_parts(calc.record());
    // Comparing the serialized bytes of this copy covers what the sheet saves in one check, the
    // filled amounts included.
    ExpenseSheet before = calc.sheet();
    calc.text("aN").run(mileage_command);
    EXPECT_EQ(calc.row(7), "Odometer start: 0.0 Change? (Y/N)       ");
    EXPECT_EQ(serialize_sheet(calc.sheet()), serialize_sheet(before));
    EXPECT_EQ(calc.session().state.active_field, FIELD_DATE);
    EXPECT_EQ(calc.cursor(), (Position{2, 31}));
}

TEST(Mileage, OdometerStartChangesAndIsSaved) {
    Calc calc;
    ExpenseSheet before = calc.sheet();
    // Y opens the entry, 120 is typed, and the question comes back showing the new reading until N
    // ends it.
    calc.text("AY120\rN").run(mileage_command);
    EXPECT_EQ(calc.sheet().odometer_start, 120.0f);
    EXPECT_EQ(calc.row(7), "Odometer start: 120.0 Change? (Y/N)     ");
    EXPECT_EQ(calc.bells(), 0);
    std::string stored = serialize_sheet(calc.sheet());
    // The odometer reading is the last text of the stored sheet, written with six decimals. On a
    // failure only that tail is printed.
    EXPECT_TRUE(stored.ends_with("120.000000")) << stored.substr(SHEET_ODOMETER_OFFSET);
    // Only the odometer text differs: no record changed.
    EXPECT_EQ(stored.substr(0, SHEET_ODOMETER_OFFSET),
              serialize_sheet(before).substr(0, SHEET_ODOMETER_OFFSET));
}

// A yes to a reading's question opens its entry again, the start's as the end's.
TEST(Mileage, EachYesOpensTheReadingsEntryAgain) {
    const struct {
        const char* answers;
        float start, end;
        const char* description;  // of the mileage line; nullptr: none is made
        const char* row7;         // nullptr: not looked at
    } cases[] = {
        {"ay120\ry125\rn", 125, 0, nullptr, "Odometer start: 125.0 Change? (Y/N)     "},
        {"b300\rY250\rN0.25\ra", 0, 250, "250.0 m @ $0.25/m", nullptr},
    };
    // In the first case 120 is replaced by 125 and the end reading stays 0. In the second 300 is
    // replaced by 250, and the distance is counted from the blank sheet's start of 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        Calc calc;
        calc.text(c.answers).run(mileage_command);
        EXPECT_EQ(calc.sheet().odometer_start, c.start);
        EXPECT_EQ(calc.values().odometer_end, c.end);
        if (c.description) {
            EXPECT_EQ(description(calc.record()), c.description);
        }
        if (c.row7) {
            EXPECT_EQ(calc.row(7), c.row7);
        }
        EXPECT_EQ(calc.terminal().codes_left(), 0u);
    }
}

// The end prompt reads 250 and leaves 0.25 on the typed line. N still answers the question as a
// key of its own; the cost prompt then takes the waiting 0.25 without a new line, and "a" picks
// the unit. The total is 150 * 0.25 = 37.50.
TEST(Mileage, OneLineAnswersTwoPrompts) {
    Calc calc;
    calc.sheet().odometer_start = 100;
    calc.text("b250 0.25\rNa").run(mileage_command);
    EXPECT_EQ(calc.values().cost_per_unit, 0.25f);
    EXPECT_EQ(description(calc.record()), "150.0 m @ $0.25/m");
    EXPECT_EQ(calc.record().total, 37.50);
    EXPECT_EQ(calc.terminal().codes_left(), 0u);
}

TEST(Mileage, TextThatIsNoNumberAnswersEveryLaterPrompt) {
    Calc calc;
    calc.sheet().odometer_start = 100;
    // Both values are set beforehand, so the test can tell a value that was kept from one reset to
    // zero: (300 - 100) * 0.5 = 100.
    calc.values().odometer_end = 300;
    calc.values().cost_per_unit = 0.5;
    // After the text, no further line is typed: each prompt finds no number at once.
    calc.text("bmany\rYNa").run(mileage_command);
    EXPECT_EQ(calc.values().odometer_end, 300.0f);
    EXPECT_EQ(calc.values().cost_per_unit, 0.5f);
    EXPECT_EQ(description(calc.record()), "200.0 m @ $0.50/m");
    EXPECT_EQ(calc.record().total, 100);
    EXPECT_EQ(calc.terminal().codes_left(), 0u);
}

// Y reopens the entry, but the unread text still fails to give a number, so the question returns
// with 300.0. An entry waiting for a line would have left its own prompt on row 7 instead.
TEST(Mileage, YesAfterTextThatIsNoNumberShowsTheSameReadingAtOnce) {
    Calc calc;
    calc.values().odometer_end = 300;
    calc.text("bmany\rY").run(mileage_command);  // input ends at the second question
    EXPECT_EQ(calc.row(7), "Odometer end: 300.0 Change? (Y/N)       ");
    EXPECT_EQ(calc.row(8, 1, 39), std::string(39, ' '));
}

// The largest float is about 3.4e38, so 1e39 is refused and the end stays 40. The refused text
// also answers the cost prompt, which is why the script has no cost and the line shows $0.00.
TEST(Mileage, NumberBeyondSinglePrecisionIsNoNumber) {
    Calc calc;
    calc.values().odometer_end = 40;
    calc.text("b1e39\rNa").run(mileage_command);
    EXPECT_EQ(calc.values().odometer_end, 40.0f);
    EXPECT_EQ(description(calc.record()), "40.0 m @ $0.00/m");
}

TEST(Mileage, DescriptionKeepsItsFirst25Characters) {
    const struct {
        const char* answers;
        const char* stored;
    } cases[] = {
        {"150000000\rN0.25\rb", "150000000.0 km @ $0.25/km"},     // exactly 25
        {"1000000\rN123456.78\rb", "1000000.0 km @ $123456.78"},  // 28, cut
        {"250\rN0.25\ra", "250.0 m @ $0.25/m"},                   // 17
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        Calc calc;
        calc.session().state.current_record = 4;
        // The field starts without any zero byte, so the string read below ends in the right place
        // only if the command writes its own terminator.
        std::memset(calc.record(4).description, 'x', DESCRIPTION_SIZE);
        // A copy of the following record, to catch a description that runs on past record 4.
        ExpenseRecord next = calc.record(5);
        calc.text("b").text(c.answers).run(mileage_command);
        EXPECT_EQ(std::string(calc.record(4).description), c.stored);
        // As after any text: the bytes past the zero byte stay what earlier contents left.
        std::size_t end = std::strlen(c.stored) + 1;
        // With the 17-character text, 18 of the 26 bytes are written and the last 8 must still be
        // x. With 25 characters nothing is left over, and the comparison is between empty strings.
        EXPECT_EQ(std::string(calc.record(4).description + end, DESCRIPTION_SIZE - end),
                  std::string(DESCRIPTION_SIZE - end, 'x'));
        EXPECT_EQ(std::memcmp(&calc.record(5), &next, sizeof next), 0);
        EXPECT_STREQ(calc.record(4).date, "         ");
    }
}

// Uses the largest finite float for the start and its negative for the end and the cost. The
// distance, about -6.8e38, is beyond a float but not a double.
TEST(Mileage, LongestDescriptionIsWorkedOutWhole) {
    Calc calc;
    calc.sheet().odometer_start = 3.4028234e38f;
    calc.text("b-3.4028234e38\rN-3.4028234e38\rb").run(mileage_command);
    // The text the line is worked out in holds all 95 characters; the record takes 25.
    MileageLine line =
        mileage_line(3.4028234e38f, -3.4028234e38f, -3.4028234e38f, MileageUnit::Kilometres);
    // The distance takes 42 characters (sign, 39 digits, ".0"), " km @ $" takes 7, the cost 43
    // (sign, 39 digits, ".00") and "/km" 3, which makes 95.
    EXPECT_EQ(line.text.size(), 95u);
    EXPECT_EQ(line.text.substr(0, 1), "-");
    EXPECT_TRUE(line.text.ends_with(".00/km"));
    EXPECT_EQ(std::strlen(calc.record().description), DESCRIPTION_SIZE - 1);
    // The product is about 2.3e77, well within a double, so the line is valid and is stored rather
    // than refused.
    EXPECT_TRUE(std::isfinite(calc.record().total));
}

// A NaN start makes the distance and the total NaN. The prompts still run to the end; then the
// bell rings once, the record keeps its bytes, and the cursor goes to the date field as after a
// line that was stored.
TEST(Mileage, TotalThatIsNotFiniteRingsAndChangesNothing) {
    Calc calc;
    calc.sheet().odometer_start = NAN;
    fill_parts(calc.record());
    ExpenseRecord before = calc.record();
    calc.text("b250\rN0.25\ra").run(mileage_command);
    EXPECT_EQ(calc.bells(), 1);
    EXPECT_EQ(std::memcmp(&calc.record(), &before, sizeof before), 0);
    EXPECT_EQ(calc.cursor(), (Position{2, 31}));
}

// Each script stops at a different point: a Change question, a number entry or the unit menu. The
// command must return without taking the end of input for an answer, or for a wrong key, which
// would ring.
TEST(Mileage, InputEndingAtAQuestionStopsAtOnce) {
    const char* cases[] = {"a", "aY", "aY130\r", "b", "b250\r", "b250\rN", "b250\rN0.25\r"};
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        Calc calc;
        calc.sheet().odometer_start = 100;
        fill_parts(calc.record());
        ExpenseRecord before = calc.record();
        calc.text(keys).run(mileage_command);
        EXPECT_TRUE(calc.console().input_ended());
        // Only the record is compared, not the whole sheet, since "aY130\r" has already entered a
        // new start reading when its input ends.
        EXPECT_EQ(std::memcmp(&calc.record(), &before, sizeof before), 0);
        EXPECT_EQ(calc.bells(), 0);
    }
}

}  // namespace
}  // namespace calc_test
