// A settings file that holds faults, from outside: in a terminal the start stops with every
// fault and its status and the terminal is left as the shell had it; --settings and --form
// say the same; the other commands for scripts, which need no settings, still run. And the
// claim form's PST total, set in the file, on the form --form writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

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

TEST(BadSettingsFile, SettingsAndFormSaySoTheOtherScriptsStillRun) {
    BadSettings bad;
    TempDir dir;
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.file_name = dir.file("TRIP.FLW");
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);

    ::setenv("XDG_CONFIG_HOME", bad.config.path().c_str(), 1);
    PlainRun settings = run_without_terminal({"--settings"}, dir.path());
    PlainRun csv = run_without_terminal({"--csv", "trip"}, dir.path());
    PlainRun form = run_without_terminal({"--form", "trip", "--name", "Jo"}, dir.path());
    ::unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(settings.status, ExitStatus::exited(EXIT_BAD_SETTINGS));
    EXPECT_EQ(settings.err, bad.faults);
    EXPECT_EQ(settings.out, "");
    EXPECT_EQ(csv.status, ExitStatus::exited(0)) << csv.err;
    EXPECT_EQ(csv.err, "");
    EXPECT_TRUE(csv.out.ends_with("\r\n")) << csv.out;
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 20) << csv.out;
    EXPECT_EQ(form.status, ExitStatus::exited(EXIT_BAD_SETTINGS));
    EXPECT_EQ(form.err, bad.faults);
    EXPECT_EQ(form.out, "");
}

TEST(FormPstTotal, OneLineMoreWithTheSettingAndTodaysFormWithout) {
    TempDir config;
    mkdir(config.file("flowe").c_str(), 0700);
    TempDir dir;
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.file_name = dir.file("TRIP.FLW");
    sheet.records[0].pst = 6.25;
    sheet.records[0].tax_gst = 4.46;
    sheet.records[1].pst = 0.7;
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    const std::vector<std::string> form = {"--form", "trip", "--personal", "3"};

    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    PlainRun without = run_without_terminal(form, dir.path());
    write_file_bytes(config.file("flowe/flowe.conf"), "form-pst-total = no\n");
    PlainRun with_no = run_without_terminal(form, dir.path());
    write_file_bytes(config.file("flowe/flowe.conf"), "# QST refunds\nform-pst-total = yes\n");
    PlainRun with_yes = run_without_terminal(form, dir.path());
    PlainRun settings = run_without_terminal({"--settings"}, dir.path());
    ::unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(without.status, ExitStatus::exited(0)) << without.err;
    EXPECT_EQ(with_no.out, without.out);
    const std::string gst = "  Total TAX/GST: 4.46\r\n";
    const std::size_t after = without.out.find(gst) + gst.size();
    ASSERT_NE(without.out.find(gst), std::string::npos) << without.out;
    EXPECT_EQ(with_yes.out,
              without.out.substr(0, after) + "  Total PST: 6.95\r\n" + without.out.substr(after));
    EXPECT_NE(settings.out.find("\n# from " + config.file("flowe/flowe.conf") +
                                ", line 2\nform-pst-total = yes\n"),
              std::string::npos)
        << settings.out;
}

}  // namespace
