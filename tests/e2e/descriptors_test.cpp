// The process's descriptors as the shell may hand them over: a standard one closed (`2>&-`,
// `<&-`) never leaves its number free for the sheet.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

}  // namespace
