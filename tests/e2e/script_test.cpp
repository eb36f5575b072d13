// The commands for scripts from outside: --csv and --form give the very bytes F4 wrote in
// a real terminal of the same locale, --list over good, missing and foreign files, the
// usage, and a standard output that cannot be written (closed pipe, full device).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/e2e/sheet_session.h"
#include "tests/sheet/typical_sheet.h"

namespace {

using test_sheets::typical_sheet;

// Texts without a zero byte, control and high bytes, quotes and commas, a NaN and a huge
// amount: what a data file may hold and typing never makes.
ExpenseSheet hostile_sheet() {
    // Only the third and fourth records are spoiled, so ordinary rows are compared in the same
    // output.
    ExpenseSheet sheet = typical_sheet();
    // Ten bytes come before the literal's own zero. They begin with the sequence that clears a
    // terminal, so bytes passed through raw would act on the screen.
    std::memcpy(sheet.records[2].date, "\x1b[2J\x01\x7f\x82\xc9\xcd\xff", DATE_SIZE);
    // The text is exactly 26 bytes long, so the literal's closing zero is not copied. The quotes,
    // the comma and the CR LF are the characters that matter to CSV quoting.
    std::memcpy(sheet.records[2].description, "\"quoted\", with a comma \x0d\x0a\x1a", 26);
    sheet.records[2].total = std::numeric_limits<double>::quiet_NaN();
    // Written out in full, this amount has 301 digits before the decimal point, far wider than any
    // column.
    sheet.records[3].pst = -1e300;
    sheet.records[3].number = -7;
    return sheet;
}

// Runs the program with `args` in `dir` under `locale`, with no terminal.
PlainRun run_in(const std::string& locale, std::vector<std::string> args, const TempDir& dir) {
    ::setenv("LC_ALL", locale.c_str(), 1);
    // LC_ALL outranks LANG and the other LC_ variables, so the machine's own locale does not
    // affect the run. It is removed straight afterwards so that it does not reach later runs.
    PlainRun run = run_without_terminal(args, dir.path());
    ::unsetenv("LC_ALL");
    return run;
}

// One answer in both its shapes: typed at a terminal prompt, and passed as the value of an option.
struct Answer {
    const char* prompt_after;  // shown once the answer is taken
    const char* option;
    const char* text;
};
// Kept in the order the terminal asks. prompt_after belongs to the next question, so the first row
// answers "Enter your name:" and then waits for "The company name:".
const Answer ANSWERS[] = {
    {"The company name:", "--name", "Jo Sm\xc3\xafth, the traveller with a rather long name"},
    {"The claim date:", "--company", "acme \xc3\xbc tools"},
    {"The purpose of travel:", "--date", "12/11/94"},
    {"Enter personnal expenses (0.0 if none):", "--purpose",
     "Trade fair \xe2\x98\xba \xe2\x82\xac"},
    {"Is this information OK? (Y/N)", "--personal", " 20.5 "},
};

TEST(ScriptBytes, CsvAndFormAreTheBytesF4WroteInTheSameLocale) {
    struct Case {
        const char* what;
        ExpenseSheet (*sheet)();
        const char* locale;
    };
    const Case cases[] = {
        {"typical run, UTF-8", typical_sheet, "C.UTF-8"},
        {"typical run, C", typical_sheet, "C"},
        {"hostile sheet, UTF-8", hostile_sheet, "C.UTF-8"},
        {"hostile sheet, C", hostile_sheet, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(c.sheet()));
        PtyOptions options = options_in(dir);
        options.locale = c.locale;
        PtySession s(options);
        ASSERT_TRUE(wait_idle_on(s, 1)) << s.screen_text();

        s.function_key(4);
        ASSERT_TRUE(s.wait_for_text(OUTPUT_MENU));
        s.type("A");
        ASSERT_TRUE(s.wait_for_text("Enter your name:"));
        std::vector<std::string> form_args{"--form", "trip"};
        for (const Answer& a : ANSWERS) {
            // The C locale's set has no character past 127: an argument's bytes there are
            // left out, while a terminal's keys still give the code page's, so only plain
            // ASCII is typed and given alike.
            std::string text = a.text;
            if (std::string_view(c.locale) == "C")
                std::erase_if(text, [](char b) { return b & 0x80; });
            s.type(text);
            s.key(VTERM_KEY_ENTER);
            ASSERT_TRUE(s.wait_for_text(a.prompt_after)) << s.screen_text();
            form_args.insert(form_args.end(), {a.option, text});
        }
        s.type("Y");
        ASSERT_TRUE(wait_idle_on(s, 1)) << s.screen_text();
        s.function_key(4);
        ASSERT_TRUE(s.wait_for_text(OUTPUT_MENU));
        s.type("B");
        ASSERT_TRUE(wait_idle_on(s, 1)) << s.screen_text();
        s.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(s.wait_for_text(SAVE_QUESTION));
        s.type("N");
        ASSERT_TRUE(s.wait_for_text(EXIT_QUESTION));
        s.type("Y");
        ASSERT_EQ(s.wait_exit(), ExitStatus::exited(0));

        PlainRun form = run_in(c.locale, form_args, dir);
        EXPECT_EQ(form.status, ExitStatus::exited(0)) << form.err;
        EXPECT_EQ(form.err, "");
        EXPECT_EQ(form.out, read_file_bytes(dir.file("TRIP.TXT")));
        EXPECT_TRUE(form.out.starts_with("  ACME ")) << form.out;
        EXPECT_NE(form.out.find("Personnal expenses: 20.50\r\n"), std::string::npos);
        PlainRun csv = run_in(c.locale, {"--csv", "trip"}, dir);
        EXPECT_EQ(csv.status, ExitStatus::exited(0)) << csv.err;
        EXPECT_EQ(csv.out, read_file_bytes(dir.file("TRIP.CSV")));
    }
}

// A character the locale's set lacks is left out of an answer, as the README says.
TEST(ScriptBytes, AnAnswerKeepsOnlyWhatTheLocalesSetHas) {
    TempDir dir;
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(typical_sheet()));
    for (const auto& [locale, name] :
         {std::pair<const char*, const char*>{"C", "  Name: Zo\r\n"},
          std::pair<const char*, const char*>{"C.UTF-8", "  Name: Zo\xc3\xab\r\n"}}) {
        PlainRun form = run_in(locale, {"--form", "trip", "--name", "Zo\xc3\xab"}, dir);
        EXPECT_EQ(form.status, ExitStatus::exited(0)) << form.err;
        EXPECT_NE(form.out.find("\r\n" + std::string(name)), std::string::npos) << locale;
    }
}

