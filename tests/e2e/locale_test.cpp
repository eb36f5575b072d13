// Fernlowe in a terminal whose locale is Latin-1 (ISO-8859-1), the locale made here with
// localedef: what is typed in Latin-1 is stored as code page 437, what is shown and
// written comes back in Latin-1, and a character the code page lacks rings and is not kept.
// A file name in Latin-1 is shown in Latin-1 too, on the main screen and before it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sheet/sheet_file.h"
#include "tests/e2e/pty_session.h"

namespace {

constexpr const char* LOCALE = "fr_CA.ISO-8859-1";
constexpr std::size_t DESCRIPTION_AT = 3 + 12;  // record 1's description in the file

// A folder holding the Latin-1 locale, for LOCPATH. The test fails, and says what to
// install, when the locale cannot be made: passing without it would prove nothing.
class Latin1Locale {
  public:
    Latin1Locale() {
        const std::string command =
            "localedef -i fr_CA -f ISO-8859-1 '" + dir.file(LOCALE) + "' >/dev/null 2>&1";
        made = std::system(command.c_str()) == 0;
    }
    TempDir dir;
    bool made = false;
};

constexpr const char* CANNOT_MAKE =
    "localedef could not make fr_CA.ISO-8859-1: the locales package is needed "
    "(scripts/deps.sh test installs it as root)";

TEST(Latin1Terminal, TypedShownStoredAndWrittenInLatin1) {
    Latin1Locale locale;
    ASSERT_TRUE(locale.made) << CANNOT_MAKE;
    TempDir dir;
    PtyOptions options;
    options.args = {"caf\xe9"};  // a name in Latin-1 too
    options.directory = dir.path();
    options.locale = LOCALE;
    options.environment = {"LOCPATH=" + locale.dir.path()};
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
    setenv("LOCPATH", locale.dir.path().c_str(), 1);
    setenv("LC_ALL", LOCALE, 1);
    PlainRun csv = run_without_terminal({"--csv", "caf\xe9"}, dir.path());
    EXPECT_EQ(csv.status, ExitStatus::exited(0)) << csv.err;
    EXPECT_EQ(csv.out, read_file_bytes(dir.file("CAF\xe9.CSV")));
}

TEST(Latin1Terminal, TheRecoveryQuestionNamesTheCopyInLatin1) {
    Latin1Locale locale;
    ASSERT_TRUE(locale.made) << CANNOT_MAKE;
    TempDir dir;
    ExpenseSheet kept;
    make_blank_sheet(kept);
    kept.records[0].total = 12;
    write_file_bytes(dir.file("CAF\xe9.FLW.save"), serialize_sheet(kept));
    PtyOptions options;
    options.args = {"caf\xe9"};
    options.directory = dir.path();
    options.locale = LOCALE;
    options.environment = {"LOCPATH=" + locale.dir.path()};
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

}  // namespace
