// A settings file that holds faults, from outside: in a terminal the start stops with every
// fault and its status and the terminal is left as the shell had it; --settings says the
// same; the commands for scripts, which need no settings, still run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "sheet/sheet.h"
#include "sheet/sheet_file.h"
#include "tests/e2e/pty_session.h"

namespace {

constexpr int EXIT_BAD_SETTINGS = 7;

// A folder for XDG_CONFIG_HOME whose settings file holds two faults, and the messages.
struct BadSettings {
    TempDir config;
    std::string faults;
    BadSettings() {
        mkdir(config.file("flowe").c_str(), 0700);
        const std::string conf = config.file("flowe/flowe.conf");
        write_file_bytes(conf, "gst-rate = 5\ngts-rate = 5\npst-base = prize\n");
        faults = conf + ":2: unknown setting gts-rate\n" + conf +
                 ":3: pst-base takes price or price-and-gst, not \"prize\"\n";
    }
};

TEST(BadSettingsFile, StopsTheStartAndLeavesTheTerminalAlone) {
    BadSettings bad;
    TempDir dir;
    PtyOptions options;
    options.args = {"trip"};
    options.directory = dir.path();
    options.environment = {"XDG_CONFIG_HOME=" + bad.config.path()};
    PtySession session(options);
    ASSERT_TRUE(session.started());
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::exited(EXIT_BAD_SETTINGS));
    // The messages and nothing else: no screen, no mode change, no question.
    std::string expected;
    for (char c : bad.faults) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(session.output(), expected);
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_TRUE(session.modes_restored());
    EXPECT_EQ(session.bells(), 0);
    EXPECT_NE(access(dir.file("TRIP.FLW").c_str(), F_OK), 0);
}

TEST(BadSettingsFile, SettingsSaysSoAndScriptsStillRun) {
    BadSettings bad;
    TempDir dir;
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.file_name = dir.file("TRIP.FLW");
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);

    ::setenv("XDG_CONFIG_HOME", bad.config.path().c_str(), 1);
    PlainRun settings = run_without_terminal({"--settings"}, dir.path());
    PlainRun csv = run_without_terminal({"--csv", "trip"}, dir.path());
    ::unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(settings.status, ExitStatus::exited(EXIT_BAD_SETTINGS));
    EXPECT_EQ(settings.err, bad.faults);
    EXPECT_EQ(settings.out, "");
    EXPECT_EQ(csv.status, ExitStatus::exited(0)) << csv.err;
    EXPECT_EQ(csv.err, "");
    EXPECT_TRUE(csv.out.ends_with("\r\n")) << csv.out;
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 20) << csv.out;
}

}  // namespace
