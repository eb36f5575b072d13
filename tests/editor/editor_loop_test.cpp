// The loop's own keys: browsing the twenty records, moving between the six fields, and the
// bell for every key that has no action in the current state.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

// Drives the editor loop with scripted keys and checks the record number, cursor, active field and
// bells it ends with. A test queues keys on a fresh Editor, calls run, which returns once the keys
// are used up, and only then reads the screen and state. Passing a command table to run replaces
// the fixture's own, which lets one test put the cursor in places the field keys do not reach.
std::vector<KeyCode> repeated(KeyCode key, int times) {
    return std::vector<KeyCode>(times, key);
}

TEST(EditorLoop, BrowsingKeysEndOnTheDateField) {
    struct Case {
        const char* what;
        std::vector<KeyCode> keys;
        const char* number;  // columns 10 and 11
    };
    // From record 1, eleven steps reach 12. Twenty-five steps would reach 26, so past_20 shows
    // that the loop stops at the last record.
    std::vector<KeyCode> to_12 = repeated(KEY_PGDN, 11);
    std::vector<KeyCode> past_20 = repeated(KEY_DOWN, 25);
    const Case cases[] = {
        {"PgUp on 1", {KEY_PGUP}, " 1"},
        {"Up on 1 from the total", {KEY_TAB, KEY_TAB, KEY_UP}, " 1"},
        {"PgDn", {KEY_PGDN}, " 2"},
        {"PgDn to 12", to_12, "12"},
        {"Down past 20", past_20, "20"},
        {"End, PgDn on 20", {KEY_END, KEY_PGDN}, "20"},
        {"End, PgUp", {KEY_END, KEY_PGUP}, "19"},
        {"End, Home", {KEY_END, KEY_HOME}, " 1"},
        {"Home from the pst of 3", {KEY_DOWN, KEY_DOWN, KEY_SHIFT_TAB, KEY_HOME}, " 1"},
        {"End from the description of 12", {KEY_PGDN, KEY_TAB, KEY_END}, "20"},
    };
    for (const Case& c : cases) {
        Editor editor;
        for (KeyCode key : c.keys) editor.keys({key});
        editor.run();
        EXPECT_EQ(editor.row(2, 10, 11), c.number) << c.what;
        // Browsing goes back to the date from whichever field the key was pressed in, even when
        // the record does not change.
        EXPECT_EQ(editor.cursor(), (Position{2, 31})) << c.what;
        EXPECT_EQ(editor.state().active_field, FIELD_DATE) << c.what;
        // A browsing key at either end, such as PgUp on 1 or PgDn on 20, is silent and does not
        // count as a key without action.
        EXPECT_EQ(editor.bells(), 0) << c.what;
    }
}

// Ten PgDn typed ahead give one screen after the first, record 11's; pressed one at a time
// each gets its own.
TEST(EditorLoop, KeysTypedAheadGiveOneScreen) {
    for (bool together : {true, false}) {
        Editor editor;
        if (together) {
            editor.terminal().press_together({KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN,
                                              KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN});
        } else {
            for (KeyCode key : repeated(KEY_PGDN, 10)) editor.keys({key});
        }
        editor.run();
        EXPECT_EQ(editor.row(2, 10, 11), "11");
        // The first drawing counts as well: 1 + 1 when the keys wait together, 1 + 10 when they
        // come singly.
        EXPECT_EQ(editor.terminal().presents(), together ? 2 : 11) << together;
    }
}

TEST(EditorLoop, FieldOrderForwardAndBack) {
    // Listed in field order from index 0, while active_field counts from 1; hence the field + 1
    // below.
    const Position homes[] = {{2, 31}, {3, 15}, {5, 4}, {5, 13}, {5, 22}, {5, 31}};
    struct Case {
        KeyCode key;
        int step;  // +1 next field, -1 previous field
    };
    // Enter and Backspace with nothing typed act as Tab and Shift+Tab.
    const Case cases[] = {{KEY_TAB, 1}, {KEY_ENTER, 1}, {KEY_SHIFT_TAB, -1}, {KEY_BACKSPACE, -1}};
    for (const Case& c : cases) {
        // Seven presses pass all six fields, so the wrap is covered in both directions.
        for (int presses = 1; presses <= 7; ++presses) {
            Editor editor;
            editor.keys({KEY_PGDN});  // the same record stays on the screen all the way round
            for (int i = 0; i < presses; ++i) editor.keys({c.key});
            editor.run();
            // The remainder of a negative number is negative in C++, so 6 is added before the
            // second remainder. Seven steps back give -7 % 6 = -1, then 5, the last field; seven
            // forward give 1.
            int field = ((c.step * presses) % 6 + 6) % 6;
            EXPECT_EQ(editor.cursor(), homes[field]) << c.key << " x" << presses;
            EXPECT_EQ(editor.state().active_field, field + 1) << c.key << " x" << presses;
            EXPECT_EQ(editor.row(2, 10, 11), " 2") << c.key << " x" << presses;
        }
    }
}

