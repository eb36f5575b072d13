// The blank form of records and sheets.
#include "sheet/sheet.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BlankSheet, RecordsTakeTheirBlankFormWhateverTheyHeld) {
    ExpenseSheet sheet;
    sheet.file_name = "TRIP.FLW";
    sheet.odometer_start = 42.5f;
    for (auto& r : sheet.records) {
        r.number = 99;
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

    char full[DATE_SIZE];
    std::memset(full, 'A', sizeof full);  // a hostile file's field without a zero byte
    EXPECT_EQ(field_text_length(full, DATE_SIZE), DATE_SIZE);
    char empty[DATE_SIZE] = {};
    EXPECT_EQ(field_text_length(empty, DATE_SIZE), 0u);
}
