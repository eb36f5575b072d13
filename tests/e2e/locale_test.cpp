// Fernlowe in the locales a French-Canadian desktop has, each made here with localedef. In
// Latin-1 (ISO-8859-1) what is typed or piped in is stored as code page 437, what is shown
// and written comes back in Latin-1, and a character the code page lacks is not kept; a
// file name in Latin-1 is shown in Latin-1 too, on the main screen and before it. In
// fr_CA.UTF-8, whose decimals are written 12,50, a comma typed in a number is the point; in
// ps_AF.UTF-8 its decimal sign U+066B, which the code page lacks, is typed as the point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/e2e/sheet_session.h"
#include "tests/support/made_locale.h"

namespace {

constexpr std::size_t DESCRIPTION_AT = 3 + 12;  // record 1's description in the file

TEST(Latin1Terminal, TypedShownStoredAndWrittenInLatin1) {
    const test_support::MadeLocale locale("fr_CA", "ISO-8859-1");
    ASSERT_TRUE(locale.made()) << locale.cannot_make();
    TempDir dir;
    PtyOptions options;
    options.args = {"caf\xe9"};  // a name in Latin-1 too
    options.directory = dir.path();
    options.locale = locale.name();
    options.environment = {"LOCPATH=" + locale.folder()};
    PtySession s(options);
    ASSERT_TRUE(s.wait_for_text("Is it a new file? (Y/N)")) << s.screen_text();
    s.type("Y");
    ASSERT_TRUE(s.wait_for_text("PgUp,PgDn")) << s.screen_text();
    s.send("05/11/94\r");
    // ¤ is in Latin-1 but not in the code page: a bell, and nothing stored for it
    const int bells = s.bells();
    s.send(
        "Caf\xe9 \xa4"
        "Cr\xe8me \xf4\r");
    ASSERT_TRUE(s.wait_for([&] { return s.bells() > bells; })) << s.screen_text();
    s.send("12\r");
    s.function_key(4);
    ASSERT_TRUE(s.wait_for_text("Type of output desired:")) << s.screen_text();
    s.type("B");
    ASSERT_TRUE(s.wait_for_text("PgUp,PgDn")) << s.screen_text();
    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.wait_for_text("Save file? (Y/N)")) << s.screen_text();
    s.type("Y");
    ASSERT_TRUE(s.wait_for_text("Exit Fernlowe? (Y/N)")) << s.screen_text();
    s.type("Y");
    std::optional<ExitStatus> status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    EXPECT_EQ(*status, ExitStatus::exited(0));

    // shown in Latin-1, the box in its ASCII stand-ins, and no UTF-8 anywhere
    EXPECT_NE(s.output().find("CAF\xe9.FLW----+"), std::string::npos);  // the title
    for (char latin1 : {'\xe9', '\xe8', '\xf4'}) {
        EXPECT_NE(s.output().find(latin1), std::string::npos) << int(latin1);
    }
    EXPECT_NE(s.output().find("+-----"), std::string::npos);
    EXPECT_EQ(s.output().find('\xc3'), std::string::npos);
    EXPECT_EQ(s.output().find('\xe2'), std::string::npos);
    // stored as code page 437
    const std::string sheet = read_file_bytes(dir.file("CAF\xe9.FLW"));
    ASSERT_GT(sheet.size(), DESCRIPTION_AT + 26);
    EXPECT_EQ(sheet.substr(DESCRIPTION_AT, 13), std::string("Caf\x82 Cr\x8Ame \x93", 13));
    // written in Latin-1, by F4 and by --csv alike
    const std::string csv_line =
        "\"1\",\"05/11/94\",\"Caf\xe9 Cr\xe8me \xf4\",\"0.00\",\"0.00\",\"0.00\",\"12.00\"\r\n";
    EXPECT_EQ(read_file_bytes(dir.file("CAF\xe9.CSV")).substr(0, csv_line.size()), csv_line);
    setenv("LOCPATH", locale.folder().c_str(), 1);
    setenv("LC_ALL", locale.name().c_str(), 1);
    PlainRun csv = run_without_terminal({"--csv", "caf\xe9"}, dir.path());
    EXPECT_EQ(csv.status, ExitStatus::exited(0)) << csv.err;
    EXPECT_EQ(csv.out, read_file_bytes(dir.file("CAF\xe9.CSV")));
}

