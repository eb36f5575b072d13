// The settings file: where it is, the lines it takes and every fault it can hold, named by
// file and line; files that cannot be read; the settings written back as a file. Then the
// whole program: the rules and the starting rate reach F1, no file keeps every first-version
// result, a bad file stops the start before a terminal is opened, --settings, the claim
// form's PST total, and each province's ready file against the README's table of them;
// the language, from the file or the command line, and what the run says in it.
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/language_option.h"
#include "app/program.h"
#include "console/testing/memory_terminal.h"
#include "sheet/sheet.h"
#include "sheet/sheet_file.h"
#include "tests/support/files.h"

namespace {

// This path is a label for the tests that call parse_settings() directly: they pass the text
// themselves, so nothing has to exist here, and the name comes back in the fault messages and in
// the written-back file.
const std::string FILE_NAME = "/home/ann/.config/flowe/flowe.conf";

// A settings text and the four values it must leave behind. A setting the text does not mention is
// listed at its default: 7, PriceAndGst, false and 0.
struct GoodCase {
    const char* text;
    double gst_rate;
    PstBase pst_base;
    bool round_taxes;
    // A float, unlike gst_rate, because the values are compared exactly: 9.975f widened to double
    // is not equal to the double 9.975, so a row needs the f suffix where a float cannot hold the
    // number exactly.
    float tax_rate;
};

TEST(Settings, GoodLines) {
    const GoodCase cases[] = {
        {"", 7, PstBase::PriceAndGst, false, 0},
        {"gst-rate = 5", 5, PstBase::PriceAndGst, false, 0},
        {"  gst-rate=9.975 \t\n", 9.975, PstBase::PriceAndGst, false, 0},
        {"gst-rate = 0\n", 0, PstBase::PriceAndGst, false, 0},
        {"gst-rate = 100", 100, PstBase::PriceAndGst, false, 0},
        {"# a comment\n\n   # an indented one = 3\n\t\npst-base = price", 7, PstBase::Price, false,
         0},
        {"pst-base = price-and-gst", 7, PstBase::PriceAndGst, false, 0},
        {"round-taxes = yes", 7, PstBase::PriceAndGst, true, 0},
        {"round-taxes = no", 7, PstBase::PriceAndGst, false, 0},
        {"tax-rate = 0", 7, PstBase::PriceAndGst, false, 0},
        {"tax-rate = 100", 7, PstBase::PriceAndGst, false, 100},
        {"tax-rate = 9.975", 7, PstBase::PriceAndGst, false, 9.975f},
        {"tax-rate = 1E1", 7, PstBase::PriceAndGst, false, 10},  // as the rate prompts read it
        {"gst-rate = 5\r\npst-base = price\r\nround-taxes = yes\r\ntax-rate = 7\r\n", 5,
         PstBase::Price, true, 7},
        // A byte-order mark before the first line, as some editors write one.
        {"\xEF\xBB\xBFgst-rate = 5\ntax-rate = 13", 5, PstBase::PriceAndGst, false, 13},
        {"\xEF\xBB\xBF# Ontario\ngst-rate = 5", 5, PstBase::PriceAndGst, false, 0},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsRead read = parse_settings(c.text, FILE_NAME);
        EXPECT_TRUE(read.faults.empty()) << read.faults.front();
        EXPECT_EQ(read.settings.sales_tax.rules.gst_rate, c.gst_rate);
        EXPECT_EQ(read.settings.sales_tax.rules.pst_base, c.pst_base);
        EXPECT_EQ(read.settings.sales_tax.rules.round_taxes, c.round_taxes);
        EXPECT_EQ(read.settings.sales_tax.starting_rate, c.tax_rate);
    }
    EXPECT_FALSE(parse_settings("", FILE_NAME).settings.form.pst_total);
    EXPECT_TRUE(parse_settings("form-pst-total = yes", FILE_NAME).settings.form.pst_total);
    EXPECT_FALSE(parse_settings("form-pst-total=no", FILE_NAME).settings.form.pst_total);
    EXPECT_STREQ(parse_settings("province = QC", FILE_NAME).settings.province, "QC");
    EXPECT_STREQ(parse_settings("province = nu", FILE_NAME).settings.province, "NU");
    EXPECT_STREQ(parse_settings("province = none", FILE_NAME).settings.province, "");
    // A GST of -0 is a plain 0.
    EXPECT_FALSE(
        std::signbit(parse_settings("gst-rate = -0", FILE_NAME).settings.sales_tax.rules.gst_rate));
}

TEST(Settings, EveryBadLineIsAFaultNamedByFileAndLine) {
    const struct {
        const char* line;
        const char* fault;  // after "FILE:1: "
    } cases[] = {
        {"gts-rate = 5", "unknown setting gts-rate"},
        {"GST-RATE = 5", "unknown setting GST-RATE"},
        {"gst rate = 5", "unknown setting gst rate"},
        {"gst-rate 5", "no '=' in \"gst-rate 5\""},
        {"= 5", "no setting before '='"},
        {"gst-rate =", "gst-rate takes a percentage from 0 to 100, not \"\""},
        {"gst-rate = 5%", "gst-rate takes a percentage from 0 to 100, not \"5%\""},
        {"gst-rate = 100.5", "gst-rate takes a percentage from 0 to 100, not \"100.5\""},
        {"gst-rate = -1", "gst-rate takes a percentage from 0 to 100, not \"-1\""},
        {"gst-rate = nan", "gst-rate takes a percentage from 0 to 100, not \"nan\""},
        {"gst-rate = 5 # GST", "gst-rate takes a percentage from 0 to 100, not \"5 # GST\""},
        {"pst-base = Price", "pst-base takes price or price-and-gst, not \"Price\""},
        {"pst-base = gst", "pst-base takes price or price-and-gst, not \"gst\""},
        {"round-taxes = true", "round-taxes takes yes or no, not \"true\""},
        {"tax-rate = seven", "tax-rate takes a percentage from 0 to 100, not \"seven\""},
        {"tax-rate = 7abc", "tax-rate takes a percentage from 0 to 100, not \"7abc\""},
        {"tax-rate = 1e39", "tax-rate takes a percentage from 0 to 100, not \"1e39\""},
        // A rate no receipt carries: F1 would store a GST of millions against a small bill.
        {"tax-rate = -99.99999", "tax-rate takes a percentage from 0 to 100, not \"-99.99999\""},
        {"tax-rate = -7", "tax-rate takes a percentage from 0 to 100, not \"-7\""},
        {"tax-rate = 100.5", "tax-rate takes a percentage from 0 to 100, not \"100.5\""},
        {"form-pst-total = 1", "form-pst-total takes yes or no, not \"1\""},
        {"form-pst-total = Yes", "form-pst-total takes yes or no, not \"Yes\""},
        {"language = FR", "language takes en or fr, not \"FR\""},
        {"language = fr_CA", "language takes en or fr, not \"fr_CA\""},
        {"province = XX", "province takes a province's or territory's code or none, not \"XX\""},
        {"province = None",
         "province takes a province's or territory's code or none, not \"None\""},
        {"province = BC ON",
         "province takes a province's or territory's code or none, not \"BC ON\""},
        // Nothing from the file can steer the terminal the message is shown on.
        {"\x1b[2J = 1", "unknown setting ?[2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SettingsRead read = parse_settings(c.line, FILE_NAME);
        ASSERT_EQ(read.faults.size(), 1u);
        EXPECT_EQ(read.faults[0], FILE_NAME + ":1: " + c.fault);
    }
    // Only the file may begin with a byte-order mark, not a line after its first.
    SettingsRead marked = parse_settings("\n\xEF\xBB\xBFgst-rate = 5", FILE_NAME);
    ASSERT_EQ(marked.faults.size(), 1u);
    EXPECT_TRUE(marked.faults[0].starts_with(FILE_NAME + ":2: unknown setting "))
        << marked.faults[0];
}

TEST(Settings, AllFaultsAreKeptInTheFilesOrder) {
    SettingsRead read = parse_settings(
        "gst-rate = 5\n"
        "gts-rate = 5\n"
        "\n"
        "pst-base = price\n"
        "round-taxes\n"
        "gst-rate = 7\n",
        FILE_NAME);
    const std::vector<std::string> faults = {
        FILE_NAME + ":2: unknown setting gts-rate",
        FILE_NAME + ":5: no '=' in \"round-taxes\"",
        // Two values for one setting: neither is guessed at.
        FILE_NAME + ":6: gst-rate is set again (first on line 1)",
    };
    // Comparing whole vectors checks the number of faults and their order as well as the texts.
    EXPECT_EQ(read.faults, faults);
    EXPECT_EQ(read.line_of[0], 1);
    EXPECT_EQ(read.line_of[1], 4);
}

TEST(Settings, WhereTheFileIs) {
    // The first argument is the XDG_CONFIG_HOME value and the second is HOME. Passing them in lets
    // these cases run without changing the environment.
    EXPECT_EQ(settings_path("/cfg", "/home/ann"), "/cfg/flowe/flowe.conf");
    // XDG_CONFIG_HOME counts only when absolute.
    EXPECT_EQ(settings_path("cfg", "/home/ann"), "/home/ann/.config/flowe/flowe.conf");
    EXPECT_EQ(settings_path("", "/home/ann"), "/home/ann/.config/flowe/flowe.conf");
    EXPECT_EQ(settings_path(nullptr, "/home/ann"), "/home/ann/.config/flowe/flowe.conf");
    // Without HOME, the user's home folder from the user database.
    const std::string from_database = settings_path(nullptr, nullptr);
    // What the user database holds depends on the account running the test, so an empty result is
    // accepted and a path is checked for its shape alone.
    if (!from_database.empty()) {
        EXPECT_EQ(from_database.front(), '/');
        EXPECT_TRUE(from_database.ends_with("/.config/flowe/flowe.conf"));
    }
}

// Gives each test its own temporary folder, so files made by one test cannot be seen by another. A
// name may include a subfolder, which the tests create before writing into it.
class SettingsFile : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    void write(const std::string& name, const std::string& text) const {
        test_support::write_file(path(name), text);
    }
    test_support::TempDir dir_;
};

TEST_F(SettingsFile, MissingFileGivesEveryDefault) {
    write("plain", "");
    for (const std::string& name : {path("flowe.conf"), path("plain/flowe.conf")}) {
        SettingsRead read = read_settings(name);
        EXPECT_FALSE(read.found);
        EXPECT_TRUE(read.faults.empty());
        EXPECT_EQ(read.settings.sales_tax.rules.gst_rate, 7);
        EXPECT_EQ(read.settings.sales_tax.rules.pst_base, PstBase::PriceAndGst);
        EXPECT_FALSE(read.settings.sales_tax.rules.round_taxes);
        EXPECT_EQ(read.settings.sales_tax.starting_rate, 0);
    }
    EXPECT_FALSE(read_settings("").found);
}

TEST_F(SettingsFile, WhatIsNoSettingsFileIsAFault) {
    ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    write("large", std::string(64 * 1024, '#') + "\n");
    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"folder", "not a regular file"},
        {"fifo", "not a regular file"},  // and no writer is waited for
        {"large", "larger than 65536 bytes, so no settings file"},
    };
    for (const auto& c : cases) {
        SettingsRead read = read_settings(path(c.name));
        ASSERT_EQ(read.faults.size(), 1u) << c.name;
        EXPECT_EQ(read.faults[0], path(c.name) + ": " + c.fault);
    }
    write("file", "gst-rate = 5\n");
    EXPECT_EQ(read_settings(path("file")).settings.sales_tax.rules.gst_rate, 5);
}

