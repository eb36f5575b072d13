// F4 against the in-memory screen: the menu, the questionnaire and its confirmation, the
// report's name and file, the ways a write fails, and the return to record 1.
#include "report/output_menu.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "report/formats/claim_form.h"
#include "report/formats/csv_file.h"
#include "report_fixture.h"
#include "sheet/sheet_name.h"
#include "tests/sheet/file_support.h"

namespace {

using report_test::Report;
using test_files::mode_of;
using test_files::read_file;
using test_files::TempDir;
using test_files::write_file;

// Planted where the command must not write, so a later read that gives these same bytes proves the
// file was left alone.
inline constexpr const char* DATA_BYTES = "FLW and the sheet's bytes";
inline constexpr const char* OLD_REPORT = "an earlier report\r\n";

// The editor's state as the command must leave it, whatever it was before.
void expect_back_on_record_one(Report& r, const std::string& data_name) {
    // Callers pass the name with .FLW even when the run began on TRIP.DAT or TRIP.TXT, because the
    // command leaves the sheet under that extension.
    EXPECT_EQ(r.sheet().file_name, data_name);
    // current_record counts from 0, so 0 is the record the user knows as 1.
    EXPECT_EQ(r.state().current_record, 0);
    EXPECT_EQ(r.state().active_field, FIELD_DATE);
    EXPECT_EQ(r.state().decimals_count, 3);
    EXPECT_EQ(r.console().get_cursor(), (Position{2, 31}));
    std::string title = r.row(1);
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so a bare name is kept whole;
    // "trips.d/BERLIN.FLW" gives "BERLIN.FLW".
    std::string base = data_name.substr(data_name.rfind('/') + 1);
    EXPECT_NE(title.find("File: " + base), std::string::npos) << title;
    // The eight bytes are the one byte B3 and the seven of "RECORD:". The hex escape stops at R,
    // which is no hex digit.
    EXPECT_EQ(r.row(2).substr(0, 8), "\xB3RECORD:");
}

// Run before the command so that finding record 1 and the date field afterwards shows a real
// return, not a state nobody had touched.
void move_away_from_record_one(Report& r) {
    r.state().current_record = 7;
    r.state().active_field = FIELD_PST;
    r.state().decimals_count = 3;
}

// data_name and report_name are relative to the test's temporary folder; key is the raw code
// handed to the menu.
struct ChoiceCase {
    const char* name;
    int key;
    const char* data_name;
    const char* report_name;
};

class OutputChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(OutputChoice, WritesTheReportBesideTheDataFileAndComesBackToRecordOne) {
    TempDir dir;
    ::mkdir((dir / "trips.d").c_str(), 0755);
    Report r(dir / GetParam().data_name);
    move_away_from_record_one(r);
    // Esc, Enter and a digit only ring the bell.
    r.keys({KEY_ESC, KEY_ENTER, '5'});
    r.terminal().press_raw(GetParam().key);
    const bool claim_form = GetParam().key == 'a' || GetParam().key == 'A';
    if (claim_form) {
        // These answers are queued before run() starts, in the order the questions read them; the
        // final y accepts the confirmation. The CSV choice asks nothing, so extra keys there would
        // be left over.
        r.answers("Jo", "acme", "05/12/94", "Fair", "20").text("y");
    }
    r.run();