TEST(Latin1Terminal, TheRecoveryQuestionNamesTheCopyInLatin1) {
    const test_support::MadeLocale locale("fr_CA", "ISO-8859-1");
    ASSERT_TRUE(locale.made()) << locale.cannot_make();
    TempDir dir;
    ExpenseSheet kept;
    make_blank_sheet(kept);
    kept.records[0].total = 12;
    write_file_bytes(dir.file("CAF\xe9.FLW.save"), serialize_sheet(kept));
    PtyOptions options;
    options.args = {"caf\xe9"};
    options.directory = dir.path();
    options.locale = locale.name();
    options.environment = {"LOCPATH=" + locale.folder()};
    PtySession s(options);
    ASSERT_TRUE(s.wait_for_text("Open it? (Y/N)")) << s.screen_text();
    EXPECT_NE(s.output().find("Unsaved work was kept in CAF\xe9.FLW.save"), std::string::npos)
        << s.output();
    s.type("N");
    ASSERT_TRUE(s.wait_for_text("Is it a new file? (Y/N)")) << s.screen_text();
    EXPECT_NE(s.output().find("Unable to open CAF\xe9.FLW"), std::string::npos);
    s.type("N");
    std::optional<ExitStatus> status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    EXPECT_EQ(*status, ExitStatus::exited(2));
}

// Runs without a terminal in `locale` (LC_ALL), the made ones found through `locpath`.
PlainRun run_in_locale(const std::vector<std::string>& args, const TempDir& dir,
                       const std::string& locale, const std::string& locpath) {
    setenv("LOCPATH", locpath.c_str(), 1);
    setenv("LC_ALL", locale.c_str(), 1);
    PlainRun run = run_without_terminal(args, dir.path());
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    return run;
}

// Answers piped in for F4 A's questions are taken from Latin-1 as typed ones are, so the
// claim form written in Latin-1 gives them back as they were.
TEST(Latin1Terminal, PipedAnswersAreTakenFromTheLocalesSet) {
    const test_support::MadeLocale locale("fr_CA", "ISO-8859-1");
    ASSERT_TRUE(locale.made()) << locale.cannot_make();
    TempDir dir;
    write_file_bytes(
        dir.file("answers"),
        "Jos\xe9 C\xf4t\xe9\nacme caf\xe9\n14/03/95\nFoire \xe0 Trois-Rivi\xe8res\n12,50\n");
    PtyOptions options = options_in(dir);
    options.locale = locale.name();
    options.environment = {"LOCPATH=" + locale.folder()};
    options.stdin_file = dir.file("answers");
    PtySession s(options);
    ASSERT_TRUE(s.wait_for_text(NEW_FILE_QUESTION)) << s.screen_text();
    s.type("Y");
    ASSERT_TRUE(wait_idle_on(s, 1)) << s.screen_text();
    s.function_key(4);
    ASSERT_TRUE(s.wait_for_text(OUTPUT_MENU)) << s.screen_text();
    s.type("A");
    ASSERT_TRUE(s.wait_for_text("Is this information OK? (Y/N)")) << s.screen_text();
    s.type("Y");
    ASSERT_TRUE(wait_idle_on(s, 1)) << s.screen_text();
    ASSERT_EQ(quit_answering(s, "N"), ExitStatus::exited(0)) << s.screen_text();

    const std::string form = read_file_bytes(dir.file("TRIP.TXT"));
    for (const char* answer : {"Jos\xe9 C\xf4t\xe9", "ACME CAF\xe9", "14/03/95",
                               "Foire \xe0 Trois-Rivi\xe8res", "Personnal expenses: 12.50"}) {
        EXPECT_NE(form.find(answer), std::string::npos) << answer << " in\n" << form;
    }
}

// Fernlowe on TRIP.FLW in `dir`, in `locale`, the made locales found through `locpath`.
std::unique_ptr<PtySession> start_in_locale(const TempDir& dir, const std::string& locale,
                                            const std::string& locpath) {
    PtyOptions options = options_in(dir);
    options.locale = locale;
    options.environment = {"LOCPATH=" + locpath};
    return std::make_unique<PtySession>(options);
}

