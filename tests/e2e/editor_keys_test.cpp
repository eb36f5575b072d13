// Fernlowe's keys from a real emulator: every key of the PC table in the forms that xterm
// (normal and application cursor mode), the Linux console, rxvt and tmux send, the bell for
// what no terminal means, and the screen in code page 437 glyphs.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "tests/e2e/pty_session.h"
#include "tests/support/screen_texts.h"

namespace {

// Fernlowe on a new sheet TRIP.FLW in a fresh folder, with the main screen up.
class Editor {
  public:
    explicit Editor(std::vector<std::string> extra_environment = {}) {
        PtyOptions options;
        options.args = {"trip"};
        options.directory = dir.path();
        options.environment = std::move(extra_environment);
        session = std::make_unique<PtySession>(options);
    }

    // Past the new-file question to record 1 with the cursor on the date.
    bool open_new_sheet() {
        if (!session->wait_for_text("Is it a new file? (Y/N)")) return false;
        session->send("y");
        return wait_idle_on(1);
    }

    bool shows_record(int number) const {
        std::string row = session->row(2);
        char expected[16];
        std::snprintf(expected, sizeof expected, "RECORD: %2d", number);
        return row.find(expected) != std::string::npos;
    }
    // The record shown, the status lines back and the cursor on the date field.
    bool wait_idle_on(int number) {
        return session->wait_for([&] {
            return shows_record(number) && session->row(8).find("PgUp,PgDn") != std::string::npos &&
                   session->cursor() == std::make_pair(2, 31);
        });
    }