    // One bell for each of the three refused keys; the accepted letter and the answers add none.
    EXPECT_EQ(r.bells(), 3);
    EXPECT_TRUE(r.showed(1, "Type of output desired:"));
    EXPECT_TRUE(r.showed(3, "a) Expense claim form"));
    EXPECT_TRUE(r.showed(4, "b) Comma delimited (separated) format"));
    // Built after the run, from the sheet and the claim the command itself filled in, so the file
    // is compared with what the formatter makes of the stored answers.
    std::string expected = claim_form ? write_claim_form(r.sheet(), r.claim(), Charset::Utf8)
                                      : write_csv_file(r.sheet(), Charset::Utf8);
    EXPECT_EQ(read_file(dir / GetParam().report_name), expected);
    std::string data_name = dir / GetParam().data_name;
    replace_extension(data_name, ".FLW");
    expect_back_on_record_one(r, data_name);
    // Zero codes left means that the whole script was read, and the test ends without a further
    // key because a successful report waits for none.
    EXPECT_EQ(r.terminal().codes_left(), 0u);
}

// TRIP.DAT shows the extension being replaced rather than added. The folder trips.d shows that the
// point is looked for in the last part of the path: a search that took the folder's point would
// spoil the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputChoice,
    testing::Values(ChoiceCase{"LowerAGivesTheClaimForm", 'a', "TRIP.DAT", "TRIP.TXT"},
                    ChoiceCase{"UpperAGivesTheClaimForm", 'A', "TRIP.FLW", "TRIP.TXT"},
                    ChoiceCase{"LowerBGivesTheCsvFile", 'b', "TRIP.FLW", "TRIP.CSV"},
                    ChoiceCase{"UpperBInAFolderWithAPoint", 'B', "trips.d/BERLIN.FLW",
                               "trips.d/BERLIN.CSV"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputCommand, ReplacesAnExistingReportAndKeepsItsMode) {
    TempDir dir;
    write_file(dir / "TRIP.TXT", OLD_REPORT);
    ::chmod((dir / "TRIP.TXT").c_str(), 0640);
    Report r(dir / "TRIP.FLW");
    // Capitals on purpose: both the menu's A and the confirmation's Y are taken in either case.
    r.text("A").answers("Jo", "Acme", "x", "y", "0").text("Y");
    r.run();
    EXPECT_EQ(read_file(dir / "TRIP.TXT"), write_claim_form(r.sheet(), r.claim(), Charset::Utf8));
    EXPECT_EQ(mode_of(dir / "TRIP.TXT"), 0640u);
    // Nothing but the report is left in the folder: no temporary.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"TRIP.TXT"});
}

// Assembled by hand instead of through Report, since this test needs a terminal whose character
// set is Ascii while the others expect Utf8 files.
TEST(OutputCommand, ReportIsInTheTerminalsCharacterSet) {
    TempDir dir;
    MemoryTerminal plain({25, 80}, MemoryTerminal::Lines::Keyboard, Charset::Ascii);
    Console console(plain);
    auto session = std::make_unique<Session>();
    make_blank_sheet(session->sheet);
    session->sheet.file_name = dir / "TRIP.FLW";
    // Byte 82 lies outside ASCII, so the written report has to put a question mark in its place.
    std::strcpy(session->sheet.records[0].description, "Caf\x82");
    plain.type("b");
    output_command(console, *session);
    EXPECT_EQ(read_file(dir / "TRIP.CSV"), write_csv_file(session->sheet, Charset::Ascii));
    // The comparison above would still hold if the formatter and the command shared a mistake;
    // this one pins the actual text.
    EXPECT_NE(read_file(dir / "TRIP.CSV").find("\"Caf?\""), std::string::npos);
}

TEST(ClaimQuestions, AsksFiveThingsAndShowsThemForConfirmation) {
    Report r;
    // The company name is the one answer put in capitals. The dash, the digit and the byte 82 must
    // come through unchanged, which is why they are in it.
    r.answers("Jo Smith", "acme-\x82 tools 2", "05/12/94", "Trade fair", "12.5").text("y");
    r.run_questionnaire();

    // Prompts stand on the odd rows because each answer is typed on the row beneath its prompt.
    for (auto [row, prompt] : {std::pair{1, "Enter your name:"},
                               {3, "The company name:"},
                               {5, "The claim date:"},
                               {7, "The purpose of travel:"},
                               {9, "Enter personnal expenses (0.0 if none):"}}) {
        EXPECT_TRUE(r.showed(row, prompt)) << prompt;
    }
    EXPECT_STREQ(r.claim().claimant_name, "Jo Smith");
    EXPECT_STREQ(r.claim().company_name, "ACME-\x82 TOOLS 2");
    EXPECT_STREQ(r.claim().claim_date, "05/12/94");
    EXPECT_STREQ(r.claim().travel_purpose, "Trade fair");
    EXPECT_EQ(r.claim().personal_expenses, 12.5f);
    // The confirmation screen, as shown while it waited for Y.
    std::vector<std::string> shown;
    // Row 7 is included to show that nothing stands below the question on row 6.
    for (int row = 1; row <= 7; ++row) shown.push_back(r.last_shown_row(row));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Jo Smith", "ACME-\x82 TOOLS 2", "05/12/94", "Trade fair",
                                        "12.50", "Is this information OK? (Y/N)", ""}));
}