// Past the new-file question to record 1.
bool open_new_sheet(PtySession& s) {
    if (!s.wait_for_text(NEW_FILE_QUESTION)) return false;
    s.type("Y");
    return wait_idle_on(s, 1);
}

// F1 B with `rate` typed at its rate, back to record 1; gives the bells the rate rang.
int split_at_rate(PtySession& s, const std::string& rate) {
    s.function_key(1);
    EXPECT_TRUE(s.wait_for_text(TAX_MENU)) << s.screen_text();
    s.type("B");
    EXPECT_TRUE(s.wait_for_text("Enter PST rate:")) << s.screen_text();
    const int bells = s.bells();
    s.type(rate);
    s.key(VTERM_KEY_ENTER);
    EXPECT_TRUE(wait_idle_on(s, 1)) << s.screen_text();
    return s.bells() - bells;
}

// In fr_CA.UTF-8 a comma typed in the total, at F1 B's rate and at F3's odometer, and given
// to --personal, is the point; in C each number ends at the comma, as it always has. The
// sheet's bytes are the same in every locale, so a test in C reads back what was stored.
TEST(CommaDecimals, ReadAsThePointWhereTheLocaleWritesThem) {
    const test_support::MadeLocale fr_ca("fr_CA", "UTF-8");
    ASSERT_TRUE(fr_ca.made()) << fr_ca.cannot_make();
    struct Case {
        std::string locale;
        double total;          // for 12,50 typed in the total
        float rate;            // for 7,5 at F1 B's rate
        float odometer;        // for 120,5 at F3's odometer start
        int bells;             // the total's limits: in C the comma is the third of four digits
        const char* personal;  // --personal 12,50: the form's line, or standard error
    };
    const Case cases[] = {
        {fr_ca.name(), 12.5, 7.5f, 120.5f, 0, "Personnal expenses: 12.50"},
        {"C.UTF-8", 12, 7, 120, 1, "--personal: not a number: 12,50\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        TempDir dir;
        const auto session = start_in_locale(dir, c.locale, fr_ca.folder());
        PtySession& s = *session;
        ASSERT_TRUE(open_new_sheet(s)) << s.screen_text();
        s.key(VTERM_KEY_TAB);
        s.key(VTERM_KEY_TAB);
        ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(5, 4); }));
        const int bells = s.bells();
        s.type("12,50");
        ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(5, 9 - c.bells); }))
            << s.screen_text();
        s.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(5, 13); }));
        EXPECT_EQ(s.bells() - bells, c.bells);
        EXPECT_EQ(split_at_rate(s, "7,5"), 0);
        s.function_key(3);
        ASSERT_TRUE(s.wait_for_text(MILEAGE_MENU)) << s.screen_text();
        s.type("a");
        ASSERT_TRUE(s.wait_for_text("Change? (Y/N)")) << s.screen_text();
        s.type("Y");
        ASSERT_TRUE(s.wait_for([&] { return s.row(7) == "Odometer start:"; })) << s.screen_text();
        s.type("120,5");
        s.key(VTERM_KEY_ENTER);
        char question[64];
        std::snprintf(question, sizeof question, "Odometer start: %.1f Change? (Y/N)",
                      static_cast<double>(c.odometer));
        ASSERT_TRUE(s.wait_for_text(question)) << s.screen_text();
        s.type("N");
        ASSERT_TRUE(wait_idle_on(s, 1)) << s.screen_text();
        ASSERT_EQ(quit_answering(s, "Y"), ExitStatus::exited(0)) << s.screen_text();

        // Stored as the point reads them, and split by F1 B as any typed total is.
        ExpenseSheet sheet;
        sheet.file_name = dir.file("TRIP.FLW");
        ASSERT_EQ(load_sheet(sheet).result, LoadResult::Loaded);
        const ExpenseRecord& r = sheet.records[0];
        const double rate = c.rate;
        const double pst = c.total / (rate + 100) * rate;
        EXPECT_EQ(r.total, c.total);
        EXPECT_EQ(r.pst, pst);
        EXPECT_EQ(r.tax_gst, (c.total - pst) / 107 * 7);
        EXPECT_EQ(sheet.odometer_start, c.odometer);
        const std::string bytes = read_file_bytes(dir.file("TRIP.FLW"));
        EXPECT_EQ(bytes.substr(1403), c.odometer == 120.5f ? "120.500000" : "120.000000");

        PlainRun form =
            run_in_locale({"--form", "trip", "--personal", "12,50"}, dir, c.locale, fr_ca.folder());
        const bool taken = c.locale != "C.UTF-8";
        EXPECT_EQ(form.status, ExitStatus::exited(taken ? 0 : 1)) << form.err;
        if (taken) {
            EXPECT_NE(form.out.find(c.personal), std::string::npos) << form.out;
        } else {
            EXPECT_EQ(form.err, c.personal);
            EXPECT_EQ(form.out, "");
        }
    }
}