// A file the user may see but not read is a fault; one in a folder the user may not even
// search (another user's home) is no file of theirs.
TEST_F(SettingsFile, UnreadableFileIsAFaultAFolderClosedToTheUserHoldsNone) {
    ASSERT_EQ(mkdir(path("closed").c_str(), 0700), 0);
    write("closed/flowe.conf", "gst-rate = 5\n");
    write("locked.conf", "gst-rate = 5\n");
    ASSERT_EQ(chmod(path("locked.conf").c_str(), 0), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    // Root reads any file: read as an ordinary user in a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
        SettingsRead locked = read_settings(path("locked.conf"));
        if (locked.faults !=
            std::vector<std::string>{path("locked.conf") + ": cannot be read: Permission denied"}) {
            _exit(91);
        }
        SettingsRead closed = read_settings(path("closed/flowe.conf"));
        const bool none = !closed.found && closed.faults.empty();
        _exit(none && closed.settings.sales_tax.rules.gst_rate == 7 ? 0 : 92);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Settings, WrittenBackAsAFileThatReadsTheSame) {
    SettingsRead read = parse_settings("# mine\npst-base = price\ntax-rate = 9.975\n", FILE_NAME);
    SettingsRead none_beside;
    none_beside.path = "trips/bc/flowe.conf";
    const std::string text = settings_file_text(settings_in_force("trips/bc", read, none_beside));
    const std::string from = "\n# from " + FILE_NAME + ", line ";
    EXPECT_EQ(text, "# Fernlowe's settings in force for a sheet in trips/bc\n# read from " +
                        FILE_NAME + "\n# no file trips/bc/flowe.conf\n" +
                        "\n# the default\ngst-rate = 7\n" + from + "2\npst-base = price\n" +
                        "\n# the default\nround-taxes = no\n" + from + "3\ntax-rate = 9.975\n" +
                        "\n# the default\nform-pst-total = no\n" +
                        "\n# the default\nprovince = none\n");
    const GoodCase cases[] = {
        {"gst-rate = 9.975\npst-base = price\nround-taxes = yes\ntax-rate = 99.99999", 9.975,
         PstBase::Price, true, 99.99999f},
        {"tax-rate = 1e-45\ngst-rate = 0.1", 0.1, PstBase::PriceAndGst, false, 1e-45f},
        {"", 7, PstBase::PriceAndGst, false, 0},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsRead again = parse_settings(
            settings_file_text(settings_in_force(".", parse_settings(c.text, FILE_NAME), {})),
            FILE_NAME);
        EXPECT_TRUE(again.faults.empty());
        EXPECT_EQ(again.settings.sales_tax.rules.gst_rate, c.gst_rate);
        EXPECT_EQ(again.settings.sales_tax.rules.pst_base, c.pst_base);
        EXPECT_EQ(again.settings.sales_tax.rules.round_taxes, c.round_taxes);
        EXPECT_EQ(again.settings.sales_tax.starting_rate, c.tax_rate);
    }
}

// No file at all: the first version's rules, said first, with the way to today's.
TEST(Settings, NoFileSaysTheRulesAreTheFirstVersions) {
    SettingsRead none = read_settings("/nowhere/flowe/flowe.conf");
    SettingsRead none_beside;
    none_beside.path = "flowe.conf";
    const std::string text = settings_file_text(settings_in_force(".", none, none_beside));
    EXPECT_TRUE(text.starts_with(
        "# No settings file: these are the rules of Fernlowe's first version, GST at 7 percent\n"
        "# and the PST charged on the price with its GST. Today's taxes of a province or\n"
        "# territory, in a file of your own:\n"
        "#     flowe --settings --province CODE --write\n"
        "# (CODE: ON NS NB NL PE BC SK MB QC AB YT NT NU)\n"
        "# Fernlowe's settings in force for a sheet in this folder\n"
        "# no file /nowhere/flowe/flowe.conf\n# no file flowe.conf\n"))
        << text;
    // Any file, or the option, and the rules are someone's choice: nothing more is said.
    const std::string with_file =
        settings_file_text(settings_in_force(".", parse_settings("", FILE_NAME), none_beside));
    EXPECT_TRUE(with_file.starts_with("# Fernlowe's settings in force")) << with_file;
    const std::string with_option =
        settings_file_text(settings_in_force(".", none, none_beside, province_option("AB")));
    EXPECT_TRUE(with_option.starts_with("# Fernlowe's settings in force")) << with_option;
}

// The user's file, then the folder's, then a province for the run: each setting from the
// last that sets it, and named so.
TEST(Settings, LayersKeyByKey) {
    const std::string FOLDER_FILE = "trips/bc/flowe.conf";
    const SettingsRead user = parse_settings(
        "gst-rate = 5\ntax-rate = 13\nprovince = ON\nform-pst-total = yes\n", FILE_NAME);
    const SettingsRead beside =
        parse_settings("# BC\npst-base = price\ntax-rate = 7\nprovince = bc\n", FOLDER_FILE);

    SettingsInForce both = settings_in_force("trips/bc", user, beside);
    EXPECT_EQ(both.settings.sales_tax.rules.gst_rate, 5);
    EXPECT_EQ(both.settings.sales_tax.rules.pst_base, PstBase::Price);
    EXPECT_FALSE(both.settings.sales_tax.rules.round_taxes);
    EXPECT_EQ(both.settings.sales_tax.starting_rate, 7);
    EXPECT_TRUE(both.settings.form.pst_total);
    EXPECT_STREQ(both.settings.province, "BC");
    const std::string text = settings_file_text(both);
    for (const std::string& shown : {"\n# from " + FILE_NAME + ", line 1\ngst-rate = 5\n",
                                     "\n# from " + FOLDER_FILE + ", line 2\npst-base = price\n",
                                     std::string("\n# the default\nround-taxes = no\n"),
                                     "\n# from " + FOLDER_FILE + ", line 3\ntax-rate = 7\n",
                                     "\n# from " + FILE_NAME + ", line 4\nform-pst-total = yes\n",
                                     "\n# from " + FOLDER_FILE + ", line 4\nprovince = BC\n"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
    }

    // Alberta's rules over both, its rate 0 too; the claim form's layout stays the files'.
    SettingsInForce alberta = settings_in_force("trips/bc", user, beside, province_option("ab"));
    EXPECT_EQ(alberta.settings.sales_tax.rules.gst_rate, 5);
    EXPECT_EQ(alberta.settings.sales_tax.rules.pst_base, PstBase::Price);
    EXPECT_TRUE(alberta.settings.sales_tax.rules.round_taxes);
    EXPECT_EQ(alberta.settings.sales_tax.starting_rate, 0);
    EXPECT_TRUE(alberta.settings.form.pst_total);
    EXPECT_STREQ(alberta.settings.province, "AB");
    const std::string over = settings_file_text(alberta);
    EXPECT_NE(over.find("\n# over them the option --province AB\n"), std::string::npos) << over;
    EXPECT_NE(over.find("\n# from the option --province AB\ntax-rate = 0\n"), std::string::npos)
        << over;
    EXPECT_NE(over.find("\n# from " + FILE_NAME + ", line 4\nform-pst-total = yes\n"),
              std::string::npos)
        << over;
    EXPECT_TRUE(settings_faults(alberta).empty());

    // Every layer's faults, in the layers' order.
    const SettingsRead bad_user = parse_settings("gts-rate = 5\n", FILE_NAME);
    const SettingsRead bad_beside = parse_settings("\nprovince = XX\n", FOLDER_FILE);
    EXPECT_EQ(settings_faults(settings_in_force("trips/bc", bad_user, bad_beside)),
              (std::vector<std::string>{
                  FILE_NAME + ":1: unknown setting gts-rate",
                  FOLDER_FILE + ":2: province takes a province's or territory's code or none, "
                                "not \"XX\""}));
}

// The whole program with XDG_CONFIG_HOME at the test's folder.
class ProgramSettings : public SettingsFile {
  protected:
    // run_program() is given no settings path, so the environment variable is what leads it to
    // this folder. The flowe subfolder has to exist before write_conf() can put a file in it. The
    // variable belongs to the whole process, hence its removal in TearDown().
    void SetUp() override {
        ASSERT_EQ(mkdir(path("flowe").c_str(), 0700), 0);
        ASSERT_EQ(setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1), 0);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    std::string conf() const { return path("flowe/flowe.conf"); }
    void write_conf(const std::string& text) const { write("flowe/flowe.conf", text); }
    // The tests start the program with "trip", which it turns into this upper-case name with its
    // extension. Setup and checks use the final name directly.
    std::string sheet_name() const { return path("TRIP.FLW"); }

    // A saved sheet whose first record has `total`, then a run with `keys` and `answer`.
    int run_on_total(double total, std::initializer_list<KeyCode> keys, const std::string& answer,
                     std::initializer_list<KeyCode> after) {
        // A fresh sheet is saved over the old one on each call, so a loop can call this repeatedly
        // without taxes from an earlier case remaining in the record.
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        sheet.file_name = sheet_name();
        sheet.records[0].total = total;
        EXPECT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
        // All input is queued before the run and consumed in order: the keys that open the
        // command, the typed answer, then the keys that finish. `after` has to get the sheet saved
        // and the program ended, or saved_record() would see the record as it was before the run.
        auto terminal = std::make_unique<MemoryTerminal>();
        terminal->press(keys);
        terminal->type(answer);
        terminal->press(after);
        return run({"trip"}, std::move(terminal));
    }
    // Loads the sheet from disk, so the checks see what the program really saved and not what it
    // held in memory.
    ExpenseRecord saved_record() const {
        ExpenseSheet sheet;
        sheet.file_name = sheet_name();
        EXPECT_EQ(load_sheet(sheet).result, LoadResult::Loaded);
        return sheet.records[0];
    }

    // Each name of a sheet taken in the test's folder.
    int run(std::vector<std::string> args, std::unique_ptr<Terminal> terminal = nullptr) {
        // Options keep their text, while anything else becomes a path in the test's folder. A
        // province code would be changed too, so those tests call run_as_given().
        for (std::string& arg : args) {
            if (!arg.starts_with("--")) arg = path(arg);
        }
        return run_as_given(args, std::move(terminal));
    }
    int run_as_given(const std::vector<std::string>& args,
                     std::unique_ptr<Terminal> terminal = nullptr) {
        // The results of the previous run are cleared first, so a test that runs the program twice
        // checks each run's output separately.
        out_.clear();
        err_.clear();
        terminal_opened_ = false;
        // A lambda that owned the unique_ptr itself could not be copied, as a std::function
        // requires. Sharing a holder keeps it copyable while the terminal is still moved out. It
        // can be handed over once: a second request would get null.
        std::shared_ptr<std::unique_ptr<Terminal>> lent =
            std::make_shared<std::unique_ptr<Terminal>>(std::move(terminal));
        ProgramIo io{
            [this](std::string_view text) { out_ += text; },
            [this](std::string_view text) { err_ += text; },
            [this, lent]() -> std::unique_ptr<Terminal> {
                // Set on the request itself, even when the test supplied no terminal, so false
                // means the program never asked for one.
                terminal_opened_ = true;
                return std::move(*lent);
            },
        };
        return run_program(args, io);
    }

    // flowe --settings with `options`, its output caught as a script's would be.
    int settings(const std::vector<std::string>& options) {
        out_.clear();
        err_.clear();
        ScriptOutput out{[this](std::string_view bytes) {
                             out_ += bytes;
                             return 0;
                         },
                         [] { return 0; }};
        return settings_command(options, out, [this](std::string_view text) { err_ += text; },
                                read_user_settings());
    }

    // What the latest run wrote to its output and error streams, and whether it asked for a
    // terminal.
    std::string out_, err_;
    bool terminal_opened_ = false;
};

// One F1 calculation: the settings file, the receipt's total, the keys and rate typed, and the two
// amounts the saved record must hold.
struct F1Case {
    const char* name;
    const char* conf;  // nullptr: no settings file
    double total;
    std::initializer_list<KeyCode> keys;
    const char* answer;
    double tax_gst;
    double pst;
};

TEST_F(ProgramSettings, TheFilesRulesAndRateReachF1) {
    const char* TODAY = "gst-rate = 5\npst-base = price\nround-taxes = yes\ntax-rate = 7\n";
    // On a price of 100.00, GST at 7 gives 107.00 and PST at 8 on that gives 8.56, in all 115.56.
    // Backwards: 115.56 / 108 * 8 = 8.56, then (115.56 - 8.56) / 107 * 7 = 7.00. The results are
    // compared exactly, so the order of the operations matters: an algebraically equal formula
    // could differ in the last bit.
    const double PST_8 = 115.56 / 108 * 8;
    // With TODAY both taxes are on the price and rounded to cents. 156.80 / 1.12 = 140.00, giving
    // 7.00 and 9.80. 281.69 / 1.14975 is about 245.00, giving 12.25 and 24.44. Choice A has one
    // tax, stored as GST: at -7, 93.00 / 0.93 = 100.00 gives -7.00.
    const F1Case cases[] = {
        // No file: the first version's results, bit for bit.
        {"no file, B", nullptr, 115.56, {KEY_F1, 'B'}, "8\r", (115.56 - PST_8) / 107 * 7, PST_8},
        {"no file, C", nullptr, 10.00, {KEY_F1, 'C'}, "", 10.00 / 107 * 7, 0},
        // An answer that holds no number takes the file's tax-rate.
        {"today, text", TODAY, 156.80, {KEY_F1, 'B'}, "none\r", 7.00, 9.80},
        {"today, Ctrl+D", TODAY, 156.80, {KEY_F1, 'B'}, "\x04", 7.00, 9.80},
        // An empty line keeps waiting: the rate typed after it answers, not the file's.
        {"today, empty lines first", TODAY, 281.69, {KEY_F1, 'B'}, "\r\r9.975\r", 12.25, 24.44},
        // The file holds rates to 0 to 100; a rate typed at F1 follows F1's own rules.
        {"today, a negative rate typed", TODAY, 93.00, {KEY_F1, 'A'}, "-7\r", -7.00, 0},
    };
    for (const F1Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.conf) {
            write_conf(c.conf);
        } else {
            // Removes what an earlier row may have written, so a row without a file can stand
            // anywhere in the list.
            unlink(conf().c_str());
        }
        EXPECT_EQ(run_on_total(c.total, c.keys, c.answer, {KEY_F2, KEY_ESC, 'N', 'Y'}), EXIT_DONE)
            << err_;
        ExpenseRecord record = saved_record();
        EXPECT_EQ(record.tax_gst, c.tax_gst);
        EXPECT_EQ(record.pst, c.pst);
    }
}

TEST_F(ProgramSettings, BadFileStopsTheStartBeforeATerminalOrTheSheet) {
    write_conf("gts-rate = 5\n# fine\ngst-rate = 5\nround-taxes = maybe\n");
    const std::string faults = conf() + ":1: unknown setting gts-rate\n" + conf() +
                               ":4: round-taxes takes yes or no, not \"maybe\"\n";
    EXPECT_EQ(run({"trip"}, std::make_unique<MemoryTerminal>()), EXIT_BAD_SETTINGS);
    EXPECT_EQ(err_, faults);
    EXPECT_EQ(out_, "");
    EXPECT_FALSE(terminal_opened_);
    EXPECT_NE(access(sheet_name().c_str(), F_OK), 0);  // no new-file question, no sheet

    // --settings says the same, with the same status.
    EXPECT_EQ(settings({path("trip")}), EXIT_BAD_SETTINGS);
    EXPECT_EQ(err_, faults);
    EXPECT_EQ(out_, "");
}

TEST_F(ProgramSettings, SettingsInForceAsAFile) {
    write_conf("pst-base = price\n");
    write("flowe.conf", "gst-rate = 5\n");
    EXPECT_EQ(settings({path("trip")}), EXIT_DONE);
    EXPECT_EQ(err_, "");
    EXPECT_TRUE(out_.starts_with("# Fernlowe's settings in force for a sheet in " + dir_.path() +
                                 "\n# read from " + conf() + "\n# read from " + path("flowe.conf") +
                                 "\n"))
        << out_;
    EXPECT_NE(out_.find("\n# from " + conf() + ", line 1\npst-base = price\n"), std::string::npos)
        << out_;
    EXPECT_NE(out_.find("\n# from " + path("flowe.conf") + ", line 1\ngst-rate = 5\n"),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find("\n# the default\nround-taxes = no\n"), std::string::npos) << out_;

    // A province for the run over both.
    EXPECT_EQ(settings({"--province", "ON", path("trip")}), EXIT_DONE);
    EXPECT_NE(out_.find("\n# from the option --province ON\npst-base = price\n"), std::string::npos)
        << out_;

    // Anything else after it is no command the program knows.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{path("trip"), path("trip2")},
          std::vector<std::string>{"--write"},
          std::vector<std::string>{"--province", "BC", "--write", path("a"), path("b")},
          std::vector<std::string>{"--province", "BC", path("trip"), "--write"},
          std::vector<std::string>{"--province", "BC", "--province", "ON"},
          std::vector<std::string>{"--filled"}}) {
        EXPECT_EQ(settings(options), EXIT_USAGE) << options[0];
        EXPECT_EQ(out_, "");
        EXPECT_NE(err_.find("FLOWE --settings"), std::string::npos) << err_;
    }
}

