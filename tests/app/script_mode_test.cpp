// The commands for scripts in the process: --csv and --form give exactly the bytes F4 writes
// for the same sheet and answers in either character set, answers are taken as the
// questionnaire takes them, the list's table, and a failed write is never success.
#include "app/scripts/script_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/exit_status.h"
#include "console/console.h"
#include "console/testing/memory_terminal.h"
#include "report/output_menu.h"
#include "sheet/sheet_file.h"
#include "tests/report/crlf_lines.h"
#include "tests/sheet/file_support.h"
#include "tests/sheet/typical_sheet.h"

namespace {

using test_sheets::typical_sheet;

using test_files::read_file;
using test_files::TempDir;

struct Captured {
    std::string out;
    std::string err;
    int status = -1;
};

Captured run_script(std::vector<std::string> args, const Charset& charset,
                    std::span<const SheetSettings> settings = {}) {
    Captured c;
    ScriptOutput out{[&](std::string_view bytes) {
                         c.out += bytes;
                         return 0;
                     },
                     [] { return 0; }};
    c.status = run_script_command(
        args, out, [&](std::string_view t) { c.err += t; }, charset, '.', settings);
    return c;
}

template <std::size_t N>
void put_text(char (&field)[N], const char* text) {
    std::memcpy(field, text, std::strlen(text) + 1);
}

std::string put_width(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Everything a data file may hold that typing never makes: texts without a zero byte,
// control and high bytes, quotes and commas, odd numbers, huge and non-finite amounts.
ExpenseSheet hostile_sheet() {
    ExpenseSheet s;
    make_blank_sheet(s);
    std::memset(s.records[0].date, '9', DATE_SIZE);
    std::memset(s.records[0].description, 'x', DESCRIPTION_SIZE);
    s.records[0].number = -32768;
    s.records[0].total = 1e300;
    s.records[0].other = -123456.789;
    s.records[1].date[0] = '\x01';
    s.records[1].date[1] = '\x1b';
    s.records[1].date[2] = '\0';
    put_text(s.records[1].description, "\"a,b\"\r\n\x7f\xc9\xcd\xff\x82");
    s.records[1].tax_gst = std::numeric_limits<double>::quiet_NaN();
    s.records[1].pst = -std::numeric_limits<double>::infinity();
    s.records[2].total = 5e-324;
    s.records[2].number = 7;
    return s;
}

// What F4 writes into the report file for `sheet`, with `keys` typed at its questions.
std::string f4_report(const ExpenseSheet& sheet, Charset charset, std::string_view keys,
                      const char* report) {
    TempDir dir;
    MemoryTerminal terminal({25, 80}, MemoryTerminal::Lines::Keyboard, charset);
    Console console(terminal);
    auto session = std::make_unique<Session>();
    session->sheet = sheet;
    session->sheet.file_name = dir / "TRIP.FLW";
    console.reset_screen();
    terminal.type(keys);
    output_command(console, *session);
    return read_file(dir / report);
}

struct SheetCase {
    const char* what;
    ExpenseSheet (*make)();
};
const SheetCase SHEETS[] = {
    {"blank",
     [] {
         ExpenseSheet s;
         make_blank_sheet(s);
         return s;
     }},
    {"typical", typical_sheet},
    {"hostile", hostile_sheet},
};

// The same answers to F4's questions (as code page 437 key codes) and as options (as the
// locale gives them). In plain ASCII a key's byte past 127 is taken as the code page's
// while an argument's is no character of the set, so no option types high letters there.
struct AnswerCase {
    const char* what;
    const char* typed;  // the five answers, each ended by Enter, then Y
    std::vector<std::string> utf8_options;
    std::vector<std::string> ascii_options;
    bool in_ascii = true;
};
const AnswerCase ANSWERS[] = {
    {"typical run",
     "Jo Smith\racme tools\r12/11/94\rTrade fair\r20\rY",
     {"--name", "Jo Smith", "--company", "acme tools", "--date", "12/11/94", "--purpose",
      "Trade fair", "--personal", "20"},
     {"--name", "Jo Smith", "--company", "acme tools", "--date", "12/11/94", "--purpose",
      "Trade fair", "--personal", "20"}},
    {"none given", "\r\r\r\r0\rY", {}, {}},
    {"beyond their room, high letters, a number with text after it when typed",
     "Z\x81rich \x82t\xe1 and a name much longer than forty-one characters\r"
     "caf\x82 r\x81\x65 7\r"
     "\t1/2\r"
     "a purpose that goes on and on and on past seventy-one characters, surely yes\r"
     "  12.5abc\rY",
     {"--name", "Z\xc3\xbcrich \xc3\xa9t\xc3\x9f and a name much longer than forty-one characters",
      "--company", "caf\xc3\xa9 r\xc3\xbc\x65 7", "--date", "\t1/2", "--purpose",
      "a purpose that goes on and on and on past seventy-one characters, surely yes", "--personal",
      "  12.5 "},
     {},
     false},
};

TEST(ScriptBytes, CsvAndFormAreWhatF4Writes) {
    for (const SheetCase& sheet_case : SHEETS) {
        for (Charset charset : {Charset::Utf8, Charset::Ascii}) {
            SCOPED_TRACE(std::string(sheet_case.what) +
                         (charset.is_utf8() ? " in UTF-8" : " in ASCII"));
            const ExpenseSheet sheet = sheet_case.make();
            TempDir dir;
            test_files::write_file(dir / "TRIP.FLW", serialize_sheet(sheet));

            Captured csv = run_script({"--csv", dir / "trip"}, charset);
            EXPECT_EQ(csv.status, EXIT_DONE) << csv.err;
            EXPECT_EQ(csv.out, f4_report(sheet, charset, "B", "TRIP.CSV"));

            for (const AnswerCase& answers : ANSWERS) {
                SCOPED_TRACE(answers.what);
                if (!charset.is_utf8() && !answers.in_ascii) continue;
                std::vector<std::string> args{"--form", dir / "trip"};
                const auto& options =
                    charset.is_utf8() ? answers.utf8_options : answers.ascii_options;
                args.insert(args.end(), options.begin(), options.end());
                Captured form = run_script(args, charset);
                EXPECT_EQ(form.status, EXIT_DONE) << form.err;
                EXPECT_EQ(form.out,
                          f4_report(sheet, charset, std::string("A") + answers.typed, "TRIP.TXT"));
            }
        }
    }
}

TEST(ScriptAnswers, TakenAsTheQuestionnaireTakesThem) {
    struct Case {
        const char* option;
        const char* value;
        Charset charset;
        const char* text;  // what the claim then holds, as code page 437 bytes
    };
    const Case cases[] = {
        {"--name", "Jo\x01 \x1b[2J\x7f!", Charset::Utf8, "Jo [2J!"},
        {"--name", "\xe2\x98\xba \xc3\xa9 \xe2\x82\xac \xff", Charset::Utf8, " \x82  "},
        {"--name", "\xe2\x98", Charset::Utf8, ""},
        // The C locale's set lacks every character past 127: left out, as the README says.
        {"--name", "\xc3\xa9\xff", Charset::Ascii, ""},
        {"--name", "Zo\xc3\xab", Charset::Ascii, "Zo"},
        {"--company", "caf\x82", Charset::Ascii, "CAF"},
        // in the locale's own set: é is the code page's, ¤ and a C1 control are not
        {"--name", "Caf\xe9 \xa4\x85!", Charset::for_codeset("ISO-8859-1"), "Caf\x82 !"},
        {"--company", "\xc1\x80x", Charset::for_codeset("KOI8-R"), "\xC4X"},
        {"--company", "m\xc3\xbcller & co", Charset::Utf8, "M\x81LLER & CO"},
        {"--date", "1234567890123456789012345678901234567890123456789", Charset::Utf8,
         "12345678901234567890123456789012345678901"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        ClaimDetails claim;
        ASSERT_EQ(take_claim_answer(c.option, c.value, c.charset, claim), AnswerTaken::Taken);
        const char* held = std::string_view(c.option) == "--name"      ? claim.claimant_name
                           : std::string_view(c.option) == "--company" ? claim.company_name
                                                                       : claim.claim_date;
        EXPECT_STREQ(held, c.text);
    }

    // Wholly a number, blanks around it aside; anything else is refused and the claim keeps
    // what it held.
    constexpr float REFUSED = 99;
    const std::pair<const char*, float> numbers[] = {
        {"12.5", 12.5f},      {" \t7e1 ", 70.0f}, {"-3", -3.0f},      {"0.1", 0.1f},
        {" \t7e1x", REFUSED}, {"abc", REFUSED},   {"18,50", REFUSED}, {"", REFUSED},
        {" ", REFUSED},       {"1e400", REFUSED}, {"nan", REFUSED},   {"12\x01", REFUSED},
    };
    for (auto [value, expected] : numbers) {
        ClaimDetails claim;
        claim.personal_expenses = REFUSED;
        EXPECT_EQ(take_claim_answer("--personal", value, Charset::Utf8, claim),
                  expected == REFUSED ? AnswerTaken::NotANumber : AnswerTaken::Taken)
            << value;
        EXPECT_EQ(claim.personal_expenses, expected) << value;
    }
    // A number single precision cannot hold to the cent is refused as such.
    for (const char* value : {"1234567.89", "16777217", " -131072.01 ", "1e39"}) {
        ClaimDetails claim;
        claim.personal_expenses = REFUSED;
        EXPECT_EQ(take_claim_answer("--personal", value, Charset::Utf8, claim),
                  AnswerTaken::CentsNotHeld)
            << value;
        EXPECT_EQ(claim.personal_expenses, REFUSED) << value;
    }
    // Where the locale writes 12,50 a comma is the point too, and still only one of them.
    const std::pair<const char*, float> comma_numbers[] = {
        {"12,50", 12.5f}, {" 18,5 ", 18.5f}, {"12.5", 12.5f}, {"1,2,3", REFUSED}, {",", REFUSED},
    };
    for (auto [value, expected] : comma_numbers) {
        ClaimDetails claim;
        claim.personal_expenses = REFUSED;
        EXPECT_EQ(take_claim_answer("--personal", value, Charset::Utf8, claim, ','),
                  expected == REFUSED ? AnswerTaken::NotANumber : AnswerTaken::Taken)
            << value;
        EXPECT_EQ(claim.personal_expenses, expected) << value;
    }
    // A decimal sign the code page lacks (ps_AF's U+066B) is the point, as typed at the
    // prompt; where the set types it as nothing, it is no part of a number.
    const Charset ps_af = Charset::Utf8.with_decimal_sign("\xd9\xab");
    const std::tuple<const char*, Charset, float> sign_numbers[] = {
        {"12\u066B50", ps_af, 12.5f},
        {"12\u066B50", Charset::Utf8, REFUSED},
        {"12\u066B5\u066B0", ps_af, REFUSED},
        {"12\u20AC50", ps_af, REFUSED},
    };
    for (const auto& [value, charset, expected] : sign_numbers) {
        ClaimDetails claim;
        claim.personal_expenses = REFUSED;
        EXPECT_EQ(take_claim_answer("--personal", value, charset, claim),
                  expected == REFUSED ? AnswerTaken::NotANumber : AnswerTaken::Taken)
            << value;
        EXPECT_EQ(claim.personal_expenses, expected) << value;
    }
    ClaimDetails claim;
    EXPECT_EQ(take_claim_answer("--names", "x", Charset::Utf8, claim), AnswerTaken::UnknownOption);
}

// A command line that is not well formed writes nothing: a bad amount is named with its
// option, an unknown option before the usage.
TEST(ScriptAnswers, BadCommandLinesNameTheirFault) {
    TempDir dir;
    test_files::write_file(dir / "TRIP.FLW", serialize_sheet(typical_sheet()));
    const std::string usage = run_script({"--form"}, Charset::Utf8).err;
    ASSERT_TRUE(usage.starts_with("Usage: FLOWE <filename>\n")) << usage;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--form", dir / "trip", "--personal", "abc"}, "--personal: not a number: abc\n"},
        {{"--form", dir / "trip", "--name", "Jo", "--personal", "18,50"},
         "--personal: not a number: 18,50\n"},
        {{"--form", dir / "trip", "--personal", "1\x1b[2J"}, "--personal: not a number: 1?[2J\n"},
        {{"--form", dir / "trip", "--personal", "1234567.89"},
         "--personal: too large to keep to the cent: 1234567.89\n"},
        {{"--form", dir / "trip", "--nmae", "Jo"}, "unknown option --nmae\n" + usage},
        {{"--form", dir / "trip", "--nmae"}, "unknown option --nmae\n" + usage},
        {{"--csv", dir / "trip", "--name", "Jo"}, "unknown option --name\n" + usage},
        {{"--cvs", dir / "trip"}, "unknown option --cvs\n" + usage},
        {{"--form", dir / "trip", "--name"}, usage},
        // Each command takes its own options alone, and at least one name.
        {{"--form", dir / "trip", "--header"}, "unknown option --header\n" + usage},
        {{"--list", dir / "trip", "--filled"}, "unknown option --filled\n" + usage},
        {{"--csv", "--header", "--filled"}, usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Captured run = run_script(c.args, Charset::Utf8);
        EXPECT_EQ(run.status, EXIT_USAGE);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST(ScriptList, NonBlankRecordsTotalsAndAGrandTotal) {
    TempDir dir;
    ExpenseSheet sheet = typical_sheet();
    sheet.records[4].total = 1234567.5;  // wider than its column: the row grows
    put_text(sheet.records[5].description, "Caf\x82 \x01");
    test_files::write_file(dir / "A.FLW", serialize_sheet(sheet));
    test_files::write_file(dir / "B.FLW", serialize_sheet(typical_sheet()));
    Captured list = run_script({"--list", dir / "a", dir / "b"}, Charset::Utf8);
    EXPECT_EQ(list.status, EXIT_DONE);
    const std::string heading =
        " R#  DATE       DESCRIPTION                     TOTAL       OTHER     TAX/GST         "
        "PST\n";
    const std::string hotel =
        "  1  05/11/94   Hotel                          107.00        0.00        7.00        "
        "0.00\n";
    const std::string dinner =
        "  2  06/11/94   Dinner                          53.50        0.00        3.50        "
        "0.00\n";
    EXPECT_EQ(
        list.out,
        dir / "A.FLW\n" + heading + hotel + dinner +
            "  5                                        1234567.50        0.00        0.00        "
            "0.00\n"
            "  6             Caf\xc3\xa9 \xe2\x98\xba"
            "                           0.00        0.00        0.00        0.00\n"
            "                Total                      1234728.00        0.00       10.50        "
            "0.00\n"
            "\n" +
            dir / "B.FLW\n" + heading + hotel + dinner +
            "                Total                          160.50        0.00       10.50        "
            "0.00\n"
            "\n"
            "                Grand total, 2 sheets      1234888.50        0.00       21.00        "
            "0.00\n");
}

// A sheet of fifteen filled records among twenty: `first`, `first` + 1, ... in their
// descriptions and totals, the blank ones where `gaps` says.
ExpenseSheet fifteen_filled(int first, std::initializer_list<int> gaps) {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    int n = first;
    for (int i = 0; i < RECORD_COUNT; ++i) {
        if (std::find(gaps.begin(), gaps.end(), i) != gaps.end()) continue;
        ExpenseRecord& r = sheet.records[i];
        const std::string text = "item " + std::to_string(n);
        put_text(r.description, text.c_str());
        r.total = n;
        r.tax_gst = n / 100.0;
        r.pst = n / 1000.0;
        ++n;
    }
    return sheet;
}

// A trip kept as two sheets makes one form: thirty rows, numbered 1 to 30 in the order the
// sheets were given, totals over both, the answers as for one sheet.
TEST(ScriptTrip, FormOfTwoSheetsFilledRecords) {
    TempDir dir;
    test_files::write_file(dir / "TRIP.FLW",
                           serialize_sheet(fifteen_filled(1, {15, 16, 17, 18, 19})));
    test_files::write_file(dir / "TRIP2.FLW",
                           serialize_sheet(fifteen_filled(16, {0, 4, 9, 11, 19})));
    Captured form = run_script(
        {"--form", dir / "trip", "--filled", dir / "trip2", "--name", "Jo", "--personal", "65"},
        Charset::Utf8);
    ASSERT_EQ(form.status, EXIT_DONE) << form.err;
    EXPECT_EQ(form.err, "");
    const std::vector<std::string> lines = report_test::crlf_lines(form.out);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[2], "  Name: Jo");
    for (int n = 1; n <= 30; ++n) {
        const std::string& row = lines[8 + n];
        SCOPED_TRACE(row);
        EXPECT_EQ(std::stoi(row.substr(13, 2)), n);
        EXPECT_EQ(row.substr(17, 25), put_width("item " + std::to_string(n), 25));
        EXPECT_TRUE(row.ends_with(" " + std::to_string(n) + ".00"));
    }
    // 1 + 2 + ... + 30 = 465.
    const std::vector<std::string> totals = {"  Total TAX/GST: 4.65", "  Total expenses: 465.00",
                                             "  Personnal expenses: 65.00",
                                             "  Total claimed: 400.00"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 40, lines.begin() + 44), totals);

    // Without --filled every record has its row; with one sheet, only the filled ones.
    Captured all = run_script({"--form", dir / "trip", dir / "trip2"}, Charset::Utf8);
    EXPECT_EQ(report_test::crlf_lines(all.out).size(), 60u);
    EXPECT_EQ(report_test::crlf_lines(all.out)[48],
              "             40  " + put_width("", 25) + "     0.00     0.00     0.00     0.00");
    Captured one = run_script({"--form", dir / "trip2", "--filled"}, Charset::Utf8);
    EXPECT_EQ(report_test::crlf_lines(one.out).size(), 35u);
    EXPECT_EQ(report_test::crlf_lines(one.out)[9].substr(13, 29),
              " 1  item 16" + put_width("", 18));
}

// A form short of a sheet would claim too little: none is written.
TEST(ScriptTrip, NoFormWhenASheetOfTheTripCannotBeRead) {
    TempDir dir;
    test_files::write_file(dir / "TRIP.FLW", serialize_sheet(typical_sheet()));
    test_files::write_file(dir / "NOTES.FLW", "not a sheet");
    Captured gone = run_script({"--form", dir / "trip", dir / "trip2"}, Charset::Utf8);
    EXPECT_EQ(gone.status, EXIT_CANNOT_OPEN);
    EXPECT_EQ(gone.out, "");
    EXPECT_EQ(gone.err, "Unable to open " + dir / "TRIP2.FLW" +
                            ": No such file or directory\n"
                            "No claim form: every sheet of the trip must be read.\n");
    Captured bad = run_script({"--form", dir / "notes", dir / "trip", "--filled"}, Charset::Utf8);
    EXPECT_EQ(bad.status, EXIT_NOT_A_SHEET);
    EXPECT_EQ(bad.out, "");
}

// A sheet named twice (the same name, another spelling, a link, a second hard link) would
// count its records twice on every total: the command stops, nothing written.
TEST(ScriptNames, ASheetNamedMoreThanOnceStopsTheCommand) {
    TempDir dir;
    test_files::write_file(dir / "TRIP.FLW", serialize_sheet(typical_sheet()));
    test_files::write_file(dir / "TRIP2.FLW", serialize_sheet(typical_sheet()));
    ASSERT_EQ(::symlink("TRIP.FLW", (dir / "LINK.FLW").c_str()), 0);
    ASSERT_EQ(::link((dir / "TRIP2.FLW").c_str(), (dir / "SECOND.FLW").c_str()), 0);
    const struct {
        std::vector<std::string> names;
        std::string said;
    } cases[] = {
        {{dir / "trip", dir / "TRIP.FLW"},
         "One sheet named more than once: " + dir / "TRIP.FLW" + ", " + dir / "TRIP.FLW" + "\n"},
        {{dir / "trip", dir / "TRIP.FLW", dir / "link"},
         "One sheet named more than once: " + dir / "TRIP.FLW" + ", " + dir / "TRIP.FLW" + ", " +
             dir / "LINK.FLW" + "\n"},
        {{dir / "trip2", dir / "trip", dir / "second", dir / "link"},
         "One sheet named more than once: " + dir / "TRIP2.FLW" + ", " + dir / "SECOND.FLW" +
             "\nOne sheet named more than once: " + dir / "TRIP.FLW" + ", " + dir / "LINK.FLW" +
             "\n"},
    };
    for (const char* command : {"--csv", "--form", "--list", "--json", "--totals"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.said);
            std::vector<std::string> args{command};
            args.insert(args.end(), c.names.begin(), c.names.end());
            Captured run = run_script(args, Charset::Utf8);
            EXPECT_EQ(run.status, EXIT_USAGE);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.said);
        }
    }
    // Two sheets, and a name that is no file twice: each read as before.
    EXPECT_EQ(run_script({"--list", dir / "trip", dir / "trip2"}, Charset::Utf8).status, EXIT_DONE);
    EXPECT_EQ(run_script({"--json", dir / "gone", dir / "gone"}, Charset::Utf8).status,
              EXIT_CANNOT_OPEN);
}

// The year's totals take each sheet's province from its settings, and are written only when
// every sheet was read: totals short of one would claim too little.
TEST(ScriptTotals, EachSheetUnderItsProvinceAndNoneShortOfASheet) {
    TempDir dir;
    test_files::write_file(dir / "A.FLW", serialize_sheet(typical_sheet()));
    test_files::write_file(dir / "B.FLW", serialize_sheet(typical_sheet()));
    const SheetSettings settings[] = {{{}, "QC", "GST and QST"}, {{}, "", ""}};
    Captured c = run_script({"--totals", dir / "a", dir / "b", "--csv"}, Charset::Utf8, settings);
    EXPECT_EQ(c.status, EXIT_DONE) << c.err;
    EXPECT_EQ(c.out,
              "KIND,FILE,PROVINCE,RECORDS,TOTAL,OTHER,TAX/GST,PST\r\n"
              "sheet," +
                  dir / "A.FLW" +
                  ",QC,2,160.50,0.00,10.50,0.00\r\n"
                  "sheet," +
                  dir / "B.FLW" +
                  ",none,2,160.50,0.00,10.50,0.00\r\n"
                  "province,GST and QST,QC,2,160.50,0.00,10.50,0.00\r\n"
                  "province,,none,2,160.50,0.00,10.50,0.00\r\n"
                  "all,,,4,321.00,0.00,21.00,0.00\r\n");

    Captured gone = run_script({"--totals", dir / "a", dir / "gone"}, Charset::Utf8);
    EXPECT_EQ(gone.status, EXIT_CANNOT_OPEN);
    EXPECT_EQ(gone.out, "");
    EXPECT_EQ(gone.err, "Unable to open " + dir / "GONE.FLW" +
                            ": No such file or directory\n"
                            "No totals: every sheet named must be read.\n");
    const std::string usage(script_usage());
    EXPECT_EQ(run_script({"--totals", "--csv"}, Charset::Utf8).err, usage);
    EXPECT_EQ(run_script({"--totals", dir / "a", "--filled"}, Charset::Utf8).err,
              "unknown option --filled\n" + usage);
    EXPECT_EQ(run_script({"--csv", dir / "a", "--province", "QC"}, Charset::Utf8).err,
              "unknown option --province\n" + usage);
}

TEST(ScriptTrip, CsvOfSeveralSheetsUnderAHeader) {
    TempDir dir;
    test_files::write_file(dir / "A.FLW", serialize_sheet(typical_sheet()));
    test_files::write_file(dir / "B.FLW", serialize_sheet(fifteen_filled(1, {0, 1, 2, 3, 4})));
    const std::string f4_b = f4_report(typical_sheet(), Charset::Utf8, "B", "TRIP.CSV");
    const std::string header =
        "\"R#\",\"DATE\",\"DESCRIPTION\",\"TAX/GST\",\"PST\",\"OTHER\",\"TOTAL\"\r\n";
    EXPECT_EQ(run_script({"--csv", dir / "a", "--header"}, Charset::Utf8).out, header + f4_b);
    EXPECT_EQ(run_script({"--csv", dir / "a", "--filled"}, Charset::Utf8).out,
              f4_b.substr(0, f4_b.find("\"3\"")));

    Captured both =
        run_script({"--csv", "--filled", dir / "b", dir / "a", "--header"}, Charset::Utf8);
    EXPECT_EQ(both.status, EXIT_DONE) << both.err;
    const std::vector<std::string> lines = report_test::crlf_lines(both.out);
    ASSERT_EQ(lines.size(), 1u + 15 + 2 + 1);  // and the empty piece after the last line end
    EXPECT_EQ(lines[0] + "\r\n", "\"FILE\"," + header);
    EXPECT_TRUE(lines[1].starts_with("\"" + dir / "B.FLW" + "\",\"6\",")) << lines[1];
    EXPECT_TRUE(lines[15].starts_with("\"" + dir / "B.FLW" + "\",\"20\",")) << lines[15];
    EXPECT_EQ(lines[16] + "\r\n",
              "\"" + dir / "A.FLW" + "\"," + f4_b.substr(0, f4_b.find("\r\n") + 2));
    EXPECT_TRUE(lines[17].starts_with("\"" + dir / "A.FLW" + "\",\"2\",")) << lines[17];

    // --names: one sheet's lines as several sheets' would be, its header with FILE too.
    Captured one = run_script({"--csv", dir / "a", "--names", "--header"}, Charset::Utf8);
    EXPECT_EQ(one.status, EXIT_DONE) << one.err;
    const std::vector<std::string> named = report_test::crlf_lines(one.out);
    ASSERT_EQ(named.size(), 1u + 20 + 1);
    EXPECT_EQ(named[0] + "\r\n", "\"FILE\"," + header);
    EXPECT_EQ(named[1] + "\r\n",
              "\"" + dir / "A.FLW" + "\"," + f4_b.substr(0, f4_b.find("\r\n") + 2));
    EXPECT_EQ(run_script({"--list", dir / "a", "--names"}, Charset::Utf8).status, EXIT_USAGE);
}

// Amounts of twelve characters and more still leave a blank between them, so a script that
// splits a row on blanks finds its four amounts.
TEST(ScriptList, WideAmountsStayApart) {
    TempDir dir;
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.records[0].total = 123456789.0;
    sheet.records[0].other = -987654321.5;
    sheet.records[0].tax_gst = 1e15;
    test_files::write_file(dir / "W.FLW", serialize_sheet(sheet));
    Captured list = run_script({"--list", dir / "w"}, Charset::Utf8);
    EXPECT_NE(list.out.find("\n  1                                       123456789.00 "
                            "-987654321.50 1000000000000000.00        0.00\n"),
              std::string::npos)
        << list.out;
}

// A kept copy is read by the name it was written under, not by its capitals.
TEST(ScriptList, AKeptCopyByItsOwnName) {
    TempDir dir;
    test_files::write_file(dir / "TRIP.FLW.save.2", serialize_sheet(typical_sheet()));
    Captured list = run_script({"--list", dir / "TRIP.FLW.save.2"}, Charset::Utf8);
    EXPECT_EQ(list.status, EXIT_DONE) << list.err;
    EXPECT_EQ(list.out.find(dir / "TRIP.FLW.save.2\n"), 0u) << list.out;
}

// A name ending in '/' names a folder, as at start-up: never the hidden .FLW inside it.
TEST(ScriptList, ANameEndingInASlashIsNotASheet) {
    TempDir dir;
    test_files::write_file(dir / "B.FLW", serialize_sheet(typical_sheet()));
    ::mkdir((dir / "sub").c_str(), 0755);
    test_files::write_file(dir / "sub/.FLW", serialize_sheet(typical_sheet()));
    Captured list = run_script({"--list", dir / "sub/", dir / "b"}, Charset::Utf8);
    EXPECT_EQ(list.status, EXIT_NOT_A_SHEET);
    EXPECT_EQ(list.err, "This is not a Fernlowe file: " + dir / "sub/ names a folder\n");
    EXPECT_EQ(list.out.find(dir / "sub"), std::string::npos);
    EXPECT_EQ(list.out.find(dir / "B.FLW\n"), 0u);
}

// The messages name a file as the editor's messages do: an 8-bit control byte (a lone 0x9B
// starts a control sequence on some terminals) shows as '?', like the 7-bit ones.
TEST(ScriptList, ControlBytesOfANameShowAsQuestionMarks) {
    TempDir dir;
    test_files::write_file(dir / "C\x9b.FLW", serialize_sheet(typical_sheet()));
    Captured list =
        run_script({"--list", dir / "a\x9b\x1b", dir / "b\x9b/", dir / "c\x9b"}, Charset::Ascii);
    EXPECT_EQ(list.status, EXIT_NOT_A_SHEET);
    EXPECT_EQ(list.err, "Unable to open " + dir / "A??.FLW: No such file or directory\n" +
                            "This is not a Fernlowe file: " + dir / "b?/ names a folder\n");
    EXPECT_EQ(list.out.find(dir / "C?.FLW\n"), 0u) << list.out;  // the table's own name line
}

TEST(ScriptOutputFailure, IsStatusSixWithAMessageNeverSuccess) {
    TempDir dir;
    test_files::write_file(dir / "TRIP.FLW", serialize_sheet(typical_sheet()));
    struct Case {
        const char* what;
        int write_error;
        int finish_error;
        const char* message;
    };
    const Case cases[] = {
        {"closed pipe", EPIPE, 0, "Unable to write to standard output: Broken pipe\n"},
        {"full disk", ENOSPC, 0, "Unable to write to standard output: No space left on device\n"},
        {"failed close", 0, EIO, "Unable to write to standard output: Input/output error\n"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"--csv", "--form", "--list", "--json"}) {
            SCOPED_TRACE(std::string(c.what) + " " + command);
            int writes = 0;
            ScriptOutput out{[&](std::string_view) {
                                 ++writes;
                                 return c.write_error;
                             },
                             [&] { return c.finish_error; }};
            std::string err;
            const std::vector<std::string> args{command, dir / "trip"};
            int status = run_script_command(
                args, out, [&](std::string_view t) { err += t; }, Charset::Utf8);
            EXPECT_EQ(status, EXIT_WRITE_ERROR);
            EXPECT_EQ(err, c.message);
            EXPECT_EQ(writes, 1);
        }
    }
}

}  // namespace