// ps_AF writes its decimals with U+066B, which code page 437 lacks: typed there, in a text,
// an amount or at F1's rate, it is the point, shown and stored so. In C, where it is no
// decimal sign, it rings the bell and is not counted, as any character the code page lacks.
TEST(DecimalSign, OneTheCodePageLacksIsTypedAsThePoint) {
    const test_support::MadeLocale ps_af("ps_AF", "UTF-8");
    ASSERT_TRUE(ps_af.made()) << ps_af.cannot_make();
    struct Case {
        std::string locale;
        const char* description;  // for "Taxi 3\u066B5"
        const char* total_shown;  // for 12\u066B50 typed in the total
        double total;
        float rate;  // for 7\u066B5 at F1 B's rate
        int bells;   // for each of the three
    };
    const Case cases[] = {
        {ps_af.name(), "Taxi 3.5", "12.50", 12.5, 7.5f, 0},
        {"C.UTF-8", "Taxi 35", "1250 ", 1250, 75, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        TempDir dir;
        const auto session = start_in_locale(dir, c.locale, ps_af.folder());
        PtySession& s = *session;
        ASSERT_TRUE(open_new_sheet(s)) << s.screen_text();
        s.key(VTERM_KEY_TAB);
        ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(3, 15); }));
        int bells = s.bells();
        s.type("Taxi 3\u066B5");
        const int description_end = 15 + static_cast<int>(std::strlen(c.description));
        ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(3, description_end); }))
            << s.screen_text();
        EXPECT_EQ(s.bells() - bells, c.bells);
        EXPECT_EQ(cells(s, 3, 15, description_end - 1), c.description);
        s.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(5, 4); }));
        bells = s.bells();
        s.type("12\u066B50");
        ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(5, 9 - c.bells); }))
            << s.screen_text();
        EXPECT_EQ(s.bells() - bells, c.bells);
        EXPECT_EQ(cells(s, 5, 4, 8), c.total_shown);
        s.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(5, 13); }));
        EXPECT_EQ(split_at_rate(s, "7\u066B5"), c.bells);
        ASSERT_EQ(quit_answering(s, "Y"), ExitStatus::exited(0)) << s.screen_text();

        ExpenseSheet sheet;
        sheet.file_name = dir.file("TRIP.FLW");
        ASSERT_EQ(load_sheet(sheet).result, LoadResult::Loaded);
        const ExpenseRecord& r = sheet.records[0];
        EXPECT_STREQ(r.description, c.description);
        EXPECT_EQ(r.total, c.total);
        const double rate = c.rate;
        EXPECT_EQ(r.pst, c.total / (rate + 100) * rate);

        // --personal reads the sign as the prompt does: the point in ps_AF, no number in C.
        PlainRun form = run_in_locale({"--form", "trip", "--personal", "12\u066B50"}, dir, c.locale,
                                      ps_af.folder());
        if (c.bells == 0) {
            EXPECT_EQ(form.status, ExitStatus::exited(0)) << form.err;
            EXPECT_NE(form.out.find("Personnal expenses: 12.50"), std::string::npos) << form.out;
        } else {
            EXPECT_EQ(form.status, ExitStatus::exited(1));
            EXPECT_EQ(form.err, "--personal: not a number: 12\u066B50\n");
            EXPECT_EQ(form.out, "");
        }
    }
}

}  // namespace