// before is the amount the claim holds when the questions start, shown is row 5 of the
// confirmation screen, and after is the amount kept. The amounts are exact in binary, so they can
// be compared with plain equality.
struct ExpensesCase {
    const char* name;
    float before;
    const char* answer;
    const char* shown;
    float after;
};

class PersonalExpenses : public testing::TestWithParam<ExpensesCase> {};

TEST_P(PersonalExpenses, ANumberReplacesTheValueAndTextKeepsIt) {
    Report r;
    r.claim().personal_expenses = GetParam().before;
    r.answers("n", "c", "d", "p", GetParam().answer).text("y");
    r.run_questionnaire();
    EXPECT_EQ(r.last_shown_row(5), GetParam().shown);
    EXPECT_EQ(r.claim().personal_expenses, GetParam().after);
}

// Text that is no number leaves the earlier amount: 0 in a fresh claim, 7.25 in one already filled
// in. A negative amount is accepted as typed.
INSTANTIATE_TEST_SUITE_P(Cases, PersonalExpenses,
                         testing::Values(ExpensesCase{"TwoDecimals", 0, "12.5", "12.50", 12.5f},
                                         ExpensesCase{"TextInTheFirstClaim", 0, "abc", "0.00", 0},
                                         ExpensesCase{"TextKeepsTheLastClaims", 7.25f, "abc",
                                                      "7.25", 7.25f},
                                         ExpensesCase{"Negative", 0, "-3", "-3.00", -3}),
                         [](const auto& info) { return std::string(info.param.name); });

// An amount single precision cannot hold to the cent rings the bell and is asked for again,
// the rest of its line dropped; the amount the claim held stays until one is taken.
TEST(ClaimQuestions, AnAmountWhoseCentsAreLostIsAskedForAgain) {
    Report r;
    r.claim().personal_expenses = 7.25f;
    // Near 1234567 a float moves in steps of 0.125, so .89 becomes .875 and would print as .88.
    // The words after the number must vanish, or they would be read as the next answer.
    r.answers("n", "c", "d", "p", "1234567.89 and more");
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; it would turn into
    // 16777216. The third try, 12.5, is exact and ends the loop.
    r.text("16777217\r12.5\r").text("y");
    r.run_questionnaire();
    // One bell for each refused amount, none for the accepted one.
    EXPECT_EQ(r.bells(), 2);
    // Each refusal asks again two rows lower, leaving the earlier prompt and answer in place: 9,
    // then 11, then 13.
    for (int row : {9, 11, 13}) {
        EXPECT_TRUE(r.showed(row, "Enter personnal expenses (0.0 if none):")) << row;
    }
    EXPECT_TRUE(r.showed(12, "16777217"));
    EXPECT_EQ(r.last_shown_row(5), "12.50");
    EXPECT_EQ(r.claim().personal_expenses, 12.5f);
}

