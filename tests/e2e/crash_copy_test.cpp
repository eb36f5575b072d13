// What the run keeps when it ends unasked, and what it says: the record on the screen as it
// is shown, a copy named only when it is whole on disk, the same words after a crash as
// after a hang-up when nothing can be kept, the terminal back before any file is written,
// and a crash in the middle of the hang-up's copy. The test build's hooks hold the run at
// the moment each race needs: a slowed sync, a hold in the hang-up's copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/sheet_session.h"

namespace {

constexpr uid_t USER = 65534;  // nobody: the runs that must be refused a folder

// The line of the output that begins with `start`, without its line end; "" for none.
std::string line_from(const std::string& output, const std::string& start) {
    std::size_t at = output.find(start);
    if (at == std::string::npos) return "";
    std::size_t end = output.find_first_of("\r\n", at);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The process's state letter from /proc ('Z' once it has ended); '?' when gone.
char process_state(pid_t pid) {
    std::string stat = read_file_bytes("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// A sheet whose record 1 has a description and a total to type over.
ExpenseSheet harbour_sheet() {
    ExpenseSheet sheet = blank_sheet();
    typed_into(sheet.records[0].description, "Harbour Inn, 2 nights");
    sheet.records[0].total = 268.45;
    return sheet;
}

TEST(CrashCopy, KeepsTheEntryUnderWayAsEnterWouldFinishIt) {
    struct Ending {
        const char* what;
        std::function<void(PtySession&)> end;
        ExitStatus status;
    };
    const Ending endings[] = {
        {"hang-up", [](PtySession& s) { s.hang_up(); }, ExitStatus::killed(SIGHUP)},
        {"SIGTERM", [](PtySession& s) { kill(s.pid(), SIGTERM); }, ExitStatus::killed(SIGTERM)},
        {"SIGQUIT", [](PtySession& s) { kill(s.pid(), SIGQUIT); }, ExitStatus::killed(SIGQUIT)},
        {"SIGSEGV", [](PtySession& s) { kill(s.pid(), SIGSEGV); }, ExitStatus::killed(SIGSEGV)},
    };
    struct Entry {
        const char* what;
        int tabs;  // from the date to the field
        std::pair<int, int> at;
        const char* typed;
    };
    const Entry entries[] = {{"a text over a longer one", 1, {3, 15}, "ABC"},
                             {"an amount", 2, {5, 4}, "12.5"}};
    for (const Ending& ending : endings) {
        for (const Entry& entry : entries) {
            SCOPED_TRACE(std::string(ending.what) + ", " + entry.what);
            TempDir dir;
            const ExpenseSheet before = harbour_sheet();
            auto session = start_on_sheet(dir, before);
            ASSERT_TRUE(session);
            for (int i = 0; i < entry.tabs; ++i) session->key(VTERM_KEY_TAB);
            ASSERT_TRUE(session->wait_for([&] { return session->cursor() == entry.at; }));
            session->type(entry.typed);
            ASSERT_TRUE(session->wait_for([&] {
                return session->row(entry.at.first).find(entry.typed) != std::string::npos;
            })) << session->screen_text();
            ending.end(*session);
            std::optional<ExitStatus> status = session->wait_exit();
            ASSERT_TRUE(status.has_value());
            if (std::string(ending.what) == "hang-up") {
                EXPECT_TRUE(ended_by_hang_up(*status)) << describe(*status);
            } else {
                EXPECT_EQ(*status, ending.status) << describe(*status);
            }
            ExpenseSheet shown = before;
            if (entry.tabs == 1) {
                typed_into(shown.records[0].description, entry.typed);
            } else {
                shown.records[0].total = 12.5;
            }
            EXPECT_TRUE(holds(dir.file("TRIP.FLW.save"), shown));
            EXPECT_TRUE(holds(dir.file("TRIP.FLW"), before));
        }
    }
}

TEST(CrashCopy, ACopyWrittenWholeWhoseSyncRanOutOfTimeKeepsItsNameAndSaysSo) {
    // The sync of the copy takes 400 ms; a quarter of a second is all the handler gives it.
    // Every byte is written by then, so the copy stays where it is and no other place is
    // tried, though a state folder is at hand.
    TempDir dir;
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(blank_sheet()));
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.environment = {"FLOWE_TEST_CRASH=segv", "FLOWE_TEST_SLOW_SYNC=400",
                           "XDG_STATE_HOME=" + dir.file("state")};
    PtySession session(options);
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    ExpenseSheet now = blank_sheet();
    ASSERT_TRUE(enter_date(session, now, "1/2"));
    session.function_key(5);
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::killed(SIGSEGV)) << describe(*status);
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"TRIP.FLW", "TRIP.FLW.save"}));
    EXPECT_TRUE(holds(dir.file("TRIP.FLW.save"), now));
    EXPECT_EQ(line_from(session.output(), "Unsaved changes"),
              "Unsaved changes to TRIP.FLW were kept in TRIP.FLW.save, though the disk had not "
              "yet confirmed it")
        << session.output();
}