// A folder's own file that others could have written is named, with why, and stops the run.
TEST_F(ProgramSettings, AFolderFileOthersMayWriteIsAFault) {
    write("flowe.conf", "gst-rate = 5\n");
    ASSERT_EQ(chmod(path("flowe.conf").c_str(), 0666), 0);
    const std::string fault = path("flowe.conf") + ": others may write in it, so it is not read\n";
    EXPECT_EQ(settings({path("trip")}), EXIT_BAD_SETTINGS);
    EXPECT_EQ(err_, fault);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(run({"trip"}, std::make_unique<MemoryTerminal>()), EXIT_BAD_SETTINGS);
    EXPECT_EQ(err_, fault);
    EXPECT_FALSE(terminal_opened_);
}

// F4 A follows the setting as --form does: one line more, the rest the same.
TEST_F(ProgramSettings, PstTotalReachesTheFormF4Writes) {
    // forms[0] is the form written without the setting and forms[1] the one with it. Sheet and
    // keys are the same in both passes, so any difference comes from the settings file.
    std::string forms[2];
    for (int with_pst : {0, 1}) {
        write_conf(with_pst ? "form-pst-total = yes\n" : "");
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        sheet.file_name = sheet_name();
        sheet.records[0].total = 20;
        sheet.records[0].pst = 1.48;
        ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
        auto terminal = std::make_unique<MemoryTerminal>();
        terminal->press({KEY_F4, 'A'});
        terminal->type("Jo\rACME\rtoday\rfair\r0\r");
        terminal->press({'Y', KEY_ESC, 'N', 'Y'});
        EXPECT_EQ(run({"trip"}, std::move(terminal)), EXIT_DONE) << err_;
        // Both passes write the same TRIP.TXT, so it has to be read before the next pass replaces
        // it.
        forms[with_pst] = test_support::read_file(path("TRIP.TXT"));
    }
    const std::size_t at = forms[0].find("  Total expenses: 20.00\r\n");
    // Must hold before the next line, where substr() would throw if given npos as its start.
    ASSERT_NE(at, std::string::npos) << forms[0];
    // The expected form is built from the plain one by inserting the PST line just before the
    // total, so a change anywhere else in the form fails as well.
    EXPECT_EQ(forms[1], forms[0].substr(0, at) + "  Total PST: 1.48\r\n" + forms[0].substr(at));
}

