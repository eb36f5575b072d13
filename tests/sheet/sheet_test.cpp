// The blank form of records and sheets, and what counts as a record that holds nothing.
#include "sheet/sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Every field starts with a value its blank form lacks, so one that make_blank_sheet skipped would
// show. The name and odometer start are set too, to prove that blanking the records leaves them
// alone.
TEST(BlankSheet, RecordsTakeTheirBlankFormWhateverTheyHeld) {
    ExpenseSheet sheet;
    sheet.file_name = "TRIP.FLW";
    sheet.odometer_start = 42.5f;
    for (auto& r : sheet.records) {
        r.number = 99;
        // Fills the whole array, closing zero included, so the check below proves that the zero is
        // written again.
        std::memset(r.date, 'x', sizeof r.date);
        std::memset(r.description, 'y', sizeof r.description);
        r.total = r.other = r.tax_gst = r.pst = 1.5;
    }
    make_blank_sheet(sheet);

    EXPECT_EQ(sheet.file_name, "TRIP.FLW");
    EXPECT_EQ(sheet.odometer_start, 42.5f);
    for (int i = 0; i < RECORD_COUNT; ++i) {
        const ExpenseRecord& r = sheet.records[i];
        EXPECT_EQ(r.number, i + 1);
        // The explicit length makes the comparison cover the whole field, zero bytes included; a
        // plain C string would end at the first zero and miss what follows.
        EXPECT_EQ(std::string(r.date, sizeof r.date), std::string(9, ' ') + '\0');
        EXPECT_EQ(std::string(r.description, sizeof r.description),
                  std::string(24, ' ') + std::string(2, '\0'));
        EXPECT_EQ(r.total, 0.0);
        EXPECT_EQ(r.other, 0.0);
        EXPECT_EQ(r.tax_gst, 0.0);
        EXPECT_EQ(r.pst, 0.0);
    }
}

TEST(BlankSheet, FieldTextLengthStopsAtTheZeroOrTheWidth) {
    ExpenseRecord blank = make_blank_record(0);
    EXPECT_EQ(field_text_length(blank.description, DESCRIPTION_SIZE), 24u);
    EXPECT_EQ(field_text_length(blank.date, DATE_SIZE), 9u);

    // With no zero to find, the length has to stop at the width passed in.
    char full[DATE_SIZE];
    std::memset(full, 'A', sizeof full);  // a hostile file's field without a zero byte
    EXPECT_EQ(field_text_length(full, DATE_SIZE), DATE_SIZE);
    char empty[DATE_SIZE] = {};
    EXPECT_EQ(field_text_length(empty, DATE_SIZE), 0u);
}

// Amounts are compared with zero exactly, without rounding: 1e-300 and NAN both count as content,
// while -0.0 equals zero. The record's number is no content, but a tab is, since only spaces are
// blank.
TEST(BlankSheet, ARecordHoldsNothingOnlyWhenEveryFieldIsBlankOrZero) {
    const struct {
        const char* what;
        // Lambdas that capture nothing convert to a plain function pointer, which lets the table
        // hold each change beside its expected answer.
        void (*change)(ExpenseRecord&);
        bool blank;
    } cases[] = {
        {"the blank form", [](ExpenseRecord&) {}, true},
        {"empty texts", [](ExpenseRecord& r) { r.date[0] = r.description[0] = '\0'; }, true},
        {"another number", [](ExpenseRecord& r) { r.number = 7; }, true},
        {"a negative zero", [](ExpenseRecord& r) { r.pst = -0.0; }, true},
        // What stands after the zero byte is no part of the text.
        {"bytes after the zero", [](ExpenseRecord& r) { r.date[9] = 'x'; }, true},
        {"a date", [](ExpenseRecord& r) { r.date[8] = '1'; }, false},
        {"a description", [](ExpenseRecord& r) { r.description[0] = '-'; }, false},
        {"a tab", [](ExpenseRecord& r) { r.description[3] = '\t'; }, false},
        {"a total", [](ExpenseRecord& r) { r.total = 0.01; }, false},
        {"an other part", [](ExpenseRecord& r) { r.other = -5; }, false},
        {"a tax part", [](ExpenseRecord& r) { r.tax_gst = 1e-300; }, false},
        {"a PST", [](ExpenseRecord& r) { r.pst = NAN; }, false},
        {"a date with no zero byte", [](ExpenseRecord& r) { std::memset(r.date, 'A', DATE_SIZE); },
         false},
    };
    for (const auto& c : cases) {
        // A fresh record for each case keeps one change from carrying over into the next.
        ExpenseRecord record = make_blank_record(2);
        c.change(record);
        EXPECT_EQ(record_is_blank(record), c.blank) << c.what;
    }
}
