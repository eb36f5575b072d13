// Nothing typed is lost when things go wrong around the editor: the terminal closed or the
// program told to end with work unsaved, a second Fernlowe started on the same sheet, a
// report or a save over a name that is no regular file, a hang-up in the middle of a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "tests/e2e/sheet_session.h"

namespace {

// The sheet the tests start from: a record typed earlier, so its bytes are not the blank's.
ExpenseSheet earlier_sheet() {
    ExpenseSheet sheet = blank_sheet();
    typed_into(sheet.records[0].date, "01/05/93");
    typed_into(sheet.records[0].description, "Ferry");
    sheet.records[0].total = 42.5;
    return sheet;
}

// Types `date` over record 1's date; returns the sheet the program then holds.
ExpenseSheet type_date(PtySession& session, ExpenseSheet sheet, std::string_view date) {
    session.type(date);
    session.key(VTERM_KEY_ENTER);
    EXPECT_TRUE(session.wait_for([&] { return session.cursor() == std::make_pair(3, 15); }))
        << session.screen_text();
    typed_into(sheet.records[0].date, date);
    return sheet;
}

struct Ending {
    const char* name;
    bool change;      // type over record 1's date first
    bool save_first;  // then F2, so nothing is unsaved any more
    std::function<void(PtySession&)> end;
    std::function<bool(const ExitStatus&)> status_ok;
    bool copy_kept;
};

TEST(NothingLost, EndedUnaskedKeepsACopyOfUnsavedWorkOnly) {
    auto hang_up = [](PtySession& s) { s.hang_up(); };
    auto terminate = [](PtySession& s) { kill(s.pid(), SIGTERM); };
    // A closed session often brings SIGHUP more than once (the kernel sends another when
    // the session's shell goes): the later ones must not cut the copy short.
    auto hang_up_again_and_again = [](PtySession& s) {
        for (int i = 0; i < 400 && kill(s.pid(), SIGHUP) == 0; ++i) usleep(250);
    };
    auto by_sighup = [](const ExitStatus& s) { return s == ExitStatus::killed(SIGHUP); };
    auto by_hang_up = [](const ExitStatus& s) { return ended_by_hang_up(s); };
    auto by_sigterm = [](const ExitStatus& s) { return s == ExitStatus::killed(SIGTERM); };
    const Ending endings[] = {
        {"hang-up, changed", true, false, hang_up, by_hang_up, true},
        {"hang-up, unchanged", false, false, hang_up, by_hang_up, false},
        {"hang-up, changed and saved", true, true, hang_up, by_hang_up, false},
        {"SIGHUP again and again, changed", true, false, hang_up_again_and_again, by_sighup, true},
        {"SIGTERM, changed", true, false, terminate, by_sigterm, true},
        {"SIGTERM, unchanged", false, false, terminate, by_sigterm, false},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        TempDir dir;
        const ExpenseSheet before = earlier_sheet();
        auto session = start_on_sheet(dir, before);
        ASSERT_TRUE(session);
        ExpenseSheet now = before;
        if (ending.change) now = type_date(*session, before, "1/2");
        if (ending.save_first) {
            session->function_key(2);
            ASSERT_TRUE(session->wait_for(
                [&] { return read_file_bytes(dir.file("TRIP.FLW")) == serialize_sheet(now); }));
            ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        }

        ending.end(*session);
        std::optional<ExitStatus> status = session->wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(ending.status_ok(*status)) << describe(*status);
        // The data file holds only what the user saved.
        EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW")),
                  serialize_sheet(ending.save_first ? now : before));
        if (ending.copy_kept) {
            EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW.save")), serialize_sheet(now));
            EXPECT_EQ(files_in(dir), (std::set<std::string>{"TRIP.FLW", "TRIP.FLW.save"}));
        } else {
            EXPECT_EQ(files_in(dir), std::set<std::string>{"TRIP.FLW"});
        }
    }
}