// The ready file written where a settings file is looked for: the user's folder, made if
// missing and owner-only, or a trip's folder; never over a file there.
TEST_F(ProgramSettings, WriteMakesTheFileOnceAndNeverOverAnother) {
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", path("fresh/config").c_str(), 1), 0);
    const std::string own = path("fresh/config/flowe/flowe.conf");
    EXPECT_EQ(settings({"--province", "bc", "--write"}), EXIT_DONE) << err_;
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_, "");
    EXPECT_EQ(test_support::read_file(own), province_settings_text("BC"));
    struct stat st;
    for (const char* folder : {"fresh/config", "fresh/config/flowe"}) {
        ASSERT_EQ(stat(path(folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 022, 0u);
    // It is the user's file now: read back as the settings in force.
    EXPECT_EQ(settings({path("trip")}), EXIT_DONE);
    EXPECT_NE(out_.find("\n# from " + own + ", line 2\nprovince = BC\n"), std::string::npos)
        << out_;

    EXPECT_EQ(settings({"--province", "QC", "--write"}), EXIT_USAGE);
    EXPECT_EQ(err_, own + " is there already, and is left as it is\n");
    EXPECT_EQ(test_support::read_file(own), province_settings_text("BC"));

    // A trip's folder, named; one that is missing is not made.
    ASSERT_EQ(mkdir(path("qc").c_str(), 0755), 0);
    EXPECT_EQ(settings({"--province", "QC", "--write", path("qc")}), EXIT_DONE) << err_;
    EXPECT_EQ(test_support::read_file(path("qc/flowe.conf")), province_settings_text("QC"));
    EXPECT_EQ(settings({"--province", "QC", "--write", path("gone")}), EXIT_WRITE_ERROR);
    EXPECT_EQ(err_, "Cannot write " + path("gone/flowe.conf") + ": No such file or directory\n");
    EXPECT_EQ(settings({"--province", "XX", "--write", path("qc")}), EXIT_USAGE);
    EXPECT_TRUE(err_.starts_with("unknown province or territory XX; the codes are ")) << err_;
}

// One province's line of the README's table, and the file the README shows whole.
struct ReadmeProvince {
    std::string code, first_line, tax_rate, stored;
};

// Returns the table's rows and fills shown_file with the example block. The check inside is an
// EXPECT because a gtest ASSERT can be used only in a function returning void.
std::vector<ReadmeProvince> readme_provinces(std::string& shown_file) {
    const std::string readme = test_support::read_file(FLOWE_README);
    const std::string shown_at = "    $ cat ~/.config/flowe/flowe.conf\n";
    std::size_t at = readme.find(shown_at);
    EXPECT_NE(at, std::string::npos) << "the README shows no province's file";
    shown_file.clear();
    if (at != std::string::npos) {
        at += shown_at.size();
        // The block ends at the first line not indented by four spaces, and a completely empty
        // line ends it too. Each line loses its indent and keeps its newline, so the result can be
        // compared with program output byte for byte.
        while (readme.compare(at, 4, "    ") == 0) {
            const std::size_t end = readme.find('\n', at);
            shown_file += readme.substr(at + 4, end + 1 - at - 4);
            at = end + 1;
        }
    }
    std::vector<ReadmeProvince> rows;
    // Matches a row of four cells: a code of two capitals, a first line in backquotes, a rate
    // without spaces, and the stored amounts. Text of any other shape is passed over without an
    // error, so the caller checks the number of rows.
    const std::regex row(R"(\| ([A-Z]{2}) \| `([^`]*)` \| ([^ ]+) \| ([^|]+) \|)");
    for (std::sregex_iterator it(readme.begin(), readme.end(), row), end; it != end; ++it) {
        rows.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
    }
    return rows;
}

// The README's shown file with another province's first line, code and tax-rate.
std::string file_of(const std::string& shown_file, const ReadmeProvince& p) {
    std::string text = p.first_line + shown_file.substr(shown_file.find('\n'));
    const std::size_t code = text.find("province = ") + std::strlen("province = ");
    text.replace(code, 2, p.code);
    const std::size_t rate = text.find("tax-rate = ");
    text.erase(rate);
    if (p.tax_rate != "none") text += "tax-rate = " + p.tax_rate + "\n";
    return text;
}

TEST_F(ProgramSettings, EachProvincesFileIsTheReadmesAndGivesItsCents) {
    std::string shown_file;
    const std::vector<ReadmeProvince> provinces = readme_provinces(shown_file);
    ASSERT_EQ(provinces.size(), 13u);
    std::string codes;
    for (const ReadmeProvince& p : provinces) codes += (codes.empty() ? "" : " ") + p.code;
    EXPECT_EQ(codes, province_codes());
    EXPECT_EQ(province_settings_text("BC"), shown_file);
    // The help lists them on the line the bash completion reads them from.
    EXPECT_EQ(run_as_given({"--help"}), EXIT_DONE);
    EXPECT_NE(out_.find("\n                       CODE is one of " + codes + "\n"),
              std::string::npos)
        << out_;

    for (const ReadmeProvince& p : provinces) {
        SCOPED_TRACE(p.code);
        EXPECT_EQ(settings({"--province", p.code}), EXIT_DONE);
        EXPECT_EQ(err_, "");
        EXPECT_EQ(out_, file_of(shown_file, p));
        std::string lower = p.code;
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        EXPECT_EQ(province_settings_text(lower), out_);

        // Read back with no fault, and F1's choice from the first line on 100.00, the
        // rate its file's.
        write_conf(out_);
        EXPECT_EQ(settings({path("trip")}), EXIT_DONE) << err_;
        EXPECT_NE(out_.find("\nprovince = " + p.code + "\n"), std::string::npos) << out_;
        std::smatch choice;
        ASSERT_TRUE(std::regex_search(p.first_line, choice, std::regex("F1 ([ABC])")));
        const char letter = choice[1].str()[0];
        EXPECT_EQ(run_on_total(100.00, {KEY_F1, letter}, letter == 'C' ? "" : "\x04",
                               {KEY_F2, KEY_ESC, 'N', 'Y'}),
                  EXIT_DONE)
            << err_;
        const ExpenseRecord record = saved_record();
        char stored[80];
        if (letter == 'A') {
            std::snprintf(stored, sizeof stored, "tax %.2f", record.tax_gst);
            EXPECT_EQ(record.pst, 0);
        } else if (letter == 'B') {
            std::snprintf(stored, sizeof stored, "GST %.2f, PST %.2f", record.tax_gst, record.pst);
        } else {
            std::snprintf(stored, sizeof stored, "GST %.2f", record.tax_gst);
            EXPECT_EQ(record.pst, 0);
        }
        EXPECT_EQ(stored, p.stored);
    }
}

TEST_F(ProgramSettings, AnUnknownProvinceIsNamedWithTheCodes) {
    const std::string codes = "ON NS NB NL PE BC SK MB QC AB YT NT NU";
    for (const char* code : {"XX", "B", "BCX", "", "\x1b[2J"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(settings({"--province", code}), EXIT_USAGE);
        EXPECT_EQ(out_, "");
        const std::string shown = code[0] == '\x1b' ? "?[2J" : code;
        EXPECT_EQ(err_,
                  "unknown province or territory " + shown + "; the codes are " + codes + "\n");
    }
    // A bad settings file of the user's own does not stand in the way of a ready file.
    write_conf("gts-rate = 5\n");
    EXPECT_EQ(settings({"--province", "QC"}), EXIT_DONE);
    EXPECT_TRUE(out_.starts_with("# Quebec: QST 9.975, F1 B at 9.975\n")) << out_;
    // The editor's --province: a code it knows, then the one sheet.
    EXPECT_EQ(run_as_given({"--province", "qx", path("trip")}), EXIT_USAGE);
    EXPECT_EQ(err_, "unknown province or territory qx; the codes are " + codes + "\n");
    EXPECT_FALSE(terminal_opened_);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--province", "BC"},
          std::vector<std::string>{"--province", "BC", path("a"), path("b")},
          std::vector<std::string>{"--province", "BC", "--csv"},
          std::vector<std::string>{"--province", "BC", "-h"}}) {
        EXPECT_EQ(run_as_given(args), EXIT_USAGE) << args.size();
        EXPECT_NE(err_.find("FLOWE --province CODE <filename>"), std::string::npos) << err_;
        EXPECT_FALSE(terminal_opened_);
    }
    EXPECT_EQ(run_as_given({"--form", "--province", "XX", path("trip")}), EXIT_USAGE);
    EXPECT_EQ(err_, "unknown province or territory XX; the codes are " + codes + "\n");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--province"}, std::vector<std::string>{"--provence", "BC"}}) {
        EXPECT_EQ(settings(options), EXIT_USAGE);
        EXPECT_EQ(out_, "");
        EXPECT_NE(err_.find("FLOWE --settings [--province CODE]"), std::string::npos) << err_;
    }
}