    TempDir dir;
    std::unique_ptr<PtySession> session;
};

struct KeyCase {
    const char* name;
    const char* before;  // raw bytes sent first, to leave record 1 where needed
    int before_record;
    Press press;
    std::function<bool(Editor&)> done;
};

std::function<bool(Editor&)> on_record(int number) {
    return [number](Editor& e) { return e.wait_idle_on(number); };
}
std::function<bool(Editor&)> cursor_at(int row, int column) {
    return [=](Editor& e) {
        return e.session->wait_for([&] {
            return e.session->cursor() == std::make_pair(row, column) && e.shows_record(1);
        });
    };
}
std::function<bool(Editor&)> shows(const char* text) {
    return [text](Editor& e) { return e.session->wait_for_text(text); };
}
std::function<bool(Editor&)> saved_and_on_record_1() {
    return [](Editor& e) {
        return e.wait_idle_on(1) && e.session->wait_for([&] {
            return read_file_bytes(e.dir.file("TRIP.FLW")).size() == 1411;
        });
    };
}

using test_support::ABOUT;
using test_support::EXIT_QUESTION;
using test_support::MILEAGE_MENU;
using test_support::OUTPUT_MENU;
using test_support::SAVE_QUESTION;
using test_support::TAX_MENU;

TEST(EditorKeys, EveryKeyInEveryTerminalsForm) {
    const KeyCase cases[] = {
        // What the emulator's own keyboard sends (xterm's normal cursor mode).
        {"PgDn", "", 1, press_key(VTERM_KEY_PAGEDOWN), on_record(2)},
        {"PgUp", "\x1b[6~", 2, press_key(VTERM_KEY_PAGEUP), on_record(1)},
        {"Down", "", 1, press_key(VTERM_KEY_DOWN), on_record(2)},
        {"Up", "\x1b[6~", 2, press_key(VTERM_KEY_UP), on_record(1)},
        {"End", "", 1, press_key(VTERM_KEY_END), on_record(20)},
        {"Home", "\x1b[F", 20, press_key(VTERM_KEY_HOME), on_record(1)},
        {"Tab", "", 1, press_key(VTERM_KEY_TAB), cursor_at(3, 15)},
        {"Shift+Tab", "", 1, press_key(VTERM_KEY_TAB, VTERM_MOD_SHIFT), cursor_at(5, 31)},
        {"Enter", "", 1, press_key(VTERM_KEY_ENTER), cursor_at(3, 15)},
        {"Backspace", "", 1, press_key(VTERM_KEY_BACKSPACE), cursor_at(5, 31)},
        {"Esc", "", 1, press_key(VTERM_KEY_ESCAPE), shows(SAVE_QUESTION)},
        {"F1", "", 1, press_function(1), shows(TAX_MENU)},
        {"F2", "\x1b[6~", 2, press_function(2), saved_and_on_record_1()},
        {"F3", "", 1, press_function(3), shows(MILEAGE_MENU)},
        {"F4", "", 1, press_function(4), shows(OUTPUT_MENU)},
        {"F5", "", 1, press_function(5), shows(ABOUT)},
        {"Shift+Down", "", 1, press_key(VTERM_KEY_DOWN, VTERM_MOD_SHIFT), on_record(2)},
        // Application cursor mode.
        {"SS3 Down", "", 1, press_bytes("\x1bOB"), on_record(2)},
        {"SS3 Up", "\x1b[6~", 2, press_bytes("\x1bOA"), on_record(1)},
        {"SS3 End", "", 1, press_bytes("\x1bOF"), on_record(20)},
        {"SS3 Home", "\x1b[F", 20, press_bytes("\x1bOH"), on_record(1)},
        // The Linux console.
        {"Linux F1", "", 1, press_bytes("\x1b[[A"), shows(TAX_MENU)},
        {"Linux F2", "", 1, press_bytes("\x1b[[B"), saved_and_on_record_1()},
        {"Linux F3", "", 1, press_bytes("\x1b[[C"), shows(MILEAGE_MENU)},
        {"Linux F4", "", 1, press_bytes("\x1b[[D"), shows(OUTPUT_MENU)},
        {"Linux F5", "", 1, press_bytes("\x1b[[E"), shows(ABOUT)},
        {"Linux Shift+Tab", "", 1, press_bytes("\x1b\t"), cursor_at(5, 31)},
        {"Linux, tmux End", "", 1, press_bytes("\x1b[4~"), on_record(20)},
        {"Linux, tmux Home", "\x1b[F", 20, press_bytes("\x1b[1~"), on_record(1)},
        {"Backspace as 8", "", 1, press_bytes("\x08"), cursor_at(5, 31)},
        // rxvt.
        {"rxvt F1", "", 1, press_bytes("\x1b[11~"), shows(TAX_MENU)},
        {"rxvt F4", "", 1, press_bytes("\x1b[14~"), shows(OUTPUT_MENU)},
        {"rxvt End", "", 1, press_bytes("\x1b[8~"), on_record(20)},
        {"rxvt Home", "\x1b[F", 20, press_bytes("\x1b[7~"), on_record(1)},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        ASSERT_TRUE(editor.open_new_sheet()) << editor.session->screen_text();
        if (*c.before) {
            editor.session->send(c.before);
            ASSERT_TRUE(editor.wait_idle_on(c.before_record)) << editor.session->screen_text();
        }
        c.press(*editor.session);
        EXPECT_TRUE(c.done(editor)) << editor.session->screen_text();
        EXPECT_EQ(editor.session->bells(), 0);
    }
}

TEST(EditorKeys, UnknownSequenceRingsOnceAndTypesNothing) {
    Editor editor;
    ASSERT_TRUE(editor.open_new_sheet());
    // Unknown to every terminal's table; its final byte and digits must not become typing.
    editor.session->send("\x1b[99~");
    editor.session->send("\x1b[5;9z");
    ASSERT_TRUE(editor.session->wait_for([&] { return editor.session->bells() == 2; }));
    // A key the editor has no use for rings too: the decoder knew the sequence.
    editor.session->key(VTERM_KEY_LEFT);
    ASSERT_TRUE(editor.session->wait_for([&] { return editor.session->bells() == 3; }));
    editor.session->settle();
    EXPECT_EQ(editor.session->row(2), "│RECORD:  1             DATE:          │");
    EXPECT_EQ(editor.session->cursor(), std::make_pair(2, 31));
    // The editor still takes keys normally afterwards.
    editor.session->key(VTERM_KEY_PAGEDOWN);
    EXPECT_TRUE(editor.wait_idle_on(2));
}

// Alt with a punctuation key arrives as 0 and its key's scan code, as every Alt key without
// a character does. The editor has no use for it (one bell, nothing typed); the save
// question judges each code, so the 0 rings and the scan code, which is no letter of the
// question (39-43 and 51-53 are ' ( ) + 3 4 5), rings again.
TEST(EditorKeys, AltWithPunctuationRingsTwiceAtTheSaveQuestion) {
    Editor editor;
    ASSERT_TRUE(editor.open_new_sheet());
    editor.session->send("\x1b.");
    ASSERT_TRUE(editor.session->wait_for([&] { return editor.session->bells() == 1; }));
    editor.session->settle();
    EXPECT_EQ(editor.session->bells(), 1);
    EXPECT_EQ(editor.session->row(2), "│RECORD:  1             DATE:          │");
    editor.session->key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(editor.session->wait_for_text(SAVE_QUESTION)) << editor.session->screen_text();
    const std::string keys[] = {",", ".", "/", ";", "'", "`", "\\"};
    int rung = 1;
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        editor.session->send("\x1b" + key);
        rung += 2;
        ASSERT_TRUE(editor.session->wait_for([&] { return editor.session->bells() >= rung; }));
        editor.session->settle();
        EXPECT_EQ(editor.session->bells(), rung);
    }
    EXPECT_TRUE(editor.session->screen_contains(SAVE_QUESTION));
    editor.session->send("n");
    EXPECT_TRUE(editor.session->wait_for_text(EXIT_QUESTION));
}

