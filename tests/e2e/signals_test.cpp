// Every signal that can end a run, a terminal that stopped reading, and writes over the
// file-size limit: the work is kept, the terminal is put back, and the exit status tells
// which signal ended the run.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/sheet_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// A sheet whose records hold long descriptions, so each report is well over 1000 bytes.
ExpenseSheet described_sheet() {
    ExpenseSheet sheet = blank_sheet();
    for (ExpenseRecord& record : sheet.records) {
        typed_into(record.description, "Hotel, two nights, taxes");
    }
    return sheet;
}

// Types 1/2 over record 1's date; returns the sheet the program then holds.
ExpenseSheet change_date(PtySession& session, ExpenseSheet sheet) {
    EXPECT_TRUE(enter_date(session, sheet, "1/2")) << session.screen_text();
    return sheet;
}

// Whether the file holds exactly that sheet (a failure then prints no kilobytes of bytes).
enum class Fate {
    Kept,     // ends by the signal once the work is kept
    Crashed,  // ends by the signal at once, nothing written (the user's Ctrl+C)
    Ignored,  // goes on as if nothing came
};

struct SignalCase {
    int signal_number;
    Fate fate;
};

TEST(Signals, EachSignalEndsTheRunTruthfullyOrIsIgnored) {
    const SignalCase cases[] = {
        {SIGHUP, Fate::Kept},
        {SIGTERM, Fate::Kept},
        {SIGUSR1, Fate::Kept},
        {SIGUSR2, Fate::Kept},
        {SIGALRM, Fate::Kept},
        {SIGVTALRM, Fate::Kept},
        {SIGPROF, Fate::Kept},
        {SIGXCPU, Fate::Kept},
        {SIGPWR, Fate::Kept},
        {SIGSTKFLT, Fate::Kept},
        {SIGIO, Fate::Kept},
        {SIGRTMIN, Fate::Kept},
        {SIGRTMIN + 7, Fate::Kept},
        {SIGRTMAX, Fate::Kept},
        // A fault or an abort keeps the work from the handler itself.
        {SIGTRAP, Fate::Kept},
        {SIGSYS, Fate::Kept},
        {SIGQUIT, Fate::Kept},
        {SIGBUS, Fate::Kept},
        {SIGFPE, Fate::Kept},
        {SIGILL, Fate::Kept},
        {SIGINT, Fate::Crashed},
        {SIGPIPE, Fate::Ignored},
        {SIGXFSZ, Fate::Ignored},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(strsignal(c.signal_number));
        TempDir dir;
        const ExpenseSheet before = described_sheet();
        auto session = start_on_sheet(dir, before);
        ASSERT_TRUE(session);
        const ExpenseSheet now = change_date(*session, before);
        ASSERT_TRUE(session->alternate_screen());

        kill(session->pid(), c.signal_number);
        if (c.fate == Fate::Ignored) {
            // Still editing: the next key moves on, and Esc leaves as usual.
            session->key(VTERM_KEY_PAGEDOWN);
            EXPECT_TRUE(wait_idle_on(*session, 2)) << session->screen_text();
            session->key(VTERM_KEY_ESCAPE);
            ASSERT_TRUE(session->wait_for_text(SAVE_QUESTION));
            session->type("n");
            ASSERT_TRUE(session->wait_for_text(EXIT_QUESTION));
            session->type("y");
        }
        std::optional<ExitStatus> status = session->wait_exit();
        ASSERT_TRUE(status.has_value()) << session->screen_text();
        if (c.fate == Fate::Ignored) {
            EXPECT_EQ(*status, ExitStatus::exited(0)) << describe(*status);
        } else {
            EXPECT_EQ(*status, ExitStatus::killed(c.signal_number)) << describe(*status);
        }
        EXPECT_FALSE(session->alternate_screen());
        EXPECT_TRUE(session->modes_restored());
        EXPECT_TRUE(holds(dir.file("TRIP.FLW"), before));
        if (c.fate == Fate::Kept) {
            EXPECT_TRUE(holds(dir.file("TRIP.FLW.save"), now));
            EXPECT_TRUE(session->screen_contains("were kept in TRIP.FLW.save"))
                << session->screen_text();
        } else {
            EXPECT_EQ(files_in(dir), std::set<std::string>{"TRIP.FLW"});
        }
    }
}

