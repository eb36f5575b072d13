// Typing into the fields: the text limits, the amount rules and the number read on Enter,
// and what Backspace leaves in the record, in the scratch text and on the screen.
#include "editor/field_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor_fixture.h"
#include "sheet/sheet_file.h"

namespace editor_test {
namespace {

TEST(TextEntry, FirstCharacterBlanksTheWholeField) {
    Editor editor;
    std::strcpy(editor.record(0).description, "Hotel Vancouver, 2 nights");
    editor.keys({KEY_TAB}).text("Z").run();
    EXPECT_EQ(editor.row(3, 15, 40), "Z" + std::string(24, ' ') + "\xB3");
    EXPECT_EQ(editor.cursor(), (Position{3, 16}));
    EXPECT_EQ(editor.state().typed_count, 1);
    // Typed characters are in the record at once, before Enter.
    EXPECT_EQ(editor.record(0).description[0], 'Z');
}

TEST(TextEntry, DateTakesNineCharacters) {
    Editor editor;
    editor.text("123456789").text("0").text("\r").run();
    EXPECT_EQ(editor.bells(), 1);
    EXPECT_STREQ(editor.record(0).date, "123456789");
    EXPECT_EQ(editor.row(2, 31, 40), "123456789\xB3");
    EXPECT_EQ(editor.cursor(), (Position{3, 15}));
    EXPECT_EQ(editor.state().active_field, FIELD_DESCRIPTION);
}

TEST(TextEntry, DescriptionTakesTwentyFiveCharacters) {
    Editor editor;
    std::string typed(25, 'q');
    editor.keys({KEY_TAB}).text(typed).text("xy\r").run();
    EXPECT_EQ(editor.bells(), 2);
    EXPECT_EQ(std::string(editor.record(0).description), typed);
    EXPECT_EQ(editor.row(3, 15, 40), typed + "\xB3");
    EXPECT_EQ(editor.cursor(), (Position{5, 4}));
}

TEST(TextEntry, EnterEndsTheTextWhereTypingStopped) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {{"3\r", "3"}, {" \r", " "}, {"Taxi\r", "Taxi"}};
    for (const Case& c : cases) {
        Editor editor;
        std::strcpy(editor.record(0).description, "Hotel Vancouver");
        editor.keys({KEY_TAB}).text(c.typed).run();
        EXPECT_STREQ(editor.record(0).description, c.stored) << c.typed;
        EXPECT_EQ(editor.row(3, 15, 39),
                  std::string(c.stored) + std::string(25 - std::strlen(c.stored), ' '))
            << c.typed;
    }
}

TEST(TextEntry, FieldWithoutZeroByteIsEditedWithinIt) {
    Editor editor;
    ExpenseRecord& r = editor.record(0);
    std::memset(r.date, 'D', DATE_SIZE);
    std::memset(r.description, 'E', DESCRIPTION_SIZE);
    editor.text("XY\b\b").keys({KEY_TAB}).text("123456789\r").run();
    EXPECT_EQ(std::string(r.date, DATE_SIZE), "DDDDDDDDDD");
    EXPECT_EQ(editor.row(2, 31, 40), "DDDDDDDDD\xB3");
    EXPECT_STREQ(r.description, "123456789");
}

TEST(TextEntry, BackspaceErasesFromTheScreenOnlyWhileTheEntryLasts) {
    Editor partly;
    std::strcpy(partly.record(0).date, "01/02/93");
    partly.text("AB\b").run();
    EXPECT_EQ(partly.row(2, 31, 33), "A  ");
    EXPECT_EQ(partly.cursor(), (Position{2, 32}));
    EXPECT_EQ(partly.state().typed_count, 1);
    EXPECT_EQ(std::string(partly.record(0).date, 3), "AB/");

    // Enter ends the text where it was typed, the erased B after its end.
    Editor ended;
    std::strcpy(ended.record(0).date, "01/02/93");
    ended.text("AB\b\r").run();
    EXPECT_EQ(std::string(ended.record(0).date, DATE_SIZE), std::string("A\0/02/93\0", DATE_SIZE));
}

// An entry that Backspace erases to nothing takes back what it typed: the field holds again
// every byte it held, those after its zero byte too, and shows it so.
TEST(TextEntry, ErasedToNothingLeavesTheFieldAsItWas) {
    struct Case {
        const char* what;
        std::initializer_list<KeyCode> to_field;
        std::string typed;
        int bells;
    };
    const Case cases[] = {
        {"one character over the date", {}, "X\b", 0},
        {"several over the date", {}, "12/3\b\b\b\b", 0},
        {"one over the description", {KEY_TAB}, "a\b", 0},
        {"several over the description", {KEY_TAB}, "ab\b\b", 0},
        {"the whole description and one more",
         {KEY_TAB},
         std::string(26, 'q') + std::string(25, '\b'),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor editor;
        ExpenseRecord& r = editor.record(0);
        std::memcpy(r.date, "01/02/93\0Q", DATE_SIZE);
        std::memcpy(r.description, "Harbour Inn\0ZZZZZZZZZZZZZZ", DESCRIPTION_SIZE);
        const std::string before = serialize_sheet(editor.sheet());
        editor.keys(c.to_field).text(c.typed).run();
        EXPECT_TRUE(serialize_sheet(editor.sheet()) == before);
        EXPECT_EQ(std::string(r.date, DATE_SIZE), std::string("01/02/93\0Q", DATE_SIZE));
        EXPECT_EQ(editor.state().typed_count, 0);
        EXPECT_EQ(editor.bells(), c.bells);
        // The redrawn record, the cursor back on the field's home, and the copies alike.
        EXPECT_EQ(editor.row(2, 31, 40), "01/02/93 \xB3");
        EXPECT_EQ(editor.row(3, 15, 40), "Harbour Inn" + std::string(14, ' ') + "\xB3");
        EXPECT_EQ(editor.cursor(), c.to_field.size() == 0 ? (Position{2, 31}) : (Position{3, 15}));
        const ShownWork work{&editor.session(), '.'};
        EXPECT_TRUE(serialize_sheet(sheet_as_shown(work)) == before);
    }
}

// Typing again after an entry was erased to nothing starts over from the field as it was.
TEST(TextEntry, ErasedThenRetypedStartsFromTheFieldAsItWas) {
    Editor editor;
    std::memcpy(editor.record(0).date, "01/02/93\0Q", DATE_SIZE);
    editor.text("abc\b\b\bd\r").run();
    EXPECT_EQ(std::string(editor.record(0).date, DATE_SIZE), std::string("d\0/02/93\0Q", DATE_SIZE));

    Editor again;
    std::memcpy(again.record(0).date, "01/02/93\0Q", DATE_SIZE);
    again.text("X\bab\b\b").run();
    EXPECT_EQ(std::string(again.record(0).date, DATE_SIZE), std::string("01/02/93\0Q", DATE_SIZE));
}

// Typed into the total field of record 1, from its home.
struct AmountCase {
    const char* typed;  // "\b" is Backspace, "\r" Enter
    double stored;
    int bells;
};

TEST(AmountEntry, TypedTextAndStoredValue) {
    const AmountCase cases[] = {
        {"12.5\r", 12.5, 0},
        {"1234.56\r", 1234.56, 0},
        {".5\r", 0.5, 0},
        {"-3\r", -3, 0},
        {"12ab\r", 12, 0},
        {"1.2.\r", 1.2, 0},
        {"1e3\r", 1000, 0},
        {"1d2\r", 100, 0},
        {"abc\r", 0, 0},
        {" 7\r", 7, 0},
        {"12345\r", 1234, 1},  // no fifth character before the point
        {"12345.67\r", 1234.67, 1},
        {"1.234\r", 1.23, 1},  // no third character after the point
        {"1.2345\r", 1.23, 2},
        {"1.2\b\b345\r", 1345, 0},  // the point is gone: what follows is no decimal
        {"1.25\b7\r", 1.27, 0},
        {"1.234\b5\r", 1.25, 1},  // the refused 4 does not count once erased
        {"12.3\b\b\b\b1234\r", 1234, 0},
    };
    for (const AmountCase& c : cases) {
        Editor editor;
        editor.record(0).total = 99;
        editor.keys({KEY_TAB, KEY_TAB}).text(c.typed).run();
        EXPECT_DOUBLE_EQ(editor.record(0).total, c.stored) << c.typed;
        EXPECT_EQ(editor.bells(), c.bells) << c.typed;
        EXPECT_EQ(editor.cursor(), (Position{5, 13})) << c.typed;
        EXPECT_EQ(editor.state().active_field, FIELD_OTHER) << c.typed;
        EXPECT_EQ(editor.state().decimals_count, 0) << c.typed;
    }
}

// Where the locale writes 12,50, a comma is the point: shown as typed, read as the point,
// and judged by the same limits; the point still is one. Elsewhere it is any character.
TEST(AmountEntry, CommaIsThePointWhereTheLocaleWritesIt) {
    struct CommaCase {
        char separator;
        const char* typed;
        double stored;
        int bells;
        const char* shown;  // the field before Enter
    };
    const CommaCase cases[] = {
        {',', "12,50", 12.5, 0, "12,50  "},
        {',', "1234,56", 1234.56, 0, "1234,56"},
        {',', "1,234", 1.23, 1, "1,23   "},  // no third character after the comma
        {',', "12345,6", 1234.6, 1, "1234,6 "},
        {',', "1,2,", 1.2, 0, "1,2,   "},  // a second comma counts as a decimal
        {',', "1,25\b7", 1.27, 0, "1,27   "},
        {',', "1,2\b\b345", 1345, 0, "1345   "},
        {',', "12.5", 12.5, 0, "12.5   "},
        {'.', "12,50", 12, 1, "12,5   "},  // the comma is the third of four before a point
        {'.', "1,234", 1, 1, "1,23   "},
        {'.', "1234,5", 1234, 2, "1234   "},
    };
    for (const CommaCase& c : cases) {
        Editor typing(test_support::TypedDecimals{c.separator});
        typing.keys({KEY_TAB, KEY_TAB}).text(c.typed).run();
        EXPECT_EQ(typing.row(5, 4, 10), c.shown) << c.typed << " with " << c.separator;
        Editor editor(test_support::TypedDecimals{c.separator});
        editor.keys({KEY_TAB, KEY_TAB}).text(c.typed).text("\r").run();
        EXPECT_DOUBLE_EQ(editor.record(0).total, c.stored) << c.typed << " with " << c.separator;
        EXPECT_EQ(editor.bells(), c.bells) << c.typed << " with " << c.separator;
        EXPECT_EQ(editor.state().decimals_count, 0);
    }
}

TEST(AmountEntry, ShowsWhatIsTypedAndThenTheStoredValue) {
    Editor typing;
    typing.record(0).total = 1234.5;
    typing.keys({KEY_TAB, KEY_TAB}).text("abc").run();
    EXPECT_EQ(typing.row(5, 4, 10), "abc    ");
    EXPECT_EQ(typing.cursor(), (Position{5, 7}));
    EXPECT_EQ(typing.record(0).total, 1234.5) << "stored only on Enter";

    Editor done;
    done.keys({KEY_TAB, KEY_TAB}).text("abc\r").run();
    EXPECT_EQ(done.row(5, 4, 10), "   0.00");
}

TEST(AmountEntry, ErasingEveryCharacterKeepsTheOldValue) {
    Editor editor;
    editor.record(0).total = 12.5;
    editor.keys({KEY_TAB, KEY_TAB}).text("99\b\b").run();
    EXPECT_EQ(editor.record(0).total, 12.5);
    EXPECT_EQ(editor.row(5, 4, 10), "  12.50");
    EXPECT_EQ(editor.cursor(), (Position{5, 4}));
    EXPECT_EQ(editor.state().typed_count, 0);
    EXPECT_EQ(editor.state().decimals_count, 0);
}

TEST(AmountEntry, EveryAmountFieldStoresIntoItsOwnValue) {
    Editor editor;
    editor.keys({KEY_PGDN, KEY_TAB, KEY_TAB}).text("1\r2\r3\r4\r").run();
    const ExpenseRecord& r = editor.record(1);
    EXPECT_EQ(r.total, 1);
    EXPECT_EQ(r.other, 2);
    EXPECT_EQ(r.tax_gst, 3);
    EXPECT_EQ(r.pst, 4);
    // Enter in the pst field goes to the date of the same record.
    EXPECT_EQ(editor.cursor(), (Position{2, 31}));
    EXPECT_EQ(editor.state().active_field, FIELD_DATE);
    EXPECT_EQ(editor.row(2, 10, 11), " 2");
    EXPECT_EQ(editor.row(5, 2, 39), "     1.00     2.00     3.00     4.00  ");
}

// What a copy kept at the end of the run holds of an entry under way: the record as the
// screen shows it, which is what Enter then stores, while the session stays as it was.
TEST(EntryUnderWay, IsShownAsEnterWouldStoreItAndLeavesTheSessionAlone) {
    struct Case {
        const char* what;
        std::initializer_list<KeyCode> to_field;
        const char* typed;
    };
    const Case cases[] = {{"a shorter text", {KEY_TAB}, "ABC"},
                          {"an amount", {KEY_TAB, KEY_TAB}, "12.5"},
                          {"an amount erased back to a point", {KEY_TAB, KEY_TAB}, "7.25\b\b\b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor editor, entered;
        for (Editor* e : {&editor, &entered}) {
            std::strcpy(e->record(0).description, "Harbour Inn, 2 nights");
            e->record(0).total = 268.45;
        }
        editor.keys(c.to_field).text(c.typed).run();
        entered.keys(c.to_field).text(c.typed).text("\r").run();
        const std::string sheet_before = serialize_sheet(editor.sheet());
        const EditorState state_before = editor.state();
        const ShownWork work{&editor.session(), editor.console().decimal_separator()};
        const ExpenseRecord shown = record_as_shown(work);
        EXPECT_TRUE(serialize_sheet(editor.sheet()) == sheet_before);
        EXPECT_EQ(editor.state().typed_count, state_before.typed_count);
        EXPECT_EQ(editor.state().decimals_count, state_before.decimals_count);
        EXPECT_EQ(std::memcmp(editor.state().entry_text, state_before.entry_text,
                              sizeof state_before.entry_text),
                  0);

        // What Enter stores, in every form the copies take.
        const std::string stored = serialize_sheet(entered.sheet());
        ExpenseSheet with_shown = editor.sheet();
        with_shown.records[0] = shown;
        EXPECT_TRUE(serialize_sheet(with_shown) == stored);
        EXPECT_TRUE(serialize_sheet(sheet_as_shown(work)) == stored);
        char image[SHEET_IMAGE_MAX];
        EXPECT_TRUE(std::string(image, write_image_as_shown(work, image,
                                                            sizeof image)) == stored);
    }
    // Nothing typed: the record as it stands.
    Editor idle;
    std::strcpy(idle.record(0).description, "Ferry");
    EXPECT_STREQ(record_as_shown({&idle.session(), '.'}).description, "Ferry");
    // An amount typed with the locale's comma reads as Enter would read it there.
    idle.state().active_field = FIELD_TOTAL;
    idle.state().typed_count = 4;
    std::memcpy(idle.state().entry_text, "12,5", 4);
    EXPECT_EQ(record_as_shown({&idle.session(), ','}).total, 12.5);
}

}  // namespace
}  // namespace editor_test