TEST(ClaimQuestions, NoAsksAllFiveAgainAndDropsTheRestOfTheExpensesLine) {
    // If " and more" were not dropped, it would reach the confirmation ahead of the n and upset
    // the second round.
    Report r;
    r.answers("First", "one", "d1", "p1", "12.5 and more").text("n");
    r.answers("Second", "two", "d2", "p2", "3").text("y");
    r.run_questionnaire();

    EXPECT_STREQ(r.claim().claimant_name, "Second");
    EXPECT_STREQ(r.claim().company_name, "TWO");
    EXPECT_STREQ(r.claim().claim_date, "d2");
    EXPECT_STREQ(r.claim().travel_purpose, "p2");
    EXPECT_EQ(r.claim().personal_expenses, 3.0f);
    // After the first confirmation, a cleared screen waited for the name.
    const auto& shown = r.terminal().shown();
    auto first_confirm = std::find_if(shown.begin(), shown.end(), [](const Screen& s) {
        return s.row_text(6).rfind("Is this information OK?", 0) == 0;
    });
    // An assertion rather than an expectation, because the next line dereferences the iterator.
    ASSERT_NE(first_confirm, shown.end());
    EXPECT_EQ(first_confirm->row_text(1).substr(0, 6), "First ");
    // The search starts at the first confirmation, so the opening prompt for the name cannot
    // satisfy it. Rows 2 and 6 must be 80 blanks: there the old company name and the question
    // stood.
    auto asked_again = std::find_if(first_confirm, shown.end(), [](const Screen& s) {
        return s.row_text(1).rfind("Enter your name:", 0) == 0 &&
               s.row_text(2) == std::string(80, ' ') && s.row_text(6) == std::string(80, ' ');
    });
    EXPECT_NE(asked_again, shown.end());
}

// Runs with both ways a line can arrive, typed key by key or fed whole, since the limit on length
// must hold for each.
class LongAnswers : public testing::TestWithParam<MemoryTerminal::Lines> {};

TEST_P(LongAnswers, KeepTheirRoomAndDropTheRestOfTheLine) {
    Report r("TRIP.FLW", GetParam());
    // Each text is longer than its room: 50, 45 and 60 characters against 41, and 80 against 71. A
    // remainder that was not dropped would slip into the next answer.
    std::string name(50, 'n'), company(45, 'c'), date(60, 'd'), purpose(80, 'p');
    if (GetParam() == MemoryTerminal::Lines::Stream) {
        for (const std::string& line : {name, company, date, purpose, std::string("4")}) {
            r.terminal().feed_line(line);
        }
    } else {
        r.answers(name, company, date, purpose, "4");
    }
    // The confirmation is a key press in both modes, so it is typed even when the answers came as
    // lines.
    r.text("y");
    r.run_questionnaire();
    EXPECT_EQ(std::string(r.claim().claimant_name), std::string(41, 'n'));
    EXPECT_EQ(std::string(r.claim().company_name), std::string(41, 'C'));
    EXPECT_EQ(std::string(r.claim().claim_date), std::string(41, 'd'));
    EXPECT_EQ(std::string(r.claim().travel_purpose), std::string(71, 'p'));
    EXPECT_EQ(r.claim().personal_expenses, 4.0f);
}

INSTANTIATE_TEST_SUITE_P(Lines, LongAnswers,
                         testing::Values(MemoryTerminal::Lines::Keyboard,
                                         MemoryTerminal::Lines::Stream));

TEST(ClaimQuestions, AnswersMissingAtTheEndOfAFileAreEmpty) {
    Report r("TRIP.FLW", MemoryTerminal::Lines::Stream);
    std::strcpy(r.claim().company_name, "OLD CO");
    // A leftover number in the entry buffer. If a missing line left the buffer as it was, 1234.56
    // would be taken as the expenses instead of the claim's own 2.
    std::strcpy(r.session().state.entry_text, "1234.56");
    r.claim().personal_expenses = 2;
    r.terminal().feed_line("Jo");
    r.terminal().end_stream();
    r.text("y");
    r.run_questionnaire();
    EXPECT_STREQ(r.claim().claimant_name, "Jo");
    EXPECT_STREQ(r.claim().company_name, "");
    EXPECT_STREQ(r.claim().travel_purpose, "");
    EXPECT_EQ(r.claim().personal_expenses, 2.0f);
    EXPECT_EQ(r.last_shown_row(2), "");
    EXPECT_EQ(r.last_shown_row(6), "Is this information OK? (Y/N)");
}