TEST(ScriptList, ThreeSheetsOneMissingOneForeign) {
    TempDir dir;
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(typical_sheet()));
    write_file_bytes(dir.file("NOTES.FLW"), "shopping list\n");
    PlainRun run = run_in("C.UTF-8", {"--list", "trip", "gone", "notes"}, dir);
    // The missing file alone would give status 2, as the run below shows. With a foreign file as
    // well, the status is 3.
    EXPECT_EQ(run.status, ExitStatus::exited(3));
    // The good sheet is listed in full despite the two failures. Its total row adds the records:
    // 107.00 + 53.50 = 160.50, and 7.00 + 3.50 = 10.50.
    EXPECT_EQ(run.out,
              "TRIP.FLW\n"
              " R#  DATE       DESCRIPTION                     TOTAL       OTHER     TAX/GST"
              "         PST\n"
              "  1  05/11/94   Hotel                          107.00        0.00        7.00"
              "        0.00\n"
              "  2  06/11/94   Dinner                          53.50        0.00        3.50"
              "        0.00\n"
              "                Total                          160.50        0.00       10.50"
              "        0.00\n");
    // Errors go to standard error in the order of the arguments, which keeps the list on standard
    // output free of them.
    EXPECT_EQ(run.err,
              "Unable to open GONE.FLW: No such file or directory\n"
              "This is not a Fernlowe file: NOTES.FLW\n");

    // Only the missing one: status 2; --json still gives a whole document.
    PlainRun json = run_in("C.UTF-8", {"--json", "gone", "gone"}, dir);
    EXPECT_EQ(json.status, ExitStatus::exited(2));
    EXPECT_EQ(json.out, "[\n]\n");
}