TEST(CrashCopy, TheTerminalIsBackBeforeAnyFileIsWritten) {
    // The copy's sync takes two and a half seconds: the terminal is the user's again while
    // the handler still waits on the disk.
    TempDir dir;
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(blank_sheet()));
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.environment = {"FLOWE_TEST_CRASH=segv", "FLOWE_TEST_SLOW_SYNC=2500"};
    PtySession session(options);
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    ExpenseSheet now = blank_sheet();
    ASSERT_TRUE(enter_date(session, now, "1/2"));
    session.function_key(5);
    // The screen is left first and the modes put back just after: wait for both, so a busy
    // machine cannot catch the handler between the two.
    EXPECT_TRUE(session.wait_for(
        [&] { return !session.alternate_screen() && session.modes_restored(); },
        std::chrono::milliseconds(2000)));
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_TRUE(session.modes_restored());
    const char state = process_state(session.pid());
    EXPECT_TRUE(state != 'Z' && state != '?') << "the handler had already ended: " << state;
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::killed(SIGSEGV)) << describe(*status);
}

// Fernlowe on a blank TRIP.FLW in `dir` with `environment` too, record 1 dated 1/2 (`now`),
// then SIGTERM, which sets the hang-up's copy going, and SIGSEGV once the test build holds
// that at `point` (its file in `held`, which outlives the run): the session, ended by the
// crash; nullptr when it never got there or ended otherwise.
std::unique_ptr<PtySession> crash_while_held(const TempDir& dir, const TempDir& held,
                                             const std::string& point,
                                             std::vector<std::string> environment,
                                             ExpenseSheet& now) {
    const std::string hold = held.file(point);
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(blank_sheet()));
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.environment = std::move(environment);
    options.environment.push_back("FLOWE_TEST_HOLD=" + point + ":" + hold);
    auto session = std::make_unique<PtySession>(options);
    now = blank_sheet();
    if (!wait_idle_on(*session, 1) || !enter_date(*session, now, "1/2")) return nullptr;
    kill(session->pid(), SIGTERM);
    if (!file_appears(hold)) return nullptr;
    kill(session->pid(), SIGSEGV);
    std::optional<ExitStatus> status = session->wait_exit();
    if (status != ExitStatus::killed(SIGSEGV)) return nullptr;
    return session;
}

TEST(CrashCopy, ACrashWhileTheHangUpKeepsTheWorkKeepsItAndLeavesNoHalfCopy) {
    // Held once the hang-up copy's temporary exists, before a byte of it is written.
    TempDir dir, held;
    ExpenseSheet now;
    auto session = crash_while_held(dir, held, "temporary", {}, now);
    ASSERT_TRUE(session);
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"TRIP.FLW", "TRIP.FLW.save"}));
    EXPECT_TRUE(holds(dir.file("TRIP.FLW.save"), now));
    EXPECT_NE(session->output().find("Unsaved changes to TRIP.FLW were kept in TRIP.FLW.save"),
              std::string::npos)
        << session->output();
}

// The next start on TRIP.FLW in `dir` asks about the work once, with no other copy, and one
// copy of it stays beside the sheet, under a name a start looks for.
void expect_asked_about_once(const TempDir& dir) {
    PtySession next(options_in(dir, "TRIP.FLW"));
    ASSERT_TRUE(next.wait_for_text("Unsaved work was kept in TRIP.FLW.save")) << next.screen_text();
    EXPECT_FALSE(next.screen_contains("other cop")) << next.screen_text();
    std::set<std::string> left = files_in(dir.path());
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(left.count("TRIP.FLW"), 1u);
    EXPECT_FALSE(left.rbegin()->starts_with(".")) << *left.rbegin();
}

TEST(CrashCopy, ACrashJustAfterTheHangUpsCopyIsWholeLeavesOneCopyAskedAboutOnce) {
    // Held once the hang-up's copy has its name, before the crash copy is given up: the
    // crash keeps the same work once more.
    TempDir dir, held;
    ExpenseSheet now;
    auto session = crash_while_held(dir, held, "kept", {}, now);
    ASSERT_TRUE(session);
    ASSERT_TRUE(holds(dir.file("TRIP.FLW.save"), now));
    ASSERT_TRUE(holds(dir.file("TRIP.FLW.save.1"), now));
    expect_asked_about_once(dir);
}