TEST(Signals, ACrashKeepsTheWorkFromTheHandlerItself) {
    // The test build crashes on F5 when asked: after a change, the handler writes the copy
    // with no more open bits than the sheet's, puts the terminal back and ends by the
    // crash's own signal. A stack that overflowed is covered by the handler's own stack.
    struct Case {
        const char* how;
        int signal_number;
    };
    for (Case c : {Case{"segv", SIGSEGV}, Case{"abort", SIGABRT}, Case{"overflow", SIGSEGV}}) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        const ExpenseSheet before = described_sheet();
        write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(before));
        ASSERT_EQ(chmod(dir.file("TRIP.FLW").c_str(), 0600), 0);
        PtyOptions options = options_in(dir, "TRIP.FLW");
        options.environment = {std::string("FLOWE_TEST_CRASH=") + c.how,
                               "XDG_STATE_HOME=" + dir.file("state")};
        PtySession session(options);
        ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
        const ExpenseSheet now = change_date(session, before);
        session.function_key(5);
        std::optional<ExitStatus> status = session.wait_exit();
        ASSERT_TRUE(status.has_value()) << session.screen_text();
        EXPECT_EQ(*status, ExitStatus::killed(c.signal_number)) << describe(*status);
        EXPECT_FALSE(session.alternate_screen());
        EXPECT_TRUE(session.modes_restored());
        EXPECT_TRUE(holds(dir.file("TRIP.FLW"), before));
        EXPECT_TRUE(holds(dir.file("TRIP.FLW.save"), now));
        struct stat st {};
        ASSERT_EQ(stat(dir.file("TRIP.FLW.save").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(
            session.screen_contains("Unsaved changes to TRIP.FLW were kept in TRIP.FLW.save"))
            << session.screen_text();
    }
}

TEST(Signals, ACrashCopyThatCannotGoBesideTheSheetGoesToTheStateFolder) {
    // A name with no room for ".save": the handler makes the state folder, owner-only.
    TempDir dir;
    const std::string name = std::string(251, 'T') + ".FLW";
    write_file_bytes(dir.file(name), serialize_sheet(blank_sheet()));
    PtyOptions options = options_in(dir, name);
    options.environment = {"FLOWE_TEST_CRASH=abort", "XDG_STATE_HOME=" + dir.file("state")};
    PtySession session(options);
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    const ExpenseSheet now = change_date(session, blank_sheet());
    session.function_key(5);
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::killed(SIGABRT)) << describe(*status);
    const std::string folder = dir.file("state/flowe");
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        copies.push_back(entry.path().string());
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(holds(copies[0], now));
    EXPECT_NE(session.output().find("were kept in " + copies[0]), std::string::npos)
        << session.screen_text();
}

TEST(Signals, ACrashKeepsNothingWhenNothingIsUnsavedOrTheCopyTakesTooLong) {
    struct Case {
        const char* what;
        bool change;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"nothing unsaved", false, {"FLOWE_TEST_CRASH=segv"}},
        // The test build makes the copy take a second; a quarter of one is all it gets.
        {"a copy that takes a second", true, {"FLOWE_TEST_CRASH=segv", "FLOWE_TEST_SLOW_COPY=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(blank_sheet()));
        PtyOptions options = options_in(dir, "TRIP.FLW");
        options.environment = c.environment;
        PtySession session(options);
        ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
        if (c.change) change_date(session, blank_sheet());
        session.function_key(5);
        std::optional<ExitStatus> status = session.wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, ExitStatus::killed(SIGSEGV)) << describe(*status);
        EXPECT_TRUE(session.modes_restored());
        EXPECT_EQ(files_in(dir), std::set<std::string>{"TRIP.FLW"});
    }
}

// The system call the process waits in now, or -1 when it runs or cannot be read.
long waiting_in(pid_t pid) {
    std::string line = read_file_bytes("/proc/" + std::to_string(pid) + "/syscall");
    if (line.empty() || line[0] < '0' || line[0] > '9') return -1;
    return std::stol(line);
}

// The read calls the process has made, from the kernel's count; -1 when it cannot be read.
long read_calls(pid_t pid) {
    std::string io = read_file_bytes("/proc/" + std::to_string(pid) + "/io");
    std::size_t at = io.find("syscr: ");
    return at == std::string::npos ? -1 : std::stol(io.substr(at + 7));
}

