// Undo and redo from a real terminal: Alt+Backspace in the forms xterm, tmux and the Linux
// console send, the redo keys, and what a closed terminal keeps after an undo.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/sheet_session.h"

namespace {

// A record typed earlier, so that undoing shows something other than blanks.
ExpenseSheet dated_sheet() {
    ExpenseSheet sheet = blank_sheet();
    typed_into(sheet.records[0].date, "01/05/93");
    return sheet;
}

std::unique_ptr<PtySession> start(const TempDir& dir, const char* term) {
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(dated_sheet()));
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.term = term;
    auto session = std::make_unique<PtySession>(options);
    if (!wait_idle_on(*session, 1)) return nullptr;
    return session;
}

// Types a date over record 1's and goes on to record 2.
bool change_and_move_on(PtySession& session) {
    session.type("12/05/93");
    session.key(VTERM_KEY_ENTER);
    session.key(VTERM_KEY_PAGEDOWN);
    return wait_idle_on(session, 2);
}

bool shows_date(PtySession& session, const char* date) {
    return session.wait_for(
        [&] { return is_idle_on(session, 1) && cells(session, 2, 31, 39) == date; });
}

struct Keys {
    const char* name;
    const char* term;
    Press undo;
    Press redo;
};

TEST(Undo, AltBackspaceUndoesAndTheRedoKeysRedoInEachTerminal) {
    const Keys cases[] = {
        // libvterm's keyboard is xterm's: ESC DEL, F6 as CSI 17~, and Alt+Shift+Backspace
        // as CSI 127;4u.
        {"xterm F6", "xterm-256color", press_key(VTERM_KEY_BACKSPACE, VTERM_MOD_ALT),
         press_function(6)},
        {"xterm Alt+Shift+Backspace", "xterm-256color",
         press_key(VTERM_KEY_BACKSPACE, VTERM_MOD_ALT),
         press_key(VTERM_KEY_BACKSPACE,
                   static_cast<VTermModifier>(VTERM_MOD_ALT | VTERM_MOD_SHIFT))},
        {"xterm with modifyOtherKeys", "xterm-256color", press_bytes("\x1b[27;3;127~"),
         press_bytes("\x1b[27;4;127~")},
        {"tmux", "tmux-256color", press_bytes("\x1b\x7f"), press_bytes("\x1b[17~")},
        {"Linux console", "linux", press_bytes("\x1b\x7f"), press_bytes("\x1b[17~")},
        {"Backspace sending ^H", "xterm-256color", press_bytes("\x1b\b"), press_bytes("\x1b[17~")},
    };
    for (const Keys& keys : cases) {
        SCOPED_TRACE(keys.name);
        TempDir dir;
        auto session = start(dir, keys.term);
        ASSERT_TRUE(session);
        ASSERT_TRUE(change_and_move_on(*session)) << session->screen_text();
        keys.undo(*session);
        EXPECT_TRUE(shows_date(*session, "01/05/93 ")) << session->screen_text();
        keys.redo(*session);
        EXPECT_TRUE(shows_date(*session, "12/05/93 ")) << session->screen_text();
        EXPECT_EQ(session->bells(), 0);
        // Nothing more to redo: the key rings as it always did.
        keys.redo(*session);
        EXPECT_TRUE(session->wait_for([&] { return session->bells() == 1; }));
    }
}

TEST(Undo, WhatAClosedTerminalKeepsFollowsTheSavedFile) {
    struct Case {
        const char* name;
        bool save_first;
        bool copy_kept;
    };
    // Undone back to what was loaded: no work to keep. Saved, then undone: the sheet differs
    // from the file again.
    const Case cases[] = {{"changed and undone", false, false}, {"saved and undone", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto session = start(dir, "xterm-256color");
        ASSERT_TRUE(session);
        ASSERT_TRUE(change_and_move_on(*session)) << session->screen_text();
        ExpenseSheet changed = dated_sheet();
        typed_into(changed.records[0].date, "12/05/93");
        if (c.save_first) {
            session->function_key(2);
            ASSERT_TRUE(session->wait_for(
                [&] { return read_file_bytes(dir.file("TRIP.FLW")) == serialize_sheet(changed); }));
            ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        }
        session->key(VTERM_KEY_BACKSPACE, VTERM_MOD_ALT);
        ASSERT_TRUE(shows_date(*session, "01/05/93 ")) << session->screen_text();
        session->hang_up();
        std::optional<ExitStatus> status = session->wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(ended_by_hang_up(*status)) << describe(*status);
        EXPECT_EQ(std::filesystem::exists(dir.file("TRIP.FLW.save")), c.copy_kept);
        if (c.copy_kept) {
            EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW.save")), serialize_sheet(dated_sheet()));
        }
    }
}

}  // namespace
