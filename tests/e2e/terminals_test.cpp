// One tour of the editor, every key it uses, in each terminal users run it in: the terminal
// named in TERM and the bytes that terminal sends for each key, with the screen checked
// after every key.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/e2e/sheet_session.h"

namespace {

struct TerminalKeys {
    const char* term;
    Press f1, f2, f3, f4, f5;
    Press page_up, page_down, up, down, home, end;
    Press tab, shift_tab, enter, backspace, esc;
};

// The emulator's keyboard is xterm's; the others send what their own key tables list. The
// program leaves the cursor keys in normal mode, in which tmux sends CSI A and B; screen's
// entry lists the application-mode SS3 forms, which a terminal left in that mode sends.
const TerminalKeys TERMINALS[] = {
    {"xterm-256color", press_function(1), press_function(2), press_function(3), press_function(4),
     press_function(5), press_key(VTERM_KEY_PAGEUP), press_key(VTERM_KEY_PAGEDOWN),
     press_key(VTERM_KEY_UP), press_key(VTERM_KEY_DOWN), press_key(VTERM_KEY_HOME),
     press_key(VTERM_KEY_END), press_key(VTERM_KEY_TAB), press_key(VTERM_KEY_TAB, VTERM_MOD_SHIFT),
     press_key(VTERM_KEY_ENTER), press_key(VTERM_KEY_BACKSPACE), press_key(VTERM_KEY_ESCAPE)},
    {"screen", press_bytes("\x1bOP"), press_bytes("\x1bOQ"), press_bytes("\x1bOR"),
     press_bytes("\x1bOS"), press_bytes("\x1b[15~"), press_bytes("\x1b[5~"), press_bytes("\x1b[6~"),
     press_bytes("\x1bOA"), press_bytes("\x1bOB"), press_bytes("\x1b[1~"), press_bytes("\x1b[4~"),
     press_bytes("\t"), press_bytes("\x1b[Z"), press_bytes("\r"), press_bytes("\x7f"),
     press_bytes("\x1b")},
    {"tmux-256color", press_bytes("\x1bOP"), press_bytes("\x1bOQ"), press_bytes("\x1bOR"),
     press_bytes("\x1bOS"), press_bytes("\x1b[15~"), press_bytes("\x1b[5~"), press_bytes("\x1b[6~"),
     press_bytes("\x1b[A"), press_bytes("\x1b[B"), press_bytes("\x1b[1~"), press_bytes("\x1b[4~"),
     press_bytes("\t"), press_bytes("\x1b[Z"), press_bytes("\r"), press_bytes("\x7f"),
     press_bytes("\x1b")},
    {"linux", press_bytes("\x1b[[A"), press_bytes("\x1b[[B"), press_bytes("\x1b[[C"),
     press_bytes("\x1b[[D"), press_bytes("\x1b[[E"), press_bytes("\x1b[5~"), press_bytes("\x1b[6~"),
     press_bytes("\x1b[A"), press_bytes("\x1b[B"), press_bytes("\x1b[1~"), press_bytes("\x1b[4~"),
     press_bytes("\t"), press_bytes("\x1b\t"), press_bytes("\r"), press_bytes("\x7f"),
     press_bytes("\x1b")},
};

class Terminals : public testing::TestWithParam<TerminalKeys> {
  protected:
    // Presses a key and waits for what it must show; the trace names the step that failed.
    void step(const char* name, const Press& press, const std::function<bool()>& shown) {
        SCOPED_TRACE(name);
        press(*session);
        ASSERT_TRUE(session->wait_for(shown)) << session->screen_text();
        EXPECT_EQ(session->bells(), 0) << session->screen_text();
    }
    std::function<bool()> idle_on(int number, std::pair<int, int> cursor = {2, 31}) {
        return [=, this] { return is_idle_on(*session, number, cursor); };
    }
    std::function<bool()> cursor_at(int row, int column) {
        return [=, this] { return session->cursor() == std::make_pair(row, column); };
    }
    std::function<bool()> text(const char* words) {
        return [=, this] { return session->screen_contains(words); };
    }

