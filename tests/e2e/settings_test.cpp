// A settings file that holds faults, from outside: in a terminal the start stops with every
// fault and its status and the terminal is left as the shell had it; --settings and --form
// say the same; the other commands for scripts, which need no settings, still run. The
// claim form's PST total, set in the file, on the form --form writes. And trips in folders
// of their own, each split at its own province's rates, a province given for one run over
// them, and a folder's file that others may write refused.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// A user's file for Ontario, and two trips with their own files: British Columbia's and
// Quebec's, as --settings --province writes them.
struct Trips {
    TempDir config;
    TempDir root;
    Trips() {
        mkdir(config.file("flowe").c_str(), 0700);
        write_file_bytes(config.file("flowe/flowe.conf"), ready_file("ON"));
        for (const char* folder : {"bc", "qc", "elsewhere"}) mkdir(root.file(folder).c_str(), 0755);
        write_file_bytes(root.file("bc/flowe.conf"), ready_file("BC"));
        write_file_bytes(root.file("qc/flowe.conf"), ready_file("QC"));
    }
    static std::string ready_file(const char* code) {
        TempDir here;
        return run_without_terminal({"--settings", "--province", code}, here.path()).out;
    }
    std::string config_home() const { return "XDG_CONFIG_HOME=" + config.path(); }
};

// F1 B on a total of 100.00, its rate left to the settings (Ctrl+D at the prompt), saved:
// the record as stored, or nothing when the run did not go so.
std::optional<ExpenseRecord> split_at_settings(const Trips& trips, const std::string& folder,
                                               std::vector<std::string> province) {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.records[0].total = 100.00;
    sheet.file_name = trips.root.file(folder + "/TRIP.FLW");
    EXPECT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    PtyOptions options;
    options.args = province;
    options.args.push_back(folder + "/trip");
    options.directory = trips.root.path();
    options.environment = {trips.config_home()};
    PtySession session(options);
    if (!session.wait_for_text("F1=TAX")) return std::nullopt;
    session.function_key(1);
    if (!session.wait_for_text("A=One tax  B=GST+PST  C=GST only")) return std::nullopt;
    session.type("B");
    if (!session.wait_for_text("Enter PST rate:")) return std::nullopt;
    session.send("\x04");
    if (!session.wait_for([&] {
            return session.row(5).find("100.00") != std::string::npos &&
                   session.row(7).starts_with("F1=TAX");
        })) {
        return std::nullopt;
    }
    session.key(VTERM_KEY_ESCAPE);
    if (!session.wait_for_text("Save file? (Y/N)")) return std::nullopt;
    session.type("Y");
    if (!session.wait_for_text("Exit Fernlowe? (Y/N)")) return std::nullopt;
    session.type("Y");
    if (session.wait_exit() != ExitStatus::exited(0)) return std::nullopt;
    if (load_sheet(sheet).result != LoadResult::Loaded) return std::nullopt;
    return sheet.records[0];
}

TEST(FolderSettings, EachTripSplitsAtItsFoldersRatesAndAProvinceOverBoth) {
    Trips trips;
    const struct {
        const char* folder;
        std::vector<std::string> province;
        double gst, pst;
    } cases[] = {
        {"bc", {}, 4.46, 6.25},
        {"qc", {}, 4.35, 8.68},
        // No file of its own: the user's, Ontario's 13 percent as the rate at B.
        {"elsewhere", {}, 4.24, 11.02},
        // Alberta's rules for this run alone: the GST, and no rate but 0.
        {"bc", {"--province", "AB"}, 4.76, 0.00},
        {"qc", {"--province", "ab"}, 4.76, 0.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.province.empty() ? "" : " under AB"));
        std::optional<ExpenseRecord> record = split_at_settings(trips, c.folder, c.province);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->tax_gst, c.gst);
        EXPECT_EQ(record->pst, c.pst);
    }
    // The folder's own settings again, the run under Alberta's having changed no file.
    EXPECT_EQ(split_at_settings(trips, "bc", {})->pst, 6.25);
}