TEST(ScriptCommandLine, UsageOnStandardErrorAndSheetsNamedLikeOptions) {
    TempDir dir;
    write_file_bytes(dir.file("--CSV.FLW"), serialize_sheet(blank_sheet()));
    // An unknown option is named before the usage.
    const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
        {{"--csv"}, ""},
        {{"--csv", "--header"}, ""},
        {{"--csv", "a", "--name", "Jo"}, "unknown option --name\n"},
        {{"--form", "a", "--name"}, ""},
        {{"--form", "a", "--colour", "red"}, "unknown option --colour\n"},
        {{"--list"}, ""},
        {{"--json", "a", "--csv"}, "unknown option --csv\n"},
        {{"--bogus", "a"}, "unknown option --bogus\n"},
        {{"--"}, "unknown option --\n"},
    };
    for (const auto& [args, named] : wrong) {
        PlainRun run = run_in("C.UTF-8", args, dir);
        EXPECT_EQ(run.status, ExitStatus::exited(1)) << args[0];
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(named + "Usage: FLOWE <filename>\n")) << run.err;
        EXPECT_NE(run.err.find("./--NAME"), std::string::npos) << run.err;
    }
    // An amount that is not wholly a number: its option says so, without the usage.
    PlainRun amount = run_in("C.UTF-8", {"--form", "./--csv", "--personal", "18,50"}, dir);
    EXPECT_EQ(amount.status, ExitStatus::exited(1));
    EXPECT_EQ(amount.err, "--personal: not a number: 18,50\n");
    EXPECT_EQ(amount.out, "");
    PlainRun named = run_in("C.UTF-8", {"--list", "./--csv"}, dir);
    EXPECT_EQ(named.status, ExitStatus::exited(0)) << named.err;
    EXPECT_TRUE(named.out.starts_with("./--CSV.FLW\n")) << named.out;

    // Another program's completion reads the options from the help text.
    PlainRun help = run_in("C.UTF-8", {"--help"}, dir);
    for (const char* option :
         {"--csv", "--form", "--name", "--company", "--date", "--purpose", "--personal", "--list",
          "--json", "--help", "--version", "./--", "--header", "--filled", "--names", "--settings",
          "--province", "--write", "--totals"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

struct Ended {
    ExitStatus status;
    std::string err;
};

// Runs the program in `dir` with standard output on `out_fd` (closed when it is -1) and
// SIGPIPE as given.
Ended run_with_output(const std::vector<std::string>& args, const TempDir& dir, int out_fd,
                      bool ignore_sigpipe) {
    std::vector<std::string> words{std::getenv("FLOWE_BINARY")};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int err[2];
    if (pipe(err) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        ::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
        if (out_fd < 0) {
            close(STDOUT_FILENO);
        } else {
            dup2(out_fd, STDOUT_FILENO);
        }
        dup2(err[1], STDERR_FILENO);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err[1]);
    Ended ended;
    char bytes[4096];
    for (ssize_t n; (n = ::read(err[0], bytes, sizeof bytes)) > 0;) ended.err.append(bytes, n);
    close(err[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    ended.status =
        WIFSIGNALED(raw) ? ExitStatus::killed(WTERMSIG(raw)) : ExitStatus::exited(WEXITSTATUS(raw));
    return ended;
}

TEST(ScriptOutput, ClosedPipeAndFullDevice) {
    TempDir dir;
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(typical_sheet()));
    // --settings, of the sheet's folder, writes the same way as the others.
    for (const char* command : {"--csv", "--form", "--list", "--json", "--totals", "--settings"}) {
        SCOPED_TRACE(command);
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        close(pipe_ends[0]);  // the reader has gone, as after `| head`
        Ended quiet = run_with_output({command, "trip"}, dir, pipe_ends[1], false);
        EXPECT_EQ(quiet.status, ExitStatus::killed(SIGPIPE));
        EXPECT_EQ(quiet.err, "");
        Ended ignored = run_with_output({command, "trip"}, dir, pipe_ends[1], true);
        EXPECT_EQ(ignored.status, ExitStatus::exited(6));
        EXPECT_EQ(ignored.err, "Unable to write to standard output: Broken pipe\n");
        close(pipe_ends[1]);

        int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        Ended no_room = run_with_output({command, "trip"}, dir, full, false);
        close(full);
        EXPECT_EQ(no_room.status, ExitStatus::exited(6));
        EXPECT_EQ(no_room.err, "Unable to write to standard output: No space left on device\n");

        // Closed, as `>&-` leaves it: the write fails as it would have, though the
        // descriptor is taken meanwhile so the sheet cannot be opened behind it.
        Ended closed = run_with_output({command, "trip"}, dir, -1, false);
        EXPECT_EQ(closed.status, ExitStatus::exited(6));
        EXPECT_EQ(closed.err, "Unable to write to standard output: Bad file descriptor\n");
    }
    EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW")), serialize_sheet(typical_sheet()));
    // A province's ready file too.
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    Ended ready = run_with_output({"--settings", "--province", "BC"}, dir, full, false);
    close(full);
    EXPECT_EQ(ready.status, ExitStatus::exited(6));
    EXPECT_EQ(ready.err, "Unable to write to standard output: No space left on device\n");
}

}  // namespace
