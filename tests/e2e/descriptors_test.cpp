// The process's descriptors as the shell may hand them over: a standard one closed (`2>&-`,
// `<&-`) never leaves its number free for the sheet, and a low limit on open files (`ulimit
// -n 5`) is raised so that a save and a kept copy still work, or the start is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/sheet_session.h"

namespace {

// A sheet with something in every record, so its bytes are no blank sheet's.
ExpenseSheet filled_sheet() {
    ExpenseSheet sheet = blank_sheet();
    for (ExpenseRecord& record : sheet.records) {
        typed_into(record.description, "Hotel, two nights");
        record.total = 120.5;
    }
    return sheet;
}

// Whether the file holds exactly that sheet; else its first bytes, which say what took it.
testing::AssertionResult holds(const std::string& path, const ExpenseSheet& sheet) {
    const std::string bytes = read_file_bytes(path);
    if (bytes == serialize_sheet(sheet)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << path << " begins with \"" << bytes.substr(0, 60) << '"';
}

// Where the program's descriptor `fd` leads, as the kernel names it.
std::string target_of(const PtySession& session, int fd) {
    std::error_code error;
    const std::string link = "/proc/" + std::to_string(session.pid()) + "/fd/" + std::to_string(fd);
    return std::filesystem::read_symlink(link, error).string();
}

TEST(ClosedStandardDescriptors, AreNeverTheSheets) {
    const std::vector<int> closed_sets[] = {{0}, {1}, {2}, {0, 1, 2}};
    for (const std::vector<int>& closed : closed_sets) {
        SCOPED_TRACE(testing::PrintToString(closed));
        TempDir dir;
        write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(filled_sheet()));
        PtyOptions options = options_in(dir, "TRIP.FLW");
        options.closed_descriptors = closed;
        PtySession session(options);
        ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
        for (int fd : closed) EXPECT_EQ(target_of(session, fd), "/dev/null") << fd;
        for (int fd = 0; fd < 3; ++fd) {
            EXPECT_EQ(target_of(session, fd).find("TRIP.FLW"), std::string::npos) << fd;
        }
    }
}

// With standard error closed, every way the run ends unasked keeps the work in the copy and
// leaves the sheet's bytes as they were: the message on leaving goes nowhere.
TEST(ClosedStandardDescriptors, TheMessageOnLeavingNeverGoesIntoTheSheet) {
    struct Case {
        const char* how;
        std::function<void(PtySession&)> end;
        ExitStatus status;
    };
    const Case cases[] = {
        {"hang-up", [](PtySession& s) { s.hang_up(); }, ExitStatus::killed(SIGHUP)},
        {"SIGTERM", [](PtySession& s) { kill(s.pid(), SIGTERM); }, ExitStatus::killed(SIGTERM)},
        {"SIGQUIT", [](PtySession& s) { kill(s.pid(), SIGQUIT); }, ExitStatus::killed(SIGQUIT)},
        {"SIGSEGV", [](PtySession& s) { kill(s.pid(), SIGSEGV); }, ExitStatus::killed(SIGSEGV)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        const ExpenseSheet before = filled_sheet();
        write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(before));
        PtyOptions options = options_in(dir, "TRIP.FLW");
        options.closed_descriptors = {2};
        PtySession session(options);
        ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
        ExpenseSheet now = before;
        ASSERT_TRUE(enter_date(session, now, "1/2")) << session.screen_text();
        c.end(session);
        std::optional<ExitStatus> status = session.wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, c.status) << describe(*status);
        EXPECT_TRUE(holds(dir.file("TRIP.FLW"), before));
        EXPECT_TRUE(holds(dir.file("TRIP.FLW.save"), now));
    }
}

