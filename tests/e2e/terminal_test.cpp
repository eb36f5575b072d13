// The real terminal under a real emulator, through the small key-echo program: raw mode
// from the start, keys as raw codes, glyphs for every byte, bells, lines from a redirected
// standard input, and the terminal put back on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/e2e/pty_session.h"

namespace {

// Every session in these tests is built from these options. A test that needs another locale or a
// standard input from a file sets that field on the returned copy before it constructs its
// PtySession. The args become the program's command line; with none given it runs without
// arguments.
PtyOptions echo_options(std::vector<std::string> args = {}) {
    PtyOptions options;
    options.binary = FLOWE_KEY_ECHO_BINARY;
    options.args = std::move(args);
    return options;
}

// Started, past its first key, with the screen drawn.
void start_screen(PtySession& session) {
    // A failed ASSERT returns from this helper alone, not from the test that called it, and it
    // compiles only because the helper returns void.
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text("Press a key")) << session.screen_text();
    // The first key is what brings up the drawn screen. It also leaves 120, the code of x, on the
    // codes row, so each test that starts here finds its own codes after that one.
    session.send("x");
    ASSERT_TRUE(session.wait_for_text("codes: 120")) << session.screen_text();
}

// Rows count from 1, the box's top border being row 1. The row gathers codes from one key to the
// next and keeps the newest at its end, which is why callers compare with ends_with.
std::string codes_row(PtySession& session) {
    return session.row(5);
}

TEST(Terminal, KeyBeforeTheScreenIsTakenRawAndTheScreenIsTheAlternateOne) {
    PtySession session(echo_options());
    ASSERT_TRUE(session.wait_for_text("Press a key"));
    // Until the first key is taken, the prompt stands on the normal screen.
    EXPECT_FALSE(session.alternate_screen());
    // No Enter needed and nothing echoed: the terminal is raw from the start.
    session.send("x");
    ASSERT_TRUE(session.wait_for_text("codes: 120")) << session.screen_text();
    EXPECT_TRUE(session.alternate_screen());
    // The box is 40 columns wide: 38 line glyphs between two corners.
    EXPECT_EQ(
        session.row(1), "┌" + [] {
            std::string line;
            for (int i = 0; i < 38; ++i) line += "─";
            return line;
        }() + "┐");
    EXPECT_TRUE(session.row(2).starts_with("│key echo")) << session.row(2);
    EXPECT_EQ(session.cursor(), std::make_pair(5, 79));
}