TEST(EditorKeys, LoneEscWaitsForEscdelay) {
    // A lone Esc is only Esc once the wait for the rest of a sequence is over.
    Editor editor({"ESCDELAY=300"});
    ASSERT_TRUE(editor.open_new_sheet());
    editor.session->send("\x1b");
    editor.session->settle(100, std::chrono::milliseconds(150));
    EXPECT_FALSE(editor.session->screen_contains(SAVE_QUESTION));
    EXPECT_TRUE(editor.session->wait_for_text(SAVE_QUESTION));
}

TEST(EditorScreen, BoxInUnicodeLineCharacters) {
    Editor editor;
    ASSERT_TRUE(editor.open_new_sheet());
    EXPECT_TRUE(editor.session->alternate_screen());
    EXPECT_EQ(editor.session->row(1), "┌Fernlowe 1.2────────File: TRIP.FLW────┐");
    EXPECT_EQ(editor.session->row(6), "└──────────< Esc to quit >─────────────┘");
    EXPECT_EQ(editor.session->cell(3, 1), U'│');
    EXPECT_EQ(editor.session->cell(3, 40), U'│');
    EXPECT_EQ(editor.session->row(7), "F1=TAX F2=SAVE F3=MILES F4=OUT F5=ABOUT");
}

TEST(EditorScreen, TypedNonAsciiIsStoredAsCodePage437) {
    Editor editor;
    ASSERT_TRUE(editor.open_new_sheet());
    editor.session->type("é½");
    editor.session->key(VTERM_KEY_ENTER);
    ASSERT_TRUE(editor.session->wait_for(
        [&] { return editor.session->cursor() == std::make_pair(3, 15); }));
    EXPECT_TRUE(editor.session->row(2).find("DATE: é½") != std::string::npos)
        << editor.session->row(2);
    // A character code page 437 lacks rings and is dropped.
    editor.session->type("€");
    ASSERT_TRUE(editor.session->wait_for([&] { return editor.session->bells() == 1; }));
    editor.session->function_key(2);
    ASSERT_TRUE(editor.session->wait_for(
        [&] { return read_file_bytes(editor.dir.file("TRIP.FLW")).size() == 1411; }));
    std::string file = read_file_bytes(editor.dir.file("TRIP.FLW"));
    // Record 1's date begins at byte 5: "FLW", then the record's 2-byte number.
    EXPECT_EQ(file.substr(5, 2), "\x82\xab");
    EXPECT_EQ(file[15], ' ') << "the euro sign went nowhere";
}

// A sheet file with record 1's description given; every other byte blank.
std::string sheet_with_description(std::string_view description) {
    std::string file = "FLW";
    for (int number = 1; number <= 20; ++number) {
        std::string record(70, '\0');
        record[0] = static_cast<char>(number);
        if (number == 1) record.replace(12, description.size(), description);
        file += record;
    }
    return file + "0.000000";
}

TEST(EditorScreen, ControlBytesFromTheFileShowAsGlyphs) {
    TempDir dir;
    write_file_bytes(dir.file("TRIP.FLW"), sheet_with_description("\x1b[2J\x1b]52;x\x07ok"));
    PtyOptions options;
    options.args = {"trip"};
    options.directory = dir.path();
    PtySession session(options);
    ASSERT_TRUE(session.wait_for_text("PgUp,PgDn")) << session.screen_text();
    EXPECT_EQ(session.row(3), "│DESCRIPTION: ←[2J←]52;x•ok" + std::string(12, ' ') + "│");
    EXPECT_EQ(session.row(1), "┌Fernlowe 1.2────────File: TRIP.FLW────┐");
    EXPECT_EQ(session.bells(), 0);
    const std::string entry = "\x1b[?1049h\x1b[H\x1b[2J";
    size_t drawn = session.output().find(entry);
    ASSERT_NE(drawn, std::string::npos);
    EXPECT_EQ(session.output().find("\x1b[2J", drawn + entry.size()), std::string::npos);
    EXPECT_EQ(session.output().find("\x1b]"), std::string::npos);
}

TEST(EditorScreen, AnswersFromARedirectedStandardInput) {
    TempDir dir;
    write_file_bytes(dir.file("answers"), "1234.5\n");
    PtyOptions options;
    options.args = {"trip"};
    options.directory = dir.path();
    options.stdin_file = dir.file("answers");
    PtySession session(options);
    ASSERT_TRUE(session.wait_for_text("Is it a new file? (Y/N)"));
    session.send("y");  // keys come from the terminal all the same
    ASSERT_TRUE(session.wait_for_text("PgUp,PgDn"));
    session.function_key(3);
    ASSERT_TRUE(session.wait_for_text(MILEAGE_MENU));
    session.send("a");
    ASSERT_TRUE(session.wait_for_text("Odometer start: 0.0 Change? (Y/N)"))
        << session.screen_text();
    session.send("y");
    EXPECT_TRUE(session.wait_for_text("Odometer start: 1234.5 Change? (Y/N)"))
        << session.screen_text();
}

}  // namespace