// Messages are written in the locale's character set: UTF-8 here, as on most terminals.
class InUtf8 {
  public:
    InUtf8() : saved_(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, "C.UTF-8"); }
    ~InUtf8() { std::setlocale(LC_CTYPE, saved_.c_str()); }

  private:
    std::string saved_;
};

TEST(Settings, TheLanguageAndTheFaultsSaidInIt) {
    InUtf8 utf8;
    EXPECT_EQ(parse_settings("", FILE_NAME).settings.language, Language::English);
    EXPECT_EQ(parse_settings("language = fr", FILE_NAME).settings.language, Language::French);
    EXPECT_EQ(parse_settings("language=en", FILE_NAME).settings.language, Language::English);
    // A file in French says its faults in French, wherever its language line stands; the
    // language asked for the run comes before the file's.
    const char* text = "gts-rate = 5\nlanguage = fr\nround-taxes = oui\n";
    const std::vector<std::string> french = {
        FILE_NAME + ":1: param\xC3\xA8tre inconnu gts-rate",
        FILE_NAME + ":3: round-taxes prend yes ou no, pas \xC2\xAB oui \xC2\xBB"};
    EXPECT_EQ(parse_settings(text, FILE_NAME).faults, french);
    EXPECT_EQ(parse_settings(text, FILE_NAME, Language::English).faults,
              (std::vector<std::string>{FILE_NAME + ":1: unknown setting gts-rate",
                                        FILE_NAME + ":3: round-taxes takes yes or no, not \"oui\""}));
    EXPECT_EQ(parse_settings("gts-rate = 5", FILE_NAME, Language::French).faults[0], french[0]);
    // A folder's file that sets no language says its faults in the user's file's; one that
    // sets its own, in that.
    EXPECT_EQ(parse_settings("gts-rate = 5", FILE_NAME, std::nullopt, Language::French).faults,
              std::vector<std::string>{french[0]});
    EXPECT_EQ(parse_settings("gts-rate = 5\nlanguage = en\n", FILE_NAME, std::nullopt,
                             Language::French)
                  .faults,
              std::vector<std::string>{FILE_NAME + ":1: unknown setting gts-rate"});

    // Listed when a file sets it, so a file without it reads back whole as it did; the
    // comments in the language asked for.
    auto in_force = [](const char* text) {
        return settings_in_force(".", parse_settings(text, FILE_NAME), {});
    };
    const std::string listed = settings_file_text(in_force("language = fr\n"));
    EXPECT_TRUE(listed.ends_with("\n# from " + FILE_NAME + ", line 1\nlanguage = fr\n")) << listed;
    EXPECT_EQ(settings_file_text(in_force("")).find("language"), std::string::npos);
    const std::string in_french =
        settings_file_text(in_force("pst-base = price\n"), Language::French);
    EXPECT_TRUE(in_french.starts_with(
        "# Param\xC3\xA8tres de Fernlowe en vigueur pour une feuille dans ce dossier\n# lus dans " +
        FILE_NAME + "\n\n# par d\xC3\xA9" "faut\ngst-rate = 7\n"))
        << in_french;
    EXPECT_NE(in_french.find("\n# de " + FILE_NAME + ", ligne 1\npst-base = price\n"),
              std::string::npos);
}