// Ordinary keys give one code and extended keys give two, a 0 and then the PC scan code: F1 is 0
// 59, Enter is 13. A character outside ASCII comes as its code page 437 byte, so é is 130.
TEST(Terminal, EmulatorKeysArriveAsPcRawCodes) {
    struct Case {
        const char* name;
        std::function<void(PtySession&)> press;
        const char* codes;
    };
    const Case cases[] = {
        {"F1", [](PtySession& s) { s.function_key(1); }, "0 59"},
        {"F5", [](PtySession& s) { s.function_key(5); }, "0 63"},
        {"F10", [](PtySession& s) { s.function_key(10); }, "0 68"},
        {"F12", [](PtySession& s) { s.function_key(12); }, "0 134"},
        {"Shift+F1", [](PtySession& s) { s.function_key(1, VTERM_MOD_SHIFT); }, "0 84"},
        {"Ctrl+PgDn", [](PtySession& s) { s.key(VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL); }, "0 118"},
        {"PgUp", [](PtySession& s) { s.key(VTERM_KEY_PAGEUP); }, "0 73"},
        {"PgDn", [](PtySession& s) { s.key(VTERM_KEY_PAGEDOWN); }, "0 81"},
        {"Home", [](PtySession& s) { s.key(VTERM_KEY_HOME); }, "0 71"},
        {"End", [](PtySession& s) { s.key(VTERM_KEY_END); }, "0 79"},
        {"Up", [](PtySession& s) { s.key(VTERM_KEY_UP); }, "0 72"},
        {"Down", [](PtySession& s) { s.key(VTERM_KEY_DOWN); }, "0 80"},
        {"Left", [](PtySession& s) { s.key(VTERM_KEY_LEFT); }, "0 75"},
        {"Right", [](PtySession& s) { s.key(VTERM_KEY_RIGHT); }, "0 77"},
        {"Del", [](PtySession& s) { s.key(VTERM_KEY_DEL); }, "0 83"},
        {"Tab", [](PtySession& s) { s.key(VTERM_KEY_TAB); }, "9"},
        {"Shift+Tab", [](PtySession& s) { s.key(VTERM_KEY_TAB, VTERM_MOD_SHIFT); }, "0 15"},
        {"Enter", [](PtySession& s) { s.key(VTERM_KEY_ENTER); }, "13"},
        {"Backspace", [](PtySession& s) { s.key(VTERM_KEY_BACKSPACE); }, "8"},
        {"Esc", [](PtySession& s) { s.key(VTERM_KEY_ESCAPE); }, "27"},
        {"Alt+X", [](PtySession& s) { s.character('x', VTERM_MOD_ALT); }, "0 45"},
        {"Ctrl+S", [](PtySession& s) { s.character('s', VTERM_MOD_CTRL); }, "19"},
        {"Ctrl+Z", [](PtySession& s) { s.character('z', VTERM_MOD_CTRL); }, "26"},
        {"Ctrl+\\", [](PtySession& s) { s.character('\\', VTERM_MOD_CTRL); }, "28"},
        {"e acute", [](PtySession& s) { s.type("é"); }, "130"},
    };
    // One session serves the whole table, so bytes left over from one key would show up in the
    // check of the next.
    PtySession session(echo_options());
    start_screen(session);
    for (const Case& c : cases) {
        // A marker first, so each key's codes stand after it; nothing after, or the marker
        // would make Esc an Alt key.
        session.send("-");
        c.press(session);
        // 45 is the marker's own code. For F1 the row must end in "45 0 59"; a stray code between
        // the marker and the key's codes, or after them, breaks the match.
        std::string expected = std::string("45 ") + c.codes;
        EXPECT_TRUE(session.wait_for([&] { return codes_row(session).ends_with(expected); }))
            << c.name << ": " << codes_row(session);
    }
    // An unknown sequence rings the bell, so silence here means each key was recognised.
    EXPECT_EQ(session.bells(), 0);
}

TEST(Terminal, KeysTypedAheadComeInOrderAndAPasteLosesNothing) {
    PtySession session(echo_options());
    start_screen(session);
    // One write: characters, a sequence, a UTF-8 character split by nothing.
    session.send("ab\x1bOPc\xc3\xa9\x1b[6~d");
    // Traced: a and b are 97 98, ESC O P is F1 as 0 59, c is 99, the two bytes C3 A9 make the one
    // key 130, ESC [6~ is PgDn as 0 81, and d is 100.
    EXPECT_TRUE(session.wait_for([&] {
        return codes_row(session).ends_with("97 98 0 59 99 130 0 81 100");
    })) << codes_row(session);

    // Far more than the 4096 bytes a Linux terminal queues for input, so the paste can only get
    // through while the program keeps reading. The closing Z, 90, shows only after everything
    // before it has been taken.
    std::string paste(20000, 'p');
    paste += "Z";
    session.send(paste);
    EXPECT_TRUE(session.wait_for([&] { return codes_row(session).ends_with("112 112 90"); }))
        << codes_row(session);
    EXPECT_EQ(session.bells(), 0);
}

TEST(Terminal, BellsForTheConsoleAndForAnUnknownSequence) {
    PtySession session(echo_options());
    start_screen(session);
    session.send("B");
    // The first bell is awaited before more is sent, so the second can be put down to the unknown
    // sequence alone.
    EXPECT_TRUE(session.wait_for([&] { return session.bells() == 1; }));
    // An unknown sequence is dropped whole: one bell, none of its bytes as keys.
    session.send("\x1b[99~y");
    // 66 is B and 121 is y, with nothing between them from the sequence. Seeing y also proves the
    // sequence was dealt with before the bells are counted.
    EXPECT_TRUE(session.wait_for([&] { return codes_row(session).ends_with("66 121"); }))
        << codes_row(session);
    EXPECT_EQ(session.bells(), 2);
}