// F2, a second change, then a hang-up: the sheet holds the first change and the copy the
// second, or the test says which of them was lost.
void save_then_hang_up(PtySession& session, const std::string& sheet_path,
                       const std::function<std::string()>& copy_path) {
    ExpenseSheet now = filled_sheet();
    ASSERT_TRUE(enter_date(session, now, "1/2")) << session.screen_text();
    session.function_key(2);
    session.wait_for(
        [&] { return holds(sheet_path, now) || session.screen_contains(SAVE_FAILED); });
    EXPECT_FALSE(session.screen_contains(SAVE_FAILED)) << session.screen_text();
    EXPECT_TRUE(holds(sheet_path, now));
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    ASSERT_TRUE(enter_date(session, now, "3/4")) << session.screen_text();
    session.hang_up();
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(ended_by_hang_up(*status)) << describe(*status);
    EXPECT_TRUE(holds(copy_path(), now));
}

TEST(TooFewDescriptors, ALowSoftLimitIsRaisedForTheSaveAndTheCopy) {
    rlimit inherited{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &inherited), 0);
    if (inherited.rlim_max != RLIM_INFINITY && inherited.rlim_max < 64) {
        GTEST_SKIP() << "the hard limit here is " << inherited.rlim_max;
    }
    for (rlim_t soft : {4, 5, 6}) {
        SCOPED_TRACE(soft);
        TempDir dir;
        write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(filled_sheet()));
        PtyOptions options = options_in(dir, "TRIP.FLW");
        options.open_files = rlimit{soft, inherited.rlim_max};
        PtySession session(options);
        ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
        save_then_hang_up(session, dir.file("TRIP.FLW"), [&] { return dir.file("TRIP.FLW.save"); });
    }
}

// The refusal names the count it needs; with a hard limit of exactly that count, the
// hungriest run still saves and keeps its copy: standard input from a file (so the terminal
// is a descriptor of its own), two locks after a save, and a copy that goes to a state
// folder several levels down, since the sheet's name leaves no room for ".save".
TEST(TooFewDescriptors, AHardLimitBelowTheNeedRefusesTheStartAndTheNeedIsEnough) {
    TempDir dir;
    const std::string name = std::string(251, 'T') + ".FLW";
    const std::string sheet_bytes = serialize_sheet(filled_sheet());
    write_file_bytes(dir.file(name), sheet_bytes);
    write_file_bytes(dir.file("answers"), "");
    PtyOptions options = options_in(dir, name);
    options.stdin_file = dir.file("answers");
    options.environment = {"XDG_STATE_HOME=" + dir.file("deep/er/state")};

    // Refused at once with this hard limit, nothing written: the count the message names.
    auto refused_with = [&](rlim_t hard) {
        SCOPED_TRACE(hard);
        options.open_files = rlimit{hard, hard};
        PtySession refused(options);
        std::optional<ExitStatus> status = refused.wait_exit();
        EXPECT_TRUE(status.has_value()) << refused.screen_text();
        EXPECT_EQ(status.value_or(ExitStatus{}), ExitStatus::exited(8));
        std::smatch found;
        const std::string text = refused.output();
        const std::regex message(
            "Fernlowe needs ([0-9]+) open files to save the sheet and keep unsaved work, and "
            "the limit is ([0-9]+) \\(ulimit -Hn\\)");
        EXPECT_TRUE(std::regex_search(text, found, message)) << text;
        if (found.empty()) return 0L;
        EXPECT_EQ(std::stol(found[2]), static_cast<long>(hard));
        EXPECT_EQ(read_file_bytes(dir.file(name)), sheet_bytes);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  2);
        return std::stol(found[1]);
    };
    const long needed = refused_with(5);
    ASSERT_GT(needed, 5);
    EXPECT_EQ(refused_with(static_cast<rlim_t>(needed - 1)), needed);

    options.open_files = rlimit{static_cast<rlim_t>(needed), static_cast<rlim_t>(needed)};
    PtySession session(options);
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    save_then_hang_up(session, dir.file(name), [&] {
        std::string copy;
        const std::string folder = dir.file("deep/er/state/flowe");
        if (!std::filesystem::is_directory(folder)) return copy;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            copy = entry.path().string();
        }
        return copy;
    });
}

}  // namespace
