// How Fernlowe ends, seen from outside: the usage and help texts with no terminal at all,
// and every way out of the editor leaving the terminal as the shell had it, with the exit
// status or signal that tells the truth and a copy of unsaved work where one is due.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>

#include "tests/e2e/pty_session.h"

namespace {

// Drives the built editor as a separate process and judges it by what a shell could see: exit
// status or signal, output, terminal state and the files left in a fresh directory. The first two
// tests run without a terminal through run_without_terminal. The others start a PtySession, answer
// the new-file question, wait for the editing screen, optionally make one change, and then end the
// program in some way. Checks come after the exit has been collected, because files and terminal
// modes are final only then.
TEST(ProgramWithoutTerminal, HelpAndUsage) {
    TempDir dir;
    PlainRun help = run_without_terminal({"--help"}, dir.path());
    EXPECT_EQ(help.status, ExitStatus::exited(0)) << describe(help.status);
    EXPECT_TRUE(help.out.starts_with("Usage: FLOWE <filename>\n")) << help.out;

    PlainRun usage = run_without_terminal({}, dir.path());
    EXPECT_EQ(usage.status, ExitStatus::exited(1)) << describe(usage.status);
    EXPECT_EQ(usage.out, "\nUsage: FLOWE <filename>\n");

    // Two names are refused with the same status as none.
    PlainRun two = run_without_terminal({"a", "b"}, dir.path());
    EXPECT_EQ(two.status, ExitStatus::exited(1));
}

// A single name is valid usage, so the failure here has its own status, 4 instead of 1. The empty
// directory shows that the refusal leaves no sheet behind.
TEST(ProgramWithoutTerminal, NewSheetNeedsATerminal) {
    TempDir dir;
    PlainRun run = run_without_terminal({"trip"}, dir.path());
    EXPECT_EQ(run.status, ExitStatus::exited(4)) << describe(run.status);
    EXPECT_NE(run.err.find("needs a terminal"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// One row of the table below. The rows are filled by position, so the order of the fields matters,
// above all for the two neighbouring flags at the end.
struct WayOut {
    const char* name;
    bool change_first;  // type into record 1's date before leaving
    std::function<void(PtySession&)> leave;
    ExitStatus status;
    bool sheet_saved;
    bool copy_kept;
};

// Esc, the answer to the save question, then yes to leave.
std::function<void(PtySession&)> leave_by_esc(std::string save_answer) {
    // The answer is captured by value because the lambda runs long after the parameter is gone. A
    // failed ASSERT inside it leaves only the lambda; the test then stops where wait_exit gives no
    // status.
    return [save_answer](PtySession& s) {
        s.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(s.wait_for_text("Save file? (Y/N)"));
        s.send(save_answer);
        ASSERT_TRUE(s.wait_for_text("Exit Fernlowe? (Y/N)"));
        s.send("y");
    };
}

TEST(ProgramExit, EveryWayOutRestoresTheTerminal) {
    const WayOut ways[] = {
        {"Esc, no save, leave", true, leave_by_esc("n"), ExitStatus::exited(0), false, false},
        {"Esc, save, leave", true, leave_by_esc("y"), ExitStatus::exited(0), true, false},
        {"Ctrl+C", true, [](PtySession& s) { s.character('c', VTERM_MOD_CTRL); },
         ExitStatus::killed(SIGINT), false, false},
        {"SIGINT", true, [](PtySession& s) { kill(s.pid(), SIGINT); }, ExitStatus::killed(SIGINT),
         false, false},
        {"SIGTERM, changed", true, [](PtySession& s) { kill(s.pid(), SIGTERM); },
         ExitStatus::killed(SIGTERM), false, true},
        {"SIGTERM, unchanged", false, [](PtySession& s) { kill(s.pid(), SIGTERM); },
         ExitStatus::killed(SIGTERM), false, false},
        {"SIGHUP, changed", true, [](PtySession& s) { kill(s.pid(), SIGHUP); },
         ExitStatus::killed(SIGHUP), false, true},
        {"SIGHUP, unchanged", false, [](PtySession& s) { kill(s.pid(), SIGHUP); },
         ExitStatus::killed(SIGHUP), false, false},
        {"SIGSEGV", true, [](PtySession& s) { kill(s.pid(), SIGSEGV); },
         ExitStatus::killed(SIGSEGV), false, true},
        {"SIGABRT", true, [](PtySession& s) { kill(s.pid(), SIGABRT); },
         ExitStatus::killed(SIGABRT), false, true},
        {"SIGQUIT, unchanged", false, [](PtySession& s) { kill(s.pid(), SIGQUIT); },
         ExitStatus::killed(SIGQUIT), false, false},
    };
    // Each case has its own directory, so a file left by one cannot satisfy the next. The session
    // is declared after the directory and so destroyed first, which ends the program before its
    // directory goes.
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        PtyOptions options;
        options.args = {"trip"};
        options.directory = dir.path();
        PtySession session(options);
        ASSERT_TRUE(session.wait_for_text("Is it a new file? (Y/N)"));
        session.send("y");
        ASSERT_TRUE(session.wait_for_text("PgUp,PgDn"));
        if (way.change_first) {
            session.type("1/2");
            session.key(VTERM_KEY_ENTER);
            // The cursor's move shows that the program has taken the entry; leaving sooner could
            // overtake the typed keys.
            ASSERT_TRUE(
                session.wait_for([&] { return session.cursor() == std::make_pair(3, 15); }));
        }
        // Without this, the later check that the alternate screen is off would also pass for a
        // program that never turned it on.
        ASSERT_TRUE(session.alternate_screen());

        way.leave(session);
        std::optional<ExitStatus> status = session.wait_exit();
        ASSERT_TRUE(status.has_value()) << session.screen_text();
        EXPECT_EQ(*status, way.status) << describe(*status);
        EXPECT_FALSE(session.alternate_screen());
        EXPECT_TRUE(session.modes_restored());
        // Comparing with the flag checks both directions: a missing file fails, and so does an
        // unexpected one.
        EXPECT_EQ(std::filesystem::exists(dir.file("TRIP.FLW")), way.sheet_saved);
        EXPECT_EQ(std::filesystem::exists(dir.file("TRIP.FLW.save")), way.copy_kept);
    }
}

TEST(ProgramExit, ClosedTerminalKeepsTheUnsavedWork) {
    TempDir dir;
    PtyOptions options;
    options.args = {"trip"};
    options.directory = dir.path();
    PtySession session(options);
    ASSERT_TRUE(session.wait_for_text("Is it a new file? (Y/N)"));
    session.send("y");
    ASSERT_TRUE(session.wait_for_text("PgUp,PgDn"));
    session.type("1/2");
    session.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for([&] { return session.cursor() == std::make_pair(3, 15); }));
    // From here the session has no terminal to read, so only the exit status and the files can be
    // checked.
    session.hang_up();
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::killed(SIGHUP)) << describe(*status);
    EXPECT_FALSE(std::filesystem::exists(dir.file("TRIP.FLW")));
    std::string copy = read_file_bytes(dir.file("TRIP.FLW.save"));
    // The size is asserted first, since substr throws when its start lies past the end.
    ASSERT_EQ(copy.size(), 1411u);
    EXPECT_EQ(copy.substr(5, 3), "1/2");
}

}  // namespace