TEST(Terminal, ControlBytesInTextShowAsGlyphs) {
    // One argument holding an escape sequence, a bell, a carriage return and bytes 01, 7F and C9.
    // Each must take a cell as its code page 437 glyph: 1B as ←, 07 as •, 0D as ♪, C9 as ╔.
    PtySession session(echo_options({"\x1b[2J\x07\x0d\x01\x7f\xc9"}));
    start_screen(session);
    EXPECT_TRUE(session.row(2).starts_with("│←[2J•♪☺⌂╔")) << session.row(2);
    EXPECT_TRUE(session.row(1).starts_with("┌─"));
    EXPECT_EQ(session.bells(), 0);
    const std::string entry = "\x1b[?1049h\x1b[H\x1b[2J";
    // The raw output is searched because the screen alone can't tell who cleared it. The search
    // resumes past the entry sequence, which holds a clear itself.
    size_t drawn = session.output().find(entry);
    ASSERT_NE(drawn, std::string::npos);
    EXPECT_EQ(session.output().find("\x1b[2J", drawn + entry.size()), std::string::npos)
        << "the only clear is the console's own";
}

TEST(Terminal, AsciiLocaleShowsStandIns) {
    PtyOptions options = echo_options({"\xc4\xb3\x82"});
    options.locale = "C";
    PtySession session(options);
    start_screen(session);
    EXPECT_EQ(session.row(1), "+" + std::string(38, '-') + "+");
    // The first bar is the box's border. Then C4, a horizontal line, becomes -, B3, a vertical
    // one, becomes |, and 82, an é with no ASCII form, becomes a question mark.
    EXPECT_EQ(session.row(2).substr(0, 4), "|-|?");
}

TEST(Terminal, LinesFromARedirectedStandardInputAndKeysFromTheTerminal) {
    TempDir dir;
    // One line ends in CR LF and the other in LF alone; neither ending may show in the line read.
    write_file_bytes(dir.file("answers"), "first answer\r\nsecond\n");
    PtyOptions options = echo_options();
    options.stdin_file = dir.file("answers");
    PtySession session(options);
    start_screen(session);
    session.send("L");
    EXPECT_TRUE(session.wait_for_text("line:[first answer]")) << session.screen_text();
    session.send("L");
    EXPECT_TRUE(session.wait_for_text("line:[second]")) << session.screen_text();
}

TEST(Terminal, AnEndlessLineFromAStreamIsCutAndTheNextLineStillComes) {
    TempDir dir;
    // 3 << 20 is 3,145,728 characters before the first newline. Only 39 are shown, and the rest
    // must be thrown away up to that newline, or the second L would get more x's instead of
    // "next".
    write_file_bytes(dir.file("answers"), std::string(3 << 20, 'x') + "\nnext\n");
    PtyOptions options = echo_options();
    options.stdin_file = dir.file("answers");
    PtySession session(options);
    start_screen(session);
    session.send("L");
    EXPECT_TRUE(session.wait_for_text("line:[" + std::string(39, 'x') + "]"))
        << session.screen_text();
    session.send("L");
    EXPECT_TRUE(session.wait_for_text("line:[next]")) << session.screen_text();

    // A stream that never ends a line still answers (its zero bytes show as nothing).
    options.stdin_file = "/dev/zero";
    PtySession endless(options);
    start_screen(endless);
    endless.send("L");
    EXPECT_TRUE(endless.wait_for_text("line:[]")) << endless.screen_text();
}