TEST(NothingLost, ALaterCopyNeverReplacesAnEarlierOne) {
    TempDir dir;
    const ExpenseSheet before = earlier_sheet();
    ExpenseSheet kept[3];
    const char* dates[3] = {"1/2", "3/4", "5/6"};
    for (int run = 0; run < 3; ++run) {
        write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(before));
        auto session = std::make_unique<PtySession>(options_in(dir, "TRIP.FLW"));
        if (run > 0) {
            // The earlier copies are offered at each start; declined, they stay.
            ASSERT_TRUE(session->wait_for_text(COPY_QUESTION)) << session->screen_text();
            session->send("n");
        }
        ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        kept[run] = type_date(*session, before, dates[run]);
        session->hang_up();
        ASSERT_TRUE(session->wait_exit().has_value());
    }
    EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW.save")), serialize_sheet(kept[0]));
    EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW.save.1")), serialize_sheet(kept[1]));
    EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW.save.2")), serialize_sheet(kept[2]));
}

TEST(NothingLost, TheNextStartOffersTheKeptWorkAndItsSaveTakesItIn) {
    TempDir dir;
    const ExpenseSheet before = earlier_sheet();
    auto first = start_on_sheet(dir, before);
    ASSERT_TRUE(first);
    const ExpenseSheet kept = type_date(*first, before, "7/8");
    first->hang_up();
    ASSERT_TRUE(first->wait_exit().has_value());
    ASSERT_EQ(read_file_bytes(dir.file("TRIP.FLW.save")), serialize_sheet(kept));

    // On the plain screen before the main one; yes opens the kept work as TRIP.FLW's.
    PtySession second(options_in(dir, "TRIP.FLW"));
    ASSERT_TRUE(second.wait_for_text(COPY_QUESTION)) << second.screen_text();
    EXPECT_TRUE(second.screen_contains("Unsaved work was kept in TRIP.FLW.save"));
    EXPECT_FALSE(second.alternate_screen());
    second.send("y");
    ASSERT_TRUE(wait_idle_on(second, 1)) << second.screen_text();
    EXPECT_TRUE(second.screen_contains("TRIP.FLW")) << second.screen_text();
    EXPECT_TRUE(second.screen_contains("7/8")) << second.screen_text();
    second.function_key(2);
    ASSERT_TRUE(second.wait_for(
        [&] { return read_file_bytes(dir.file("TRIP.FLW")) == serialize_sheet(kept); }));
    ASSERT_TRUE(second.wait_for([&] { return files_in(dir) == std::set<std::string>{"TRIP.FLW"}; }))
        << "the copy opened goes once its work is saved";
    second.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(second.wait_for_text(SAVE_QUESTION));
    second.send("n");
    ASSERT_TRUE(second.wait_for_text(EXIT_QUESTION));
    second.send("y");
    std::optional<ExitStatus> status = second.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::exited(0)) << describe(*status);
    // The question stays on the user's normal screen after the run.
    EXPECT_TRUE(second.screen_contains("Unsaved work was kept in TRIP.FLW.save"));
}