namespace {

// In French, --list's heads and totals and --form's words are French, the form's amounts
// with the decimal sign given (the locale's), the list's with the point; a fault is said
// in French too.
TEST(ScriptFrench, ListAndFormSpeakTheRunsLanguage) {
    TempDir dir;
    test_files::write_file(dir / "A.FLW", serialize_sheet(typical_sheet()));
    test_files::write_file(dir / "B.FLW", serialize_sheet(typical_sheet()));
    Captured list;
    ScriptOutput out{[&](std::string_view bytes) {
                         list.out += bytes;
                         return 0;
                     },
                     [] { return 0; }};
    auto err = [&](std::string_view t) { list.err += t; };
    auto in_french = [&](std::vector<std::string> args, ScriptOutput& to) {
        return run_script_command(args, to, err, Charset::Utf8, ',', {}, Language::French);
    };
    list.status = in_french({"--list", dir / "a", dir / "b"}, out);
    EXPECT_EQ(list.status, EXIT_DONE);
    EXPECT_NE(list.out.find("\n N\xC2\xBA  DATE       LIBELL\xC3\x89                         TOTAL  "
                            "     AUTRE    TAXE/TPS         TVP\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("                Total                          160.50"),
              std::string::npos);
    EXPECT_NE(list.out.find("                Total des 2 feuilles           321.00"),
              std::string::npos);

    std::string form;
    ScriptOutput form_out{[&](std::string_view bytes) {
                              form += bytes;
                              return 0;
                          },
                          [] { return 0; }};
    EXPECT_EQ(in_french({"--form", dir / "a", "--personal", "0,5"}, form_out), EXIT_DONE);
    const std::vector<std::string> lines = report_test::crlf_lines(form);
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[1], "  Demande de remboursement de frais de voyage");
    EXPECT_EQ(lines[32], "  D\xC3\xA9penses personnelles : 0,50");

    list.err.clear();
    EXPECT_EQ(in_french({"--list", dir / "none"}, out), EXIT_CANNOT_OPEN);
    EXPECT_TRUE(list.err.starts_with("Impossible d'ouvrir ")) << list.err;
}

}  // namespace
