// The mileage line as a value: the description's wording and cut, the total as computed,
// and what a record keeps when the line is put into it.
#include "calc/formulas/mileage_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

TEST(MileageLine, DescriptionAndTotalFromTheReadings) {
    struct Case {
        float start, end, cost;
        MileageUnit unit;
        const char* description;  // as the record holds it
        double total;
    };
    const Case cases[] = {
        {100, 250, 0.25f, MileageUnit::Miles, "150.0 m @ $0.25/m", 37.5},
        {100, 250, 0.25f, MileageUnit::Kilometres, "150.0 km @ $0.25/km", 37.5},
        {250, 200, 0.25f, MileageUnit::Miles, "-50.0 m @ $0.25/m", -12.5},
        {0, 100, 0.30f, MileageUnit::Kilometres, "100.0 km @ $0.30/km", 100 * double(0.30f)},
        {100, 100, 0, MileageUnit::Miles, "0.0 m @ $0.00/m", 0},
        // No distance at a negative cost: +0, so no "-0.00" anywhere.
        {100, 100, -0.25f, MileageUnit::Miles, "0.0 m @ $-0.25/m", 0},
        // 25 characters exactly: stored whole.
        {0, 12345678, 12.5f, MileageUnit::Kilometres, "12345678.0 km @ $12.50/km", 12345678 * 12.5},
        // Longer: the first 25 characters.
        {0, 123456792.0f, 1234.5f, MileageUnit::Kilometres, "123456792.0 km @ $1234.50",
         123456792.0 * 1234.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        MileageLine line = mileage_line(c.start, c.end, c.cost, c.unit);
        ASSERT_TRUE(line.valid);
        EXPECT_EQ(line.total, c.total);
        EXPECT_EQ(std::signbit(line.total), std::signbit(c.total));
        ExpenseRecord record;
        put_mileage_line(line, record);
        EXPECT_STREQ(record.description, c.description);
    }
}

TEST(MileageLine, NotFiniteIsNoLine) {
    EXPECT_FALSE(mileage_line(NAN, 250, 0.25f, MileageUnit::Miles).valid);
    EXPECT_FALSE(mileage_line(0, 10, INFINITY, MileageUnit::Miles).valid);
    EXPECT_FALSE(
        mileage_line(100, 100, INFINITY, MileageUnit::Kilometres).valid);  // 0 times infinity
}

TEST(MileageLine, PutKeepsNumberDateAndWhatFollowsTheText) {
    ExpenseRecord record;
    record.number = 7;
    std::strcpy(record.date, "03/16/95");
    std::memcpy(record.description, "Harbour Inn, two nights.X", 25);
    record.other = 1, record.tax_gst = 2, record.pst = 3;
    put_mileage_line(mileage_line(0, 10, 1, MileageUnit::Miles), record);
    EXPECT_EQ(record.number, 7);
    EXPECT_STREQ(record.date, "03/16/95");
    EXPECT_STREQ(record.description, "10.0 m @ $1.00/m");
    EXPECT_EQ(std::string(record.description + 17, 8), "nights.X");
    EXPECT_EQ(record.total, 10.0);
    EXPECT_EQ(record.other + record.tax_gst + record.pst, 0.0);
}