TEST(FolderSettings, AFileOthersMayWriteIsRefusedAndNamed) {
    Trips trips;
    ASSERT_EQ(chmod(trips.root.file("qc/flowe.conf").c_str(), 0666), 0);
    ExpenseSheet blank;
    make_blank_sheet(blank);
    write_file_bytes(trips.root.file("qc/TRIP.FLW"), serialize_sheet(blank));
    write_file_bytes(trips.root.file("bc/TRIP.FLW"), serialize_sheet(blank));
    PtyOptions options;
    options.args = {"qc/trip"};
    options.directory = trips.root.path();
    options.environment = {trips.config_home()};
    PtySession session(options);
    ASSERT_TRUE(session.started());
    EXPECT_EQ(session.wait_exit(), ExitStatus::exited(EXIT_BAD_SETTINGS));
    EXPECT_EQ(session.output(), "qc/flowe.conf: others may write in it, so it is not read\r\n");
    EXPECT_FALSE(session.alternate_screen());

    ::setenv("XDG_CONFIG_HOME", trips.config.path().c_str(), 1);
    PlainRun form = run_without_terminal({"--form", "qc/trip"}, trips.root.path());
    PlainRun other =
        run_without_terminal({"--form", "bc/trip", "--personal", "0"}, trips.root.path());
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(form.status, ExitStatus::exited(EXIT_BAD_SETTINGS));
    EXPECT_EQ(form.err, "qc/flowe.conf: others may write in it, so it is not read\n");
    EXPECT_EQ(form.out, "");
    // Another folder's sheets are no business of it.
    EXPECT_EQ(other.status, ExitStatus::exited(0)) << other.err;
}

// --form lays each sheet's form out as its own folder has it; a trip's, as its first sheet's.
TEST(FolderSettings, EachFormAsItsFolderHasIt) {
    Trips trips;
    write_file_bytes(trips.root.file("qc/flowe.conf"), "form-pst-total = yes\n");
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.records[0].pst = 8.68;
    for (const char* folder : {"qc", "elsewhere"}) {
        write_file_bytes(trips.root.file(std::string(folder) + "/TRIP.FLW"),
                         serialize_sheet(sheet));
    }
    ::setenv("XDG_CONFIG_HOME", trips.config.path().c_str(), 1);
    PlainRun quebec = run_without_terminal({"--form", "qc/trip"}, trips.root.path());
    PlainRun other = run_without_terminal({"--form", "elsewhere/trip"}, trips.root.path());
    PlainRun trip =
        run_without_terminal({"--form", "qc/trip", "elsewhere/trip"}, trips.root.path());
    PlainRun trip_other =
        run_without_terminal({"--form", "elsewhere/trip", "qc/trip"}, trips.root.path());
    ::unsetenv("XDG_CONFIG_HOME");
    const std::string pst = "  Total PST: 8.68\r\n";
    EXPECT_NE(quebec.out.find(pst), std::string::npos) << quebec.out << quebec.err;
    EXPECT_EQ(other.out.find("Total PST"), std::string::npos) << other.out;
    EXPECT_NE(trip.out.find("  Total PST: 17.36\r\n"), std::string::npos) << trip.out;
    EXPECT_EQ(trip_other.out.find("Total PST"), std::string::npos) << trip_other.out;
}

// A disk that says no midway (a file-size limit; a full file system where one can be made
// here without root): the folder is made, no flowe.conf is left, empty or not, and the
// message and status say so.
TEST(ReadyFile, AWriteThatFailsLeavesNoFile) {
    TempDir dir;
    const std::string flowe = std::getenv("FLOWE_BINARY");
    // The limit in the child alone; SIGXFSZ ignored, so the write fails instead of killing it.
    PlainRun limited = run_without_terminal(
        {"-c",
         "trap '' XFSZ; ulimit -f 0; XDG_CONFIG_HOME=\"$1\" exec \"$0\" --settings "
         "--province BC --write",
         flowe, dir.file("config")},
        dir.path(), "/bin/sh");
    EXPECT_EQ(limited.status, ExitStatus::exited(6)) << limited.err;
    EXPECT_EQ(limited.err,
              "Cannot write " + dir.file("config/flowe/flowe.conf") + ": File too large\n");
    EXPECT_EQ(dir.names("config"), std::vector<std::string>{"flowe"});
    EXPECT_EQ(dir.names("config/flowe"), std::vector<std::string>{});

    // A small file system of its own, filled, in a namespace where this user is root.
    mkdir(dir.file("small").c_str(), 0700);
    PlainRun full = run_without_terminal(
        {"-rm", "/bin/sh", "-c",
         "mount -t tmpfs -o size=64k tmpfs \"$1\" 2>/dev/null || exit 77; "
         "cat /dev/zero > \"$1/filler\" 2>/dev/null; "
         "\"$0\" --settings --province BC --write \"$1\"; echo \"status $?\"; ls -A \"$1\"",
         flowe, dir.file("small")},
        dir.path(), "/usr/bin/unshare");
    if (full.status == ExitStatus::exited(77) || full.status == ExitStatus::exited(127) ||
        full.status == ExitStatus::exited(1)) {
        std::printf("no small file system can be made here (%s): that case is left out\n",
                    full.err.c_str());
        return;
    }
    EXPECT_EQ(full.out, "status 6\nfiller\n");
    EXPECT_EQ(full.err,
              "Cannot write " + dir.file("small/flowe.conf") + ": No space left on device\n");
}

}  // namespace
