// The calculators in the built program under a real terminal: F1's GST-only choice and
// F3's mileage line, as the record on the screen shows them afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sheet/sheet.h"
#include "tests/e2e/sheet_session.h"

namespace {

// Types `keys` (then Enter when `enter`) and waits for the next prompt.
void answer(PtySession& session, const char* keys, bool enter, const char* next) {
    session.type(keys);
    // Menu choices and Y/N act on the key alone, while typed values need Enter. Waiting for the
    // next prompt keeps later keys from being sent before the program asks for them.
    if (enter) session.key(VTERM_KEY_ENTER);
    EXPECT_TRUE(session.wait_for_text(next)) << session.screen_text();
}

TEST(Calculators, GstOnlyShowsTheTaxPartOfTheTotal) {
    TempDir dir;
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    // 53.50 is 50.00 plus 7% of it, so the tax part is 3.50; 7% of the whole total would give
    // about 3.75.
    sheet.records[0].total = 53.50;
    auto session = start_on_sheet(dir, sheet);
    ASSERT_TRUE(session);

    session->function_key(1);
    ASSERT_TRUE(session->wait_for_text("A=One tax  B=GST+PST  C=GST only"))
        << session->screen_text();
    session->type("C");
    // The program repaints in its own time, so the changed cell is polled for; the cells after it
    // are then read once.
    EXPECT_TRUE(session->wait_for([&] { return cells(*session, 5, 22, 28) == "   3.50"; }))
        << session->screen_text();
    EXPECT_EQ(cells(*session, 5, 4, 10), "  53.50");
    EXPECT_EQ(cells(*session, 5, 31, 37), "   0.00");
    EXPECT_TRUE(session->wait_for_text("F1=TAX")) << session->screen_text();
    EXPECT_EQ(session->cursor(), std::make_pair(2, 31));
    EXPECT_EQ(session->bells(), 0);
}

TEST(Calculators, MileageLineFromTheEndReadingAndTheCost) {
    TempDir dir;
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.odometer_start = 100;
    // A tax left over from before, so that the zeros expected below show the mileage calculation
    // replaces it.
    sheet.records[0].tax_gst = 4.25;
    auto session = start_on_sheet(dir, sheet);
    ASSERT_TRUE(session);

    session->function_key(3);
    ASSERT_TRUE(session->wait_for_text("a) Odometer start | b) Calculate"))
        << session->screen_text();
    answer(*session, "b", false, "Odometer end:");
    answer(*session, "250", true, "Odometer end: 250.0 Change? (Y/N)");
    answer(*session, "N", false, "Cost per m/km?: $");
    answer(*session, "0.25", true, "Odometer unit?  a)miles  b)kilometers");
    // No prompt follows the last answer, so the test waits for the finished description instead.
    session->type("a");
    EXPECT_TRUE(session->wait_for([&] {
        // The distance is 250 - 100 = 150.0, padded with blanks to fill all 25 columns.
        return cells(*session, 3, 15, 39) == "150.0 m @ $0.25/m        ";
    })) << session->screen_text();
    // 150.0 at 0.25 is 37.50; the three amounts after it are zero, the earlier 4.25 included.
    EXPECT_EQ(cells(*session, 5, 4, 37), "  37.50     0.00     0.00     0.00");
    // The key line must be back before the cursor is compared, since the cursor is read without
    // waiting.
    EXPECT_TRUE(session->wait_for_text("F1=TAX")) << session->screen_text();
    EXPECT_EQ(session->cursor(), std::make_pair(2, 31));
    EXPECT_EQ(session->bells(), 0);
}

}  // namespace