// F4 gives TRIP.DAT's sheet the name TRIP.FLW, and with it the names its copies take: work
// left unsaved afterwards is kept as TRIP.FLW.save whether the terminal goes away or the
// program crashes, and the next start on TRIP.FLW offers it.
TEST(NothingLost, CopiesGoUnderTheNameF4Gives) {
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        std::function<void(PtySession&)> end;
    };
    const Case cases[] = {
        {"hang-up", {}, [](PtySession& s) { s.hang_up(); }},
        {"crash", {"FLOWE_TEST_CRASH=segv"}, [](PtySession& s) { s.function_key(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const ExpenseSheet before = earlier_sheet();
        write_file_bytes(dir.file("TRIP.DAT"), serialize_sheet(before));
        PtyOptions options = options_in(dir, "trip.dat");
        options.environment = c.environment;
        options.environment.push_back("XDG_STATE_HOME=" + dir.file("state"));
        auto session = std::make_unique<PtySession>(options);
        ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        const ExpenseSheet now = type_date(*session, before, "1/2");
        session->function_key(4);
        ASSERT_TRUE(session->wait_for_text(OUTPUT_MENU)) << session->screen_text();
        session->type("b");
        ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        ASSERT_TRUE(session->screen_contains("File: TRIP.FLW")) << session->screen_text();

        c.end(*session);
        ASSERT_TRUE(session->wait_exit().has_value());
        EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW.save")), serialize_sheet(now));
        EXPECT_EQ(read_file_bytes(dir.file("TRIP.DAT")), serialize_sheet(before));
        EXPECT_EQ(files_in(dir), (std::set<std::string>{"TRIP.CSV", "TRIP.DAT", "TRIP.FLW.save"}));

        PtySession next(options_in(dir, "trip"));
        ASSERT_TRUE(next.wait_for_text(COPY_QUESTION)) << next.screen_text();
        EXPECT_TRUE(next.screen_contains("Unsaved work was kept in TRIP.FLW.save"));
        next.send("y");
        ASSERT_TRUE(wait_idle_on(next, 1)) << next.screen_text();
        EXPECT_TRUE(next.screen_contains("1/2")) << next.screen_text();
    }
}

// A second Fernlowe on the sheet is turned away before it asks anything, naming the first.
void expect_refused(const TempDir& dir, pid_t holder) {
    PlainRun second = run_without_terminal({"trip"}, dir.path());
    EXPECT_EQ(second.status, ExitStatus::exited(5)) << describe(second.status);
    EXPECT_EQ(second.out,
              "TRIP.FLW is open in another Fernlowe (process " + std::to_string(holder) + ")\n");
}

// The editor on record 1 of TRIP.FLW, under a terminal: the lock was free.
void expect_accepted(const TempDir& dir) {
    PtySession second(options_in(dir));
    EXPECT_TRUE(wait_idle_on(second, 1)) << second.screen_text();
    EXPECT_FALSE(second.screen_contains("is open in another Fernlowe"));
}

void save_and_wait(PtySession& session, const TempDir& dir, const ExpenseSheet& sheet) {
    session.function_key(2);
    ASSERT_TRUE(session.wait_for(
        [&] { return read_file_bytes(dir.file("TRIP.FLW")) == serialize_sheet(sheet); }));
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
}

TEST(NothingLost, OneEditorPerSheetAcrossSaves) {
    TempDir dir;
    const ExpenseSheet before = earlier_sheet();
    auto first = start_on_sheet(dir, before);
    ASSERT_TRUE(first);
    expect_refused(dir, first->pid());
    // Each save puts a new file under the name; the lock goes with it.
    ExpenseSheet now = type_date(*first, before, "1/2");
    save_and_wait(*first, dir, now);
    expect_refused(dir, first->pid());
    now = type_date(*first, now, "3/4");
    save_and_wait(*first, dir, now);
    expect_refused(dir, first->pid());

    first->key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(first->wait_for_text(SAVE_QUESTION));
    first->type("n");
    ASSERT_TRUE(first->wait_for_text(EXIT_QUESTION));
    first->type("y");
    ASSERT_EQ(first->wait_exit(), ExitStatus::exited(0));
    expect_accepted(dir);
}

TEST(NothingLost, NewSheetIsLockedOnceSaved) {
    TempDir dir;
    PtySession first(options_in(dir));
    ASSERT_TRUE(first.wait_for_text(NEW_FILE_QUESTION));
    first.type("y");
    ASSERT_TRUE(wait_idle_on(first, 1)) << first.screen_text();
    save_and_wait(first, dir, blank_sheet());
    expect_refused(dir, first.pid());
}

TEST(NothingLost, LockGoesWithAKilledEditor) {
    TempDir dir;
    auto first = start_on_sheet(dir, earlier_sheet());
    ASSERT_TRUE(first);
    expect_refused(dir, first->pid());
    kill(first->pid(), SIGKILL);
    ASSERT_EQ(first->wait_exit(), ExitStatus::killed(SIGKILL));
    expect_accepted(dir);
}

// A name taken over by something that is no regular file: a FIFO (whose open would wait
// for a reader) or a folder.
struct NotAFile {
    const char* name;
    std::function<bool(const std::string&)> make;
    std::function<bool(const std::string&)> still_there;
};

const NotAFile NOT_FILES[] = {
    {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
     [](const std::string& path) { return std::filesystem::is_fifo(path); }},
    {"folder", [](const std::string& path) { return std::filesystem::create_directory(path); },
     [](const std::string& path) { return std::filesystem::is_directory(path); }},
};

TEST(NothingLost, StartOnANameThatIsNoFileRefusesAtOnce) {
    for (const NotAFile& kind : NOT_FILES) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        ASSERT_TRUE(kind.make(dir.file("TRIP.FLW")));
        PlainRun run = run_without_terminal({"trip"}, dir.path());
        EXPECT_EQ(run.status, ExitStatus::exited(3)) << describe(run.status);
        EXPECT_EQ(run.out, "\aThis is not a Fernlowe file\n");
        EXPECT_TRUE(kind.still_there(dir.file("TRIP.FLW")));
    }
}

TEST(NothingLost, ReportOverANameThatIsNoFileFailsAtOnce) {
    for (const NotAFile& kind : NOT_FILES) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        ASSERT_TRUE(kind.make(dir.file("X.CSV")));
        auto session = start_on_sheet(dir, earlier_sheet(), "X.FLW");
        ASSERT_TRUE(session);
        session->function_key(4);
        ASSERT_TRUE(session->wait_for_text(OUTPUT_MENU)) << session->screen_text();
        session->type("b");
        ASSERT_TRUE(session->wait_for_text("Unable to write X.CSV")) << session->screen_text();
        session->type(" ");
        EXPECT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        EXPECT_TRUE(kind.still_there(dir.file("X.CSV")));
        EXPECT_EQ(read_file_bytes(dir.file("X.FLW")), serialize_sheet(earlier_sheet()));
    }
}