TEST(Terminal, LineTypedOnTheKeyboardIsEditedAndNeverTakesKeys) {
    PtySession session(echo_options());
    start_screen(session);
    session.send("L");
    // Waiting for the prompt ensures that what follows is typed into the line and not taken as
    // keys.
    ASSERT_TRUE(session.wait_for_text("line?"));
    session.type("abx");
    session.key(VTERM_KEY_BACKSPACE);
    session.function_key(1);  // refused with a bell, its bytes go nowhere
    session.type("c");
    session.key(VTERM_KEY_ENTER);
    // a, b and x are typed, Backspace removes x, F1 adds nothing, and c makes abc.
    EXPECT_TRUE(session.wait_for_text("line:[abc]")) << session.screen_text();
    EXPECT_EQ(session.bells(), 1);
    // The row still ends with x and L, the keys pressed before the prompt; nothing typed into the
    // line was added to it.
    EXPECT_TRUE(codes_row(session).ends_with("120 76")) << codes_row(session);
}

// Each way out leaves the emulator on the normal screen and the terminal in its own modes.
TEST(Terminal, RestoredOnEveryWayOut) {
    // A killed status means the program must die by the signal itself, after putting the terminal
    // back, and not turn it into an exit code.
    struct Case {
        const char* name;
        std::function<void(PtySession&)> end;
        ExitStatus status;
    };
    const Case cases[] = {
        {"normal end", [](PtySession& s) { s.send("Q"); }, ExitStatus::exited(0)},
        {"Ctrl+C", [](PtySession& s) { s.character('c', VTERM_MOD_CTRL); },
         ExitStatus::killed(SIGINT)},
        {"SIGINT", [](PtySession& s) { kill(s.pid(), SIGINT); }, ExitStatus::killed(SIGINT)},
        {"SIGTERM", [](PtySession& s) { kill(s.pid(), SIGTERM); }, ExitStatus::killed(SIGTERM)},
        {"SIGHUP", [](PtySession& s) { kill(s.pid(), SIGHUP); }, ExitStatus::killed(SIGHUP)},
        {"SIGQUIT", [](PtySession& s) { kill(s.pid(), SIGQUIT); }, ExitStatus::killed(SIGQUIT)},
        {"SIGSEGV", [](PtySession& s) { kill(s.pid(), SIGSEGV); }, ExitStatus::killed(SIGSEGV)},
        {"SIGABRT", [](PtySession& s) { kill(s.pid(), SIGABRT); }, ExitStatus::killed(SIGABRT)},
        {"SIGBUS", [](PtySession& s) { kill(s.pid(), SIGBUS); }, ExitStatus::killed(SIGBUS)},
        {"SIGFPE", [](PtySession& s) { kill(s.pid(), SIGFPE); }, ExitStatus::killed(SIGFPE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends its program, so each needs a session of its own.
        PtySession session(echo_options());
        start_screen(session);
        // Without this the later check for the normal screen could pass on a program that never
        // left it.
        ASSERT_TRUE(session.alternate_screen());
        c.end(session);
        std::optional<ExitStatus> status = session.wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, c.status) << describe(*status);
        EXPECT_FALSE(session.alternate_screen());
        EXPECT_TRUE(session.modes_restored());
        // Line editing and echo, which raw mode turns off, are checked by name as well as through
        // the comparison of modes.
        EXPECT_TRUE(session.modes().c_lflag & ICANON);
        EXPECT_TRUE(session.modes().c_lflag & ECHO);
    }
}

TEST(Terminal, ClosedTerminalEndsTheProgramAsAHangUp) {
    PtySession session(echo_options());
    start_screen(session);
    session.hang_up();
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    // By the signal, or by the hang-up status when the read saw the terminal gone first.
    EXPECT_TRUE(*status == ExitStatus::killed(SIGHUP) || *status == ExitStatus::exited(129))
        << describe(*status);
}

TEST(Terminal, NoTerminalAtAll) {
    TempDir dir;
    // This run has no PtySession, so the outcome is judged by the exit status and the exact text
    // on standard error.
    PlainRun run = run_without_terminal({}, dir.path(), FLOWE_KEY_ECHO_BINARY);
    EXPECT_EQ(run.status, ExitStatus::exited(4)) << describe(run.status);
    EXPECT_EQ(run.err, "no terminal\n");
}

}  // namespace