// --language before the sheet's name or a command, or among the options of the commands
// that write words; a command's own value that reads "--language" stays its value.
TEST(LanguageOption, TakenFromTheCommandLine) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> left;
        std::optional<Language> language;
    } cases[] = {
        {{"trip"}, {"trip"}, std::nullopt},
        {{"--language", "fr", "trip"}, {"trip"}, Language::French},
        {{"--language", "fr", "--language", "en", "trip"}, {"trip"}, Language::English},
        {{"--language", "fr"}, {}, Language::French},
        {{"--help", "--language", "fr"}, {"--help"}, Language::French},
        {{"--list", "a", "--language", "fr", "b"}, {"--list", "a", "b"}, Language::French},
        {{"--settings", "--language", "fr", "--province", "QC"},
         {"--settings", "--province", "QC"}, Language::French},
        {{"--form", "a", "--purpose", "--language", "--language", "fr"},
         {"--form", "a", "--purpose", "--language"}, Language::French},
        // The editor's --province CODE is a run option too; --totals writes words.
        {{"--province", "QC", "--language", "fr", "trip"}, {"--province", "QC", "trip"},
         Language::French},
        {{"--totals", "--province", "--language", "a", "--language", "fr"},
         {"--totals", "--province", "--language", "a"}, Language::French},
        // After the sheet's name, or among the options of a command that writes no words,
        // it is no run option: the command line is not well formed, as it always was.
        {{"trip", "--language", "fr"}, {"trip", "--language", "fr"}, std::nullopt},
        {{"--csv", "a", "--language", "fr"}, {"--csv", "a", "--language", "fr"}, std::nullopt},
        {{"./--language", "fr"}, {"./--language", "fr"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const LanguageOption taken = take_language_option(c.args);
        EXPECT_EQ(taken.args, c.left) << c.args[0];
        EXPECT_EQ(taken.language, c.language) << c.args[0];
        EXPECT_FALSE(taken.unknown || taken.missing);
    }
    const std::vector<std::string> unknown = {"--language", "de", "trip"};
    EXPECT_EQ(take_language_option(unknown).unknown, "de");
    const std::vector<std::string> missing = {"--list", "a", "--language"};
    EXPECT_TRUE(take_language_option(missing).missing);
}

TEST_F(ProgramSettings, TheRunSpeaksTheLanguageOfTheFileOrOfTheCommandLine) {
    InUtf8 utf8;
    EXPECT_EQ(run_as_given({"--help"}), EXIT_DONE);
    const std::string english = out_;
    EXPECT_TRUE(english.starts_with("Usage: FLOWE <filename>\n\nFernlowe keeps")) << english;

    write_conf("language = fr\n");
    EXPECT_EQ(run_as_given({"--help"}), EXIT_DONE);
    const std::string french = out_;
    EXPECT_TRUE(french.starts_with("Usage : FLOWE [--language fr|en] <fichier>\n\nFernlowe tient"))
        << french;
    EXPECT_NE(french.find("kilom\xC3\xA9trage"), std::string::npos);  // in the locale's UTF-8
    EXPECT_EQ(run_as_given({"--help", "--language", "en"}), EXIT_DONE);
    EXPECT_EQ(out_, english);
    EXPECT_EQ(run_as_given({"--language", "en", "-h"}), EXIT_DONE);
    EXPECT_EQ(out_, english);

    unlink(conf().c_str());
    EXPECT_EQ(run_as_given({"--language", "fr", "--help"}), EXIT_DONE);
    EXPECT_EQ(out_, french);
    EXPECT_EQ(run_as_given({"--language", "fr"}), EXIT_USAGE);
    EXPECT_EQ(out_, "\nUsage : FLOWE [--language fr|en] <fichier>\n");
    EXPECT_EQ(run_as_given({"--language", "fr", "--settings", "--province", "XX"}), EXIT_USAGE);
    EXPECT_TRUE(err_.starts_with("province ou territoire inconnu XX; les codes sont ON ")) << err_;

    // A code that names no language is named with the codes, and the run goes no further.
    EXPECT_EQ(run_as_given({"--language", "de", "trip"}), EXIT_USAGE);
    EXPECT_EQ(err_, "unknown language de; the codes are en fr\n");
    EXPECT_FALSE(terminal_opened_);
    EXPECT_EQ(run_as_given({"--list", "trip", "--language"}), EXIT_USAGE);
    EXPECT_NE(err_.find("FLOWE --list"), std::string::npos) << err_;

    // A file whose faults stop the start says them in its language, unless the run asks
    // for another.
    write_conf("language = fr\ngts-rate = 5\n");
    EXPECT_EQ(run({"trip"}, std::make_unique<MemoryTerminal>()), EXIT_BAD_SETTINGS);
    EXPECT_EQ(err_, conf() + ":2: param\xC3\xA8tre inconnu gts-rate\n");
    EXPECT_EQ(run_as_given({"--language", "en", path("trip")}, std::make_unique<MemoryTerminal>()),
              EXIT_BAD_SETTINGS);
    EXPECT_EQ(err_, conf() + ":2: unknown setting gts-rate\n");
    // --help needs no settings: a file with a fault still gives it, in the file's language.
    EXPECT_EQ(run_as_given({"--help"}), EXIT_DONE);
    EXPECT_EQ(out_, french);
}

}  // namespace
