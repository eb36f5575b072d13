// The main screen cell for cell, the record view's formats, the title's file name and the
// about box.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "editor_fixture.h"

namespace editor_test {
namespace {

// Tests of the drawn screen. Each one fills the sheet and queues its keys first, because the run
// ends when the keys run out; only then does it compare the console's grid with literal code page
// 437 bytes. Rows and columns count from 1, and a column range includes both ends. The about box
// is also drawn directly, without an editor run around it.
const std::string H8(8, '\xC4');

TEST(MainScreen, NewSheetShowsRecordOneCellForCell) {
    Editor editor;
    EXPECT_EQ(editor.run(), 0);
    // Each string is exactly 40 cells, so a value drawn too wide or too short shows up as a
    // shifted border. In the title, 1 + 12 + 8 + 6 cells come before the file name, which puts it
    // at column 28.
    const std::string expected[] = {
        std::string("\xDA") + "Fernlowe 1.2" + H8 + "File: TRIP.FLW" + std::string(4, '\xC4') +
            "\xBF",
        "\xB3RECORD:  1             DATE:          \xB3",
        std::string("\xB3") + "DESCRIPTION:" + std::string(26, ' ') + "\xB3",
        "\xB3   TOTAL    OTHER   TAX/GST    PST    \xB3",
        "\xB3     0.00     0.00     0.00     0.00  \xB3",
        "\xC0" + std::string(10, '\xC4') + "< Esc to quit >" + std::string(13, '\xC4') + "\xD9",
        "F1=TAX F2=SAVE F3=MILES F4=OUT F5=ABOUT ",
        "  PgUp,PgDn,Home,End to browse records  ",
    };
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(editor.row(r), expected[r - 1]) << "row " << r;
    EXPECT_EQ(editor.row(9, 1, 80), std::string(80, ' '));
    EXPECT_EQ(editor.cursor(), (Position{2, 31}));
    EXPECT_EQ(editor.bells(), 0);
}

TEST(MainScreen, RecordViewFormats) {
    Editor editor;
    // Index 19 is the record shown as number 20, which End goes to.
    ExpenseRecord& r = editor.record(19);
    std::strcpy(r.date, "01/02/93");
    std::strcpy(r.description, "Hotel");
    r.total = -5;
    r.other = 12.345678;
    r.tax_gst = 9999.994;
    r.pst = 1234567.5;  // ten characters with two decimals: shown without them
    editor.keys({KEY_END}).run();
    EXPECT_EQ(editor.row(2, 10, 11), "20");
    EXPECT_EQ(editor.row(2, 31, 40), "01/02/93 \xB3");
    EXPECT_EQ(editor.row(3, 15, 40), "Hotel" + std::string(20, ' ') + "\xB3");
    EXPECT_EQ(editor.row(5, 4, 10), "  -5.00");
    EXPECT_EQ(editor.row(5, 13, 19), "  12.35");
    EXPECT_EQ(editor.row(5, 22, 28), "9999.99");
    EXPECT_EQ(editor.row(5, 31, 40), "1234568  \xB3");
    EXPECT_EQ(r.other, 12.345678) << "rounded for the screen only";
}

TEST(MainScreen, AmountTooWideForItsRoomStaysInIt) {
    struct Case {
        double amount;
        const char* shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The field has seven cells, and precision is given up until the text fits. 10000 needs eight
    // with two decimals, so it keeps one; -12345.67 is still eight with one, so it keeps none.
    // 9999999.6 would round to the eight digits of 10000000 and turns to an exponent. The minus
    // sign costs -1.25e11 its decimal, as -1.2e+11 is eight characters.
    const Case cases[] = {
        {9999.994, "9999.99"},  {-999.994, "-999.99"},  {10000, "10000.0"},  {-12345.67, " -12346"},
        {1234567.5, "1234568"}, {9999999.6, "1.0e+07"}, {1e11, "1.0e+11"},   {1.25e11, "1.2e+11"},
        {-1.25e11, " -1e+11"},  {1e300, " 1e+300"},     {-1e300, "-1e+300"}, {-1.7e308, "-2e+308"},
        {nan, "    nan"},       {-inf, "   -inf"},      {1e-300, "   0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(amount_text(c.amount), c.shown) << c.amount;

    // On the screen: each in its own columns, the labels' row and the border untouched.
    Editor editor;
    ExpenseRecord& r = editor.record(0);
    r.total = 1e11;
    r.other = -1e300;
    r.tax_gst = nan;
    r.pst = 1e300;
    editor.run();
    EXPECT_EQ(editor.row(5), "\xB3  1.0e+11  -1e+300      nan   1e+300  \xB3");
}

TEST(MainScreen, ShorterValueWipesLongerOne) {
    Editor editor;
    std::strcpy(editor.record(0).description, "A long description here");
    std::strcpy(editor.record(1).description, "Taxi");
    editor.record(0).total = 1234.5;
    editor.record(1).total = 7;
    // Record 1 is drawn first and record 2 over it. Without padding to the field's width the
    // description would read "Taxing description here".
    editor.keys({KEY_PGDN}).run();
    EXPECT_EQ(editor.row(3, 15, 39), "Taxi" + std::string(21, ' '));
    EXPECT_EQ(editor.row(5, 4, 10), "   7.00");
}

TEST(MainScreen, FieldsWithoutZeroByteShowOnlyTheirOwnBytes) {
    Editor editor;
    ExpenseRecord& r = editor.record(0);
    // With every byte filled, nothing in the field ends the text, so only the field's size can
    // stop the drawing. The date shows 9 of its 10 bytes, and column 40 must still hold the
    // border.
    std::memset(r.date, 'D', DATE_SIZE);
    std::memset(r.description, 'X', DESCRIPTION_SIZE);
    editor.run();
    EXPECT_EQ(editor.row(2, 31, 40), std::string(9, 'D') + "\xB3");
    EXPECT_EQ(editor.row(3, 15, 40), std::string(25, 'X') + "\xB3");
}

TEST(MainScreen, LineFeedInATextStaysInItsField) {
    Editor editor;
    std::strcpy(editor.record(0).description, "Taxi\nfare");
    editor.text("\n").run();  // Ctrl+J typed into the date
    // The cell holds the byte itself, which the terminal shows as its glyph.
    EXPECT_EQ(editor.row(3, 15, 40), "Taxi\nfare" + std::string(16, ' ') + "\xB3");
    // Had the line feed moved the cursor, "fare" would have landed on this row.
    EXPECT_EQ(editor.row(4, 1, 5), "\xB3   T");
    EXPECT_EQ(editor.row(2, 31, 32), "\n ");
    EXPECT_EQ(editor.cursor(), (Position{2, 32}));
}

TEST(MainScreen, TitleShowsWhatFitsOfTheFileName) {
    struct Case {
        const char* file_name;
        // Twelve cells for the name, then the box's corner in column 40.
        std::string columns_28_to_40;
    };
    // Folders are dropped, a short name is followed by the border line, and a name of 14
    // characters keeps eleven and ends in "~". The UTF-8 literals are split because a hex escape
    // would otherwise take the following C, D, E and F as more digits.
    const Case cases[] = {
        {"TRIP.FLW", "TRIP.FLW\xC4\xC4\xC4\xC4\xBF"},
        {"ABCDEFGH.FLW", "ABCDEFGH.FLW\xBF"},
        {"ABCDEFGHIJ.FLW", "ABCDEFGHIJ.~\xBF"},
        {"trips.d/BERLIN.FLW", "BERLIN.FLW\xC4\xC4\xBF"},
        {"/a/b/c/X", "X" + std::string(11, '\xC4') + "\xBF"},
        // Twelve characters in fourteen UTF-8 bytes: they fit once in code page 437.
        {"\xC3\xA9\xC3\xA9"
         "CDEFGH.FLW",
         "\x82\x82"
         "CDEFGH.FLW\xBF"},
        {"A\nB.FLW", "A?B.FLW" + std::string(5, '\xC4') + "\xBF"},
    };
    for (const Case& c : cases) {
        Editor editor(c.file_name);
        editor.run();
        EXPECT_EQ(editor.row(1, 28, 40), c.columns_28_to_40) << c.file_name;
        // A name that wrapped or broke the line would damage the row below the title.
        EXPECT_EQ(editor.row(2), "\xB3RECORD:  1             DATE:          \xB3") << c.file_name;
    }
}

TEST(AboutBox, DrawsTheBoxAndTakesATwoCodeKeyWhole) {
    Editor editor;
    editor.console().reset_screen();
    // Queued before the call, since the box waits for a key. F1 arrives as two codes, and both
    // must be consumed.
    editor.keys({KEY_F1});
    show_about(editor.console());
    EXPECT_EQ(editor.terminal().codes_left(), 0u);
    EXPECT_EQ(editor.row(2, 2, 39), "\xC9" + std::string(36, '\xCD') + "\xBB");
    EXPECT_EQ(editor.row(7, 2, 39), "\xC8" + std::string(36, '\xCD') + "\xBC");
    EXPECT_EQ(editor.row(3, 2, 2), "\xBA");
    EXPECT_EQ(editor.row(3, 14, 25), "Fernlowe 1.1");
    for (int r = 4; r <= 6; ++r) {
        EXPECT_EQ(editor.row(r, 2, 2) + editor.row(r, 39, 39), "\xBA\xBA") << r;
        // Only that something is written there is checked, so the credits can be reworded freely.
        EXPECT_NE(editor.row(r, 3, 38), std::string(36, ' ')) << "credit line on row " << r;
    }
    EXPECT_EQ(editor.row(8, 1, 14), "Press a key...");
}

TEST(AboutBox, ReturnsToTheSameRecordFieldAndCursor) {
    Editor editor;
    std::strcpy(editor.record(2).description, "Dinner");
    // Two PgDn reach record 3 and Tab its description; F5 opens the box and F1 serves as the key
    // that closes it.
    editor.keys({KEY_PGDN, KEY_PGDN, KEY_TAB, KEY_F5, KEY_F1}).run();
    EXPECT_EQ(editor.row(1, 2, 13), "Fernlowe 1.2");
    EXPECT_EQ(editor.row(2, 10, 11), " 3");
    EXPECT_EQ(editor.row(3, 15, 20), "Dinner");
    EXPECT_EQ(editor.row(7), "F1=TAX F2=SAVE F3=MILES F4=OUT F5=ABOUT ");
    EXPECT_EQ(editor.cursor(), (Position{3, 15}));
    EXPECT_EQ(editor.state().active_field, FIELD_DESCRIPTION);
    // F1's second code was not left behind to be typed as ';'.
    EXPECT_EQ(editor.state().typed_count, 0);
    EXPECT_STREQ(editor.record(2).description, "Dinner");
}

}  // namespace
}  // namespace editor_test