// A command that leaves the cursor off every field's home.
template <int ROW, int COLUMN>
CommandOutcome cursor_to(Console& console, Session&) {
    // The place is a template argument, so each instance is a plain function that can stand in the
    // command table.
    console.set_cursor(ROW, COLUMN);
    return {};
}

TEST(EditorLoop, FieldMovesFollowTheCursorNotTheActiveField) {
    const EditorCommand commands[] = {
        {KEY_F10, cursor_to<2, 5>},
        {KEY_F7, cursor_to<3, 39>},
        {KEY_F8, cursor_to<5, 5>},
        {KEY_F9, cursor_to<7, 1>},
    };
    // A text field is found anywhere on its row; elsewhere nothing moves.
    struct Case {
        KeyCode place;
        KeyCode key;
        Position to;
        EditField field;
    };
    // From column 5 of row 2, Tab goes to the description, as from the date itself. Row 5 holds
    // four fields, so there the cursor must be exactly on a home: column 5 is one past the
    // total's, and Tab does nothing.
    const Case cases[] = {
        {KEY_F10, KEY_TAB, {3, 15}, FIELD_DESCRIPTION},
        {KEY_F7, KEY_TAB, {5, 4}, FIELD_TOTAL},
        {KEY_F7, KEY_SHIFT_TAB, {2, 31}, FIELD_DATE},
        {KEY_F10, KEY_SHIFT_TAB, {5, 31}, FIELD_PST},
        {KEY_F8, KEY_TAB, {5, 5}, FIELD_DESCRIPTION},
        {KEY_F9, KEY_SHIFT_TAB, {7, 1}, FIELD_DESCRIPTION},
    };
    for (const Case& c : cases) {
        Editor editor;
        // The first Tab makes the description active before the cursor is moved away. A loop that
        // went by the active field would take F10 and Tab to the total, not to the description.
        editor.keys({KEY_TAB, c.place, c.key}).run(commands);
        EXPECT_EQ(editor.cursor(), c.to) << c.place << " " << c.key;
        EXPECT_EQ(editor.state().active_field, c.field) << c.place << " " << c.key;
        EXPECT_EQ(editor.bells(), 0);
    }
}

TEST(EditorLoop, KeysWithoutActionRingTheBellWhenIdle) {
    // F1 rings here because the fixture's command table holds only F2, F5 and Esc.
    for (KeyCode key : {KEY_LEFT, KEY_RIGHT, KEY_INS, KEY_DEL, KEY_F6, KEY_F10, KEY_F1}) {
        Editor editor;
        editor.keys({KEY_TAB, key}).run();
        EXPECT_EQ(editor.bells(), 1) << key;
        EXPECT_EQ(editor.cursor(), (Position{3, 15})) << key;
        EXPECT_EQ(editor.state().active_field, FIELD_DESCRIPTION) << key;
    }
}

TEST(EditorLoop, OnlyCharactersEnterAndBackspaceActDuringAnEntry) {
    const KeyCode refused[] = {KEY_PGDN, KEY_PGUP, KEY_HOME, KEY_END, KEY_TAB,  KEY_SHIFT_TAB,
                               KEY_ESC,  KEY_F1,   KEY_F2,   KEY_F5,  KEY_LEFT, KEY_RIGHT,
                               KEY_INS,  KEY_DEL,  KEY_F6,   KEY_F10};
    for (KeyCode key : refused) {
        // The sheet is named inside an empty directory, so a file there afterwards would mean that
        // F2 had saved during the entry.
        TempDir dir;
        Editor editor(dir / "TRIP.FLW");
        editor.keys({'a', key}).run();
        EXPECT_FALSE(std::filesystem::exists(dir / "TRIP.FLW")) << key;
        EXPECT_EQ(editor.bells(), 1) << key;
        // Columns 31 to 39 are the date, the a and eight blanks; column 40 is the frame byte.
        EXPECT_EQ(editor.row(2, 31, 40), "a        \xB3") << key;
        EXPECT_EQ(editor.cursor(), (Position{2, 32})) << key;
        EXPECT_EQ(editor.state().typed_count, 1) << key;
        EXPECT_EQ(editor.row(2, 10, 11), " 1") << key;
    }
    // A refused key leaves the entry open: Enter still stores the a and moves on to the
    // description.
    Editor enter;
    enter.keys({'a', KEY_F2, KEY_ENTER}).run();
    EXPECT_STREQ(enter.record(0).date, "a");
    EXPECT_EQ(enter.cursor(), (Position{3, 15}));

    // With one character typed, Backspace erases it and stays on the date. Only a further
    // Backspace, with nothing typed, would go to the previous field.
    Editor erase;
    erase.keys({'a', KEY_ESC, KEY_BACKSPACE}).run();
    EXPECT_EQ(erase.state().typed_count, 0);
    EXPECT_EQ(erase.cursor(), (Position{2, 31}));
    EXPECT_EQ(erase.state().active_field, FIELD_DATE);
}

}  // namespace
}  // namespace editor_test