TEST(CrashCopy, ACrashWithSlowSyncsWhileTheHangUpsCopyIsWholeLosesNeitherCopy) {
    // Held once the hang-up copy's temporary is written whole and synced, before it takes
    // its name; the crash's own copy is written whole but its sync takes a second.
    TempDir dir, held;
    ExpenseSheet now;
    auto session = crash_while_held(dir, held, "whole", {"FLOWE_TEST_SLOW_SYNC=1000"}, now);
    ASSERT_TRUE(session);
    EXPECT_TRUE(holds(dir.file("TRIP.FLW.save"), now));
    EXPECT_EQ(line_from(session->output(), "Unsaved changes"),
              "Unsaved changes to TRIP.FLW were kept in TRIP.FLW.save, though the disk had not "
              "yet confirmed it")
        << session->output();
    // The hang-up's whole copy is still under its temporary's name.
    EXPECT_EQ(files_in(dir.path()).size(), 3u);
    expect_asked_about_once(dir);
}

// Runs Fernlowe on TRIP.FLW in a folder that takes no file, with state folders that the
// folder rule refuses; root runs it as an ordinary user, whom permissions bind.
std::unique_ptr<PtySession> start_with_nowhere_to_write(const TempDir& dir,
                                                        const std::string& crash) {
    std::filesystem::create_directories(dir.file("sheets"));
    std::filesystem::create_directories(dir.file("open"));
    std::filesystem::create_directories(dir.file("home"));
    write_file_bytes(dir.file("sheets/TRIP.FLW"), serialize_sheet(blank_sheet()));
    chmod(dir.path().c_str(), 0755);
    chmod(dir.file("sheets/TRIP.FLW").c_str(), 0666);
    chmod(dir.file("sheets").c_str(), 0555);
    chmod(dir.file("open").c_str(), 0777);  // the state folder's parent: others may write
    chmod(dir.file("home").c_str(), 0555);  // no state folder can be made under it
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.directory = dir.file("sheets");
    options.environment = {"XDG_STATE_HOME=" + dir.file("open"), "HOME=" + dir.file("home"),
                           "FLOWE_TEST_CRASH=" + crash};
    if (geteuid() == 0) {
        chown(dir.file("home").c_str(), USER, USER);
        const char* flowe = std::getenv("FLOWE_BINARY");
        options.binary = "/usr/bin/setpriv";
        options.args = {"--reuid=" + std::to_string(USER), "--regid=" + std::to_string(USER),
                        "--clear-groups", flowe ? flowe : "flowe", "TRIP.FLW"};
    }
    auto session = std::make_unique<PtySession>(options);
    ExpenseSheet now = blank_sheet();
    if (!wait_idle_on(*session, 1) || !enter_date(*session, now, "1/2")) return nullptr;
    return session;
}

TEST(CrashCopy, ACrashWithNowhereToWriteSaysWhatTheHangUpSays) {
    const std::string expected_start = "Could not keep the unsaved changes to TRIP.FLW: ";
    std::string said_by[2];
    for (int crash = 0; crash < 2; ++crash) {
        SCOPED_TRACE(crash ? "crash" : "SIGTERM");
        TempDir dir;
        auto session = start_with_nowhere_to_write(dir, "segv");
        ASSERT_TRUE(session);
        if (crash) {
            session->function_key(5);
        } else {
            kill(session->pid(), SIGTERM);
        }
        std::optional<ExitStatus> status = session->wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, ExitStatus::killed(crash ? SIGSEGV : SIGTERM)) << describe(*status);
        said_by[crash] = line_from(session->output(), "Could not keep");
        // Said with the places tried in the folders' own names, one test run's from another's.
        std::string said = said_by[crash];
        for (std::size_t at; (at = said.find(dir.path())) != std::string::npos;) {
            said.replace(at, dir.path().size(), "DIR");
        }
        said_by[crash] = said;
        EXPECT_EQ(said, expected_start +
                            "Permission denied; nor in DIR/open/flowe: others may write in "
                            "DIR/open; nor in DIR/home/.local/state/flowe: Permission denied")
            << session->output();
        EXPECT_EQ(files_in(dir.file("sheets")), std::set<std::string>{"TRIP.FLW"});
        EXPECT_EQ(files_in(dir.file("open")), std::set<std::string>{});
        EXPECT_EQ(files_in(dir.file("home")), std::set<std::string>{});
        chmod(dir.file("sheets").c_str(), 0755);
    }
    EXPECT_EQ(said_by[1], said_by[0]);
}

}  // namespace
