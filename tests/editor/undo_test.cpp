// Undo and redo in the editor with the program's own commands: every kind of change taken
// back and put back byte for byte, what is no change, the bounded history, and the bell
// when there is nothing to take back.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "editor_fixture.h"
#include "sheet/sheet_file.h"

namespace editor_test {
namespace {

constexpr KeyCode UNDO = KEY_ALT_BACKSPACE;
constexpr KeyCode REDO = KEY_F6;

std::string date_of(const ExpenseRecord& record) {
    return std::string(record.date, field_text_length(record.date, DATE_SIZE));
}

// Record 3 filled in, bytes after the texts' ends included, and an odometer start, so a
// change and its undo both have something to get wrong.
void fill(Editor& editor) {
    ExpenseRecord& r = editor.record(2);
    std::memcpy(r.date, "01/02/93\0Q", DATE_SIZE);
    std::memcpy(r.description, "Harbour Inn\0left over bytes", DESCRIPTION_SIZE);
    r.total = 114;
    r.other = 6;
    r.tax_gst = 1.25;
    r.pst = 2.5;
    editor.sheet().odometer_start = 100;
}

struct Change {
    const char* what;
    std::vector<KeyCode> keys;  // on record 3, from its date field
    const char* text;           // typed after the keys
};

// Each change made on record 3, then the user moves on to the description of record 5.
TEST(Undo, EveryKindOfChangeIsTakenBackAndPutBack) {
    const Change changes[] = {
        {"typed date", {}, "12/05/93\r"},
        {"typed description", {KEY_TAB}, "Taxi\r"},
        {"typed amount", {KEY_TAB, KEY_TAB}, "99.5\r"},
        {"typed pst", {KEY_SHIFT_TAB}, "-0\r"},
        {"F1 A", {KEY_F1}, "A14\r"},
        {"F1 B", {KEY_F1}, "B8\r"},
        {"F1 C", {KEY_F1}, "C"},
        {"F3 a", {KEY_F3}, "ay120\rn"},
        {"F3 b", {KEY_F3}, "b250\rn0.25\ra"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Runs the change and then `after`; the editor ends when the keys run out.
        auto run = [&](std::initializer_list<KeyCode> after) {
            auto editor = std::make_unique<Editor>();
            fill(*editor);
            editor->keys({KEY_PGDN, KEY_PGDN});
            for (KeyCode key : c.keys) editor->keys({key});
            editor->text(c.text).keys({KEY_PGDN, KEY_PGDN, KEY_TAB}).keys(after);
            editor->run(editor->program_commands());
            return editor;
        };
        Editor before;
        fill(before);
        const std::string original = serialize_sheet(before.sheet());
        auto changed = run({});
        const std::string change = serialize_sheet(changed->sheet());
        ASSERT_NE(change, original);

        auto undone = run({UNDO});
        EXPECT_EQ(serialize_sheet(undone->sheet()), original);
        EXPECT_EQ(std::bit_cast<uint32_t>(undone->sheet().odometer_start),
                  std::bit_cast<uint32_t>(before.sheet().odometer_start));
        auto redone = run({UNDO, REDO});
        EXPECT_EQ(serialize_sheet(redone->sheet()), change);
        EXPECT_EQ(std::bit_cast<uint32_t>(redone->sheet().odometer_start),
                  std::bit_cast<uint32_t>(changed->sheet().odometer_start));
        for (Editor* e : {undone.get(), redone.get()}) {
            EXPECT_EQ(e->state().current_record, 2);
            EXPECT_EQ(e->row(2, 10, 11), " 3");
            EXPECT_EQ(e->state().active_field, FIELD_DATE);
            EXPECT_EQ(e->cursor(), (Position{2, 31}));
            EXPECT_EQ(e->bells(), 0);
        }
        // Once taken back and put back, there is no more to do either way.
        EXPECT_EQ(run({UNDO, UNDO})->bells(), 1);
        EXPECT_EQ(run({UNDO, REDO, REDO})->bells(), 1);
    }
}

// Change i types i into the date of record 1 and goes back to the date field.
void change_dates(Editor& editor, int changes) {
    for (int i = 1; i <= changes; ++i) editor.text(std::to_string(i) + "\r").keys({KEY_SHIFT_TAB});
}

TEST(Undo, HundredStepsComeBackInOrderAndTheOldestIsDropped) {
    for (int undos = 1; undos <= 101; ++undos) {
        SCOPED_TRACE(undos);
        Editor editor;
        change_dates(editor, 101);
        for (int i = 0; i < undos; ++i) editor.keys({UNDO});
        editor.run(editor.program_commands());
        // The first change cannot be taken back: the hundred after it are all that is kept.
        EXPECT_EQ(date_of(editor.record(0)), std::to_string(undos <= 100 ? 101 - undos : 1));
        EXPECT_EQ(editor.bells(), undos <= 100 ? 0 : 1);
    }
    // And all hundred can be put back again.
    Editor editor;
    change_dates(editor, 101);
    for (int i = 0; i < 100; ++i) editor.keys({UNDO});
    for (int i = 0; i < 101; ++i) editor.keys({REDO});
    editor.run(editor.program_commands());
    EXPECT_EQ(date_of(editor.record(0)), "101");
    EXPECT_EQ(editor.bells(), 1);
}

TEST(Undo, ANewChangeClearsWhatCouldBeRedone) {
    Editor editor;
    editor.text("a\r").keys({UNDO}).text("b\r").keys({REDO, UNDO, UNDO});
    editor.run(editor.program_commands());
    EXPECT_EQ(editor.record(0).date[0], ' ');  // the blank form again
    EXPECT_EQ(editor.bells(), 2);              // the redo after b, and the second undo
}

TEST(Undo, OnlyChangesAreSteps) {
    TempDir dir;
    Editor editor(dir / "TRIP.FLW");
    // Browsing, F5, saving, F4 b, F3 a answered no, F3 a given the same reading, a text
    // field left with Enter alone, an amount typed as the value it held, and texts and an
    // amount erased back to nothing.
    editor.text("a\r").keys({KEY_PGDN, KEY_F5, 'x', KEY_F2, KEY_HOME, KEY_END});
    editor.keys({KEY_F4}).text("b").keys({KEY_F3}).text("an").keys({KEY_F3}).text("ay0\rn");
    editor.keys({KEY_ENTER, KEY_ENTER}).text("0\r");
    editor.keys({KEY_HOME}).text("X\b").keys({KEY_TAB}).text("ab\b\b").keys({KEY_TAB});
    editor.text("12\b\b").keys({UNDO, UNDO});
    editor.run(editor.program_commands());
    EXPECT_EQ(editor.record(0).date[0], ' ');
    EXPECT_EQ(editor.bells(), 1);
    EXPECT_EQ(editor.state().current_record, 0);
}

TEST(Undo, SavingKeepsTheHistoryAndTheStoredImage) {
    TempDir dir;
    Editor editor(dir / "TRIP.FLW");
    editor.text("a\r").keys({KEY_F2, UNDO});
    editor.run(editor.program_commands());
    EXPECT_EQ(editor.record(0).date[0], ' ');
    EXPECT_EQ(editor.bells(), 0);
    // What a hang-up compares with is still the saved sheet, so the undone change is work
    // to keep.
    EXPECT_NE(serialize_sheet(editor.sheet()), editor.editing_run().last_saved().image);
    EXPECT_EQ(editor.editing_run().last_saved().image[5], 'a');
}

TEST(Undo, KeysRingDuringAnEntryAndWithNothingToDo) {
    Editor typing;
    typing.keys({'a', UNDO, REDO}).run(typing.program_commands());
    EXPECT_EQ(typing.bells(), 2);
    EXPECT_EQ(typing.state().typed_count, 1);
    EXPECT_EQ(typing.row(2, 31, 39), "a        ");

    Editor idle;
    idle.keys({KEY_TAB, UNDO, REDO}).run(idle.program_commands());
    EXPECT_EQ(idle.bells(), 2);
    EXPECT_EQ(idle.cursor(), (Position{3, 15}));
    EXPECT_EQ(idle.state().active_field, FIELD_DESCRIPTION);
}

}  // namespace
}  // namespace editor_test