// message_row depends on the screen the refusal finds: row 1 after the claim questions, which
// leave a clear screen, and row 5 directly beneath the menu.
struct OwnNameCase {
    const char* name;
    const char* data_name;
    const char* key;
    int message_row;
};

class ReportOverTheDataFile : public testing::TestWithParam<OwnNameCase> {};

TEST_P(ReportOverTheDataFile, IsRefusedAndTheDataFileStays) {
    TempDir dir;
    std::string data_name = dir / GetParam().data_name;
    write_file(dir / "TRIP.TXT", DATA_BYTES);
    write_file(dir / "TRIP.CSV", DATA_BYTES);
    ::symlink("TRIP.TXT", (dir / "LINK.FLW").c_str());
    ::symlink("TRIP.TXT", (dir / "LINK.TXT").c_str());
    Report r(data_name);
    move_away_from_record_one(r);
    r.text(GetParam().key);
    if (*GetParam().key == 'a') r.answers("Jo", "Acme", "x", "y", "0").text("y");
    // The message waits for one key; k supplies it, and the count of codes left shows that it was
    // read.
    r.text("k");
    r.run();

    std::string report_name = data_name;
    replace_extension(report_name, *GetParam().key == 'a' ? ".TXT" : ".CSV");
    EXPECT_TRUE(r.showed(GetParam().message_row, "Unable to open " + report_name));
    EXPECT_EQ(r.terminal().codes_left(), 0u);
    // In the link case, a write through LINK.TXT would land in this file, so the names differ but
    // the bytes at risk are the same.
    EXPECT_EQ(read_file(dir / "TRIP.TXT"), DATA_BYTES);
    EXPECT_EQ(read_file(dir / "TRIP.CSV"), DATA_BYTES);
    replace_extension(data_name, ".FLW");
    expect_back_on_record_one(r, data_name);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportOverTheDataFile,
                         testing::Values(OwnNameCase{"ClaimFormOnACleanScreen", "TRIP.TXT", "a", 1},
                                         OwnNameCase{"CsvUnderTheMenu", "TRIP.CSV", "b", 5},
                                         // LINK.FLW names TRIP.TXT, and LINK.TXT does too.
                                         OwnNameCase{"ALinkToTheSameFile", "LINK.FLW", "a", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A claim form written into `dir` that cannot be written there: returns 0 when the user
// was told and the editor's state came back, so it can run in a child process.
int write_failing_claim_form(const TempDir& dir) {
    Report r(dir / "TRIP.FLW");
    move_away_from_record_one(r);
    // F1 is the key that dismisses the message; it was chosen because a key of more than one code
    // would leave a remainder if read singly.
    r.text("a").answers("Jo", "Acme", "x", "y", "0").text("y").keys({KEY_F1});
    r.run();
    // Each failure has its own number, since the exit status is what the parent test gets to see:
    // 1 for the message, 2 for unread codes, 3 for the state.
    if (!r.showed(1, "Unable to write " + (dir / "TRIP.TXT"))) return 1;
    // The whole of F1 went as the one key.
    if (r.terminal().codes_left() != 0) return 2;
    if (r.sheet().file_name != dir / "TRIP.FLW" || r.state().current_record != 0 ||
        r.console().get_cursor() != Position{2, 31}) {
        return 3;
    }
    return 0;
}

void prepare_old_files(const TempDir& dir) {
    write_file(dir / "TRIP.FLW", DATA_BYTES);
    write_file(dir / "TRIP.TXT", OLD_REPORT);
}

void expect_old_files_whole(const TempDir& dir) {
    EXPECT_EQ(read_file(dir / "TRIP.FLW"), DATA_BYTES);
    EXPECT_EQ(read_file(dir / "TRIP.TXT"), OLD_REPORT);
    // The full listing also catches a temporary left behind by the failed write.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"TRIP.FLW", "TRIP.TXT"}));
}

TEST(FailedReport, InAMissingFolderIsReported) {
    TempDir dir;
    Report r(dir / "gone/TRIP.FLW");
    // No questions come between the menu and the write for a CSV file, so the message appears on
    // row 5 and k dismisses it.
    r.text("b").text("k");
    r.run();
    EXPECT_TRUE(r.showed(5, "Unable to write " + (dir / "gone/TRIP.CSV")));
    EXPECT_EQ(r.sheet().file_name, dir / "gone/TRIP.FLW");
    EXPECT_EQ(r.terminal().codes_left(), 0u);
}

TEST(FailedReport, InAnUnwritableFolderLeavesTheOldReport) {
    TempDir dir;
    prepare_old_files(dir);
    // The report itself may be written; only the folder takes no new file, so a half
    // rewrite in place would be the only way, and it could lose the old report.
    ::chmod((dir / "TRIP.TXT").c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);
    // Permission bits do not hold back root, so the write runs in a child under run_as_user. The
    // folder's mode is restored afterwards, because removing its entries needs write permission on
    // it.
    int status =
        test_files::run_as_user([&] { return write_failing_claim_form(dir); }, {dir / "TRIP.TXT"});
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(status, 0);
    expect_old_files_whole(dir);
}

TEST(FailedReport, OnAFullDiskLeavesTheOldReport) {
    TempDir dir;
    prepare_old_files(dir);
    // A limit on file size lasts as long as its process, so it is set in a child and the other
    // tests keep theirs.
    int status = test_files::run_in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Writing past 64 bytes now fails partway through the report, much as on a full disk.
        // Ignoring the signal matters: by default SIGXFSZ ends the process, and write would not
        // get to return its error.
        struct rlimit limit = {64, 64};
        // 10 stays clear of the codes 1 to 3 that the claim form check returns.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        return write_failing_claim_form(dir);
    });
    EXPECT_EQ(status, 0);
    expect_old_files_whole(dir);
}

// script holds the codes typed before input ends; a \r closes an answer.
struct CutCase {
    const char* script;
    const char* name;  // the claim's texts afterwards
    const char* company;
};

class EndOfInput : public testing::TestWithParam<CutCase> {};

// Input ends after the scripted codes: at the menu, inside an answer, at the confirmation.
// The command returns at once and writes nothing; no text keeps an earlier claim's bytes.
TEST_P(EndOfInput, WritesNothingAndComesBackToRecordOne) {
    TempDir dir;
    Report r(dir / "TRIP.DAT");
    move_away_from_record_one(r);
    // Old texts that must survive when the questions were not reached and must be gone when they
    // were.
    std::strcpy(r.claim().claimant_name, "Old name");
    std::strcpy(r.claim().company_name, "OLD CO");
    std::strcpy(r.session().state.entry_text, "1234.56");
    r.text(GetParam().script);
    r.run();
    EXPECT_TRUE(dir.names().empty());
    // The end of input is not treated as a wrong key, so the menu and the confirmation stay
    // silent.
    EXPECT_EQ(r.bells(), 0);
    EXPECT_STREQ(r.claim().claimant_name, GetParam().name);
    EXPECT_STREQ(r.claim().company_name, GetParam().company);
    expect_back_on_record_one(r, dir / "TRIP.FLW");
}

// With no input the claim is untouched. In the second case Jo is complete, but the company stops
// at "Ac" and becomes empty, neither AC nor OLD CO. In the third all five answers are stored, yet
// without a Y there is still no report.
INSTANTIATE_TEST_SUITE_P(Cuts, EndOfInput,
                         testing::Values(CutCase{"", "Old name", "OLD CO"},
                                         CutCase{"aJo\rAc", "Jo", ""},
                                         CutCase{"aJo\rAcme\rx\ry\r1\r", "Jo", "ACME"}));

}  // namespace