    TempDir dir;
    std::unique_ptr<PtySession> session;
};

TEST_P(Terminals, EveryKeyOfTheEditor) {
    const TerminalKeys& keys = GetParam();
    PtyOptions options = options_in(dir);
    options.term = keys.term;
    session = std::make_unique<PtySession>(options);
    ASSERT_TRUE(session->wait_for_text(NEW_FILE_QUESTION)) << session->screen_text();
    step("new sheet", press_bytes("y"), idle_on(1));

    // Typing into the date, one character taken back, and Enter to the description.
    step("typing", press_bytes("1/2"), cursor_at(2, 34));
    step("Backspace in an entry", keys.backspace, [&] {
        return session->cursor() == std::make_pair(2, 33) && cells(*session, 2, 33, 33) == " ";
    });
    step("Enter in an entry", keys.enter, cursor_at(3, 15));
    EXPECT_EQ(cells(*session, 2, 31, 39), "1/       ");

    step("Tab", keys.tab, idle_on(1, {5, 4}));
    step("Shift+Tab", keys.shift_tab, idle_on(1, {3, 15}));
    step("Backspace", keys.backspace, idle_on(1, {2, 31}));
    step("Enter", keys.enter, idle_on(1, {3, 15}));

    step("PgDn", keys.page_down, idle_on(2));
    step("Down", keys.down, idle_on(3));
    step("Up", keys.up, idle_on(2));
    step("PgUp", keys.page_up, idle_on(1));
    EXPECT_EQ(cells(*session, 2, 31, 39), "1/       ");
    step("End", keys.end, idle_on(20));
    step("Home", keys.home, idle_on(1));

    step("F1", keys.f1, text(TAX_MENU));
    step("F1 choice", press_bytes("c"), idle_on(1));
    step("F3", keys.f3, text(MILEAGE_MENU));
    step("F3 choice", press_bytes("a"), text("Odometer start: 0.0 Change? (Y/N)"));
    step("F3 answer", press_bytes("n"), idle_on(1));
    step("F4", keys.f4, [&] { return session->row(1) == OUTPUT_MENU; });
    step("F4 choice", press_bytes("b"), idle_on(1));
    EXPECT_TRUE(std::filesystem::exists(dir.file("TRIP.CSV")));

    // The about box takes a function key whole: nothing of F1 reaches the editor.
    step("Tab before F5", keys.tab, idle_on(1, {3, 15}));
    step("F5", keys.f5, text(ABOUT));
    step("F1 in the about box", keys.f1, idle_on(1, {3, 15}));
    session->settle();
    EXPECT_FALSE(session->screen_contains(TAX_MENU)) << session->screen_text();
    EXPECT_EQ(session->cursor(), std::make_pair(3, 15));
    EXPECT_EQ(cells(*session, 3, 15, 39), std::string(25, ' '));

    step("F2", keys.f2, [&] {
        return is_idle_on(*session, 1) && read_file_bytes(dir.file("TRIP.FLW")).size() == 1411;
    });
    EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW")).substr(5, 3), std::string("1/\0", 3));

    step("Esc", keys.esc, text(SAVE_QUESTION));
    step("Esc, no save", press_bytes("n"), text(EXIT_QUESTION));
    press_bytes("y")(*session);
    std::optional<ExitStatus> status = session->wait_exit();
    ASSERT_TRUE(status.has_value()) << session->screen_text();
    EXPECT_EQ(*status, ExitStatus::exited(0));
    EXPECT_FALSE(session->alternate_screen());
}

std::string terminal_name(const testing::TestParamInfo<TerminalKeys>& info) {
    std::string name = info.param.term;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachTerminal, Terminals, testing::ValuesIn(TERMINALS), terminal_name);

}  // namespace