TEST(NothingLost, SaveOverANameThatBecameNoFileFailsAtOnceAndKeepsTheWork) {
    for (const NotAFile& kind : NOT_FILES) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        const ExpenseSheet before = earlier_sheet();
        auto session = start_on_sheet(dir, before, "X.FLW");
        ASSERT_TRUE(session);
        ExpenseSheet now = type_date(*session, before, "1/2");
        ASSERT_TRUE(std::filesystem::remove(dir.file("X.FLW")));
        ASSERT_TRUE(kind.make(dir.file("X.FLW")));

        session->function_key(2);
        ASSERT_TRUE(session->wait_for_text(SAVE_FAILED)) << session->screen_text();
        session->type(" ");
        EXPECT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        EXPECT_TRUE(kind.still_there(dir.file("X.FLW")));
        // The sheet in memory was kept: closing the terminal now leaves it in the copy.
        session->hang_up();
        ASSERT_TRUE(session->wait_exit().has_value());
        EXPECT_EQ(read_file_bytes(dir.file("X.FLW.save")), serialize_sheet(now));
    }
}

TEST(NothingLost, HangUpDuringASaveLeavesTheOldFileOrTheNew) {
    const ExpenseSheet before = earlier_sheet();
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        TempDir dir;
        auto session = start_on_sheet(dir, before);
        ASSERT_TRUE(session);
        ExpenseSheet now = type_date(*session, before, "1/2");
        session->function_key(2);
        session->hang_up();
        std::optional<ExitStatus> status = session->wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(ended_by_hang_up(*status)) << describe(*status);

        std::string data = read_file_bytes(dir.file("TRIP.FLW"));
        bool saved = data == serialize_sheet(now);
        EXPECT_TRUE(saved || data == serialize_sheet(before)) << data.size() << " bytes";
        // No temporary is left; the work is in the data file or in the copy.
        std::set<std::string> files = files_in(dir);
        files.erase("TRIP.FLW.save");
        EXPECT_EQ(files, std::set<std::string>{"TRIP.FLW"});
        if (!saved) {
            EXPECT_EQ(read_file_bytes(dir.file("TRIP.FLW.save")), serialize_sheet(now));
        }
    }
}

}  // namespace