// Drives the editor to redraw the whole screen again and again without our reading its
// output, until it has waited in write() for a while: the terminal's buffer is full. Each
// key goes once the program has read the one before and waits again, so each is drawn:
// keys already waiting would be drawn once, after the last of them.
bool stall_output(PtySession& session) {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    for (int key = 0; Clock::now() < deadline; ++key) {
        long reads_before = read_calls(session.pid());
        if (key % 2 == 0) {
            session.function_key(5);  // the about box, then the main screen: two full screens
        } else {
            session.send(" ");
        }
        bool taken = false;
        Clock::time_point in_write_since = Clock::now();
        for (;;) {
            long call = waiting_in(session.pid());
            taken = taken || read_calls(session.pid()) != reads_before;
            if (call != SYS_write) in_write_since = Clock::now();
            if (Clock::now() - in_write_since > std::chrono::milliseconds(50)) return true;
            if (taken && (call == SYS_poll || call == SYS_ppoll)) break;
            if (Clock::now() > deadline) return false;
            poll(nullptr, 0, 1);
        }
    }
    return false;
}

// Each trial is a case of its own, so they run side by side: whether the copy comes in
// time can depend on where the output stalled, so each signal is tried a few times on every
// run, and FLOWE_SOAK_TRIALS times on a long one.
int stall_trials() {
    const char* trials = std::getenv("FLOWE_SOAK_TRIALS");
    const int asked = trials ? std::atoi(trials) : 0;
    return asked > 0 ? asked : 3;
}
class StalledTerminal : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(StalledTerminal, StillLetsTheCopyBeWrittenAtOnce) {
    const int signal_number = std::get<0>(GetParam());
    const ExpenseSheet before = described_sheet();
    TempDir dir;
    auto session = start_on_sheet(dir, before);
    ASSERT_TRUE(session);
    const std::string expected = serialize_sheet(change_date(*session, before));
    ASSERT_TRUE(stall_output(*session));

    kill(session->pid(), signal_number);
    Clock::time_point signalled = Clock::now();
    while (read_file_bytes(dir.file("TRIP.FLW.save")) != expected &&
           Clock::now() - signalled < std::chrono::seconds(1)) {
        poll(nullptr, 0, 2);
    }
    EXPECT_TRUE(read_file_bytes(dir.file("TRIP.FLW.save")) == expected)
        << "no copy within a second";
    std::optional<ExitStatus> status = session->wait_exit_unread();
    EXPECT_TRUE(status == ExitStatus::killed(signal_number))
        << (status ? describe(*status) : "still running");
    EXPECT_TRUE(session->modes_restored());
    EXPECT_TRUE(holds(dir.file("TRIP.FLW"), before));
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal,
                         ::testing::Combine(::testing::Values(SIGHUP, SIGTERM),
                                            ::testing::Range(0, stall_trials())),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "SIG" + std::string(sigabbrev_np(std::get<0>(info.param))) +
                                    "_trial" + std::to_string(std::get<1>(info.param));
                         });

// Fernlowe under a file-size limit of 1000 bytes: the sheet (1411 bytes) and the reports
// cannot be written whole.
std::unique_ptr<PtySession> start_limited(const TempDir& dir, const ExpenseSheet& sheet) {
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(sheet));
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.binary = "/usr/bin/prlimit";
    const char* flowe = std::getenv("FLOWE_BINARY");
    options.args = {"--fsize=1000", flowe ? flowe : "flowe", "TRIP.FLW"};
    options.environment = {"XDG_STATE_HOME=" + dir.file("state")};
    auto session = std::make_unique<PtySession>(options);
    if (!wait_idle_on(*session, 1)) return nullptr;
    return session;
}

TEST(Signals, WritesOverTheFileSizeLimitFailWithTheirMessage) {
    TempDir dir;
    const ExpenseSheet before = described_sheet();
    auto session = start_limited(dir, before);
    ASSERT_TRUE(session);
    change_date(*session, before);

    session->function_key(2);
    ASSERT_TRUE(session->wait_for_text(SAVE_FAILED)) << session->screen_text();
    session->type(" ");
    ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();

    session->function_key(4);
    ASSERT_TRUE(session->wait_for_text(OUTPUT_MENU)) << session->screen_text();
    session->type("b");
    ASSERT_TRUE(session->wait_for_text("Unable to write TRIP.CSV")) << session->screen_text();
    session->type(" ");
    ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();

    // Still running with the edit in memory; no copy fits anywhere under this limit, and
    // the message says so.
    kill(session->pid(), SIGTERM);
    std::optional<ExitStatus> status = session->wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::killed(SIGTERM)) << describe(*status);
    EXPECT_FALSE(session->alternate_screen());
    EXPECT_TRUE(session->modes_restored());
    EXPECT_TRUE(session->screen_contains("Could not keep the unsaved changes to TRIP.FLW"))
        << session->screen_text();
    EXPECT_TRUE(holds(dir.file("TRIP.FLW"), before));
    EXPECT_EQ(files_in(dir), (std::set<std::string>{"TRIP.FLW", "state"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("state/flowe")));
}

}  // namespace
