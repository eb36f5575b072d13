// The state folder when someone else can touch the way to it: another user owns a folder
// above it and swaps the user's private folder for her own while the user edits, or flips
// a link between the two while the copy is written. Neither a crash nor a hang-up ever puts
// the work in her folder. The runs are an ordinary user's under setpriv; planting another
// user's folders needs root. And the start that looks for copies there reads those of the
// folder it judged, whatever is put under the folder's name after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/sheet_session.h"
#include "tests/e2e/victim_run.h"

namespace {

constexpr uid_t OTHER = 65533;  // the other user

void folder_of(const std::string& path, uid_t owner, mode_t mode) {
    std::filesystem::create_directories(path);
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

class StateFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "planting another user's folders needs root";
        if (access(SETPRIV.c_str(), X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
        ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
        // The sheet's folder takes no copy from the user: the copy goes to a state folder.
        folder_of(dir_ / "sheets", 0, 0755);
        write_file_bytes(dir_ / "sheets/TRIP.FLW", serialize_sheet(blank_sheet()));
        ASSERT_EQ(chmod((dir_ / "sheets/TRIP.FLW").c_str(), 0644), 0);
        folder_of(home(), VICTIM, 0700);
        folder_of(dir_ / "held", 0, 0777);
        std::filesystem::copy_file(std::getenv("FLOWE_BINARY"), dir_ / "flowe");
        ASSERT_EQ(chmod((dir_ / "flowe").c_str(), 0755), 0);
    }
    std::string home() const { return dir_ / "home"; }
    std::string home_state() const { return home() + "/.local/state/flowe"; }

    // The user's Fernlowe on TRIP.FLW, record 1's date typed over; `now` the work then.
    std::unique_ptr<PtySession> start(std::vector<std::string> environment, ExpenseSheet& now) {
        PtyOptions options = as_victim(dir_ / "flowe", "TRIP.FLW");
        options.directory = dir_ / "sheets";
        environment.push_back("HOME=" + home());
        options.environment = environment;
        auto session = std::make_unique<PtySession>(options);
        now = blank_sheet();
        EXPECT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        EXPECT_TRUE(enter_date(*session, now, "1/2")) << session->screen_text();
        return session;
    }
    // The one copy in `folder` holds `now`, and the last message names it there.
    void expect_kept_in(const PtySession& session, const std::string& folder,
                        const ExpenseSheet& now) {
        std::set<std::string> copies = files_in(folder);
        ASSERT_EQ(copies.size(), 1u) << folder;
        const std::string copy = *copies.begin();
        EXPECT_EQ(read_file_bytes(folder + "/" + copy), serialize_sheet(now));
        EXPECT_NE(session.output().find("were kept in " + folder + "/" + copy), std::string::npos)
            << session.output();
    }

    TempDir dir_;
};

TEST_F(StateFolder, AFolderAnotherUserOwnsAboveItIsNeverUsedEvenAfterASwap) {
    struct Ending {
        const char* what;
        std::function<void(PtySession&)> end;
        int signal_number;
    };
    const Ending endings[] = {
        {"crash", [](PtySession& s) { s.function_key(5); }, SIGSEGV},
        {"SIGTERM", [](PtySession& s) { kill(s.pid(), SIGTERM); }, SIGTERM},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        const std::string hers = dir_ / (std::string("hers-") + ending.what);
        folder_of(hers, OTHER, 0755);
        folder_of(hers + "/flowe", VICTIM, 0700);  // the user's own, made there earlier
        ExpenseSheet now;
        auto session = start({"XDG_STATE_HOME=" + hers, "FLOWE_TEST_CRASH=segv"}, now);
        ASSERT_TRUE(session);
        // She moves the user's folder away and puts her own, open to all, in its place.
        std::filesystem::rename(hers + "/flowe", hers + "/moved");
        folder_of(hers + "/flowe", OTHER, 0777);
        ending.end(*session);
        std::optional<ExitStatus> status = session->wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, ExitStatus::killed(ending.signal_number)) << describe(*status);
        EXPECT_TRUE(files_in(hers + "/flowe").empty());
        EXPECT_TRUE(files_in(hers + "/moved").empty());
        expect_kept_in(*session, home_state(), now);
        std::filesystem::remove_all(home() + "/.local");
    }
}

TEST_F(StateFolder, ALinkFlippedWhileTheCopyIsWrittenCannotMoveIt) {
    // The state folder is a link, in a folder no one else may write, to the user's own
    // folder. The test build holds the hang-up's copy once that folder is judged; the link
    // is flipped to another user's open folder then.
    folder_of(dir_ / "state", 0, 0755);
    folder_of(home() + "/private", VICTIM, 0700);
    folder_of(dir_ / "hers", OTHER, 0777);
    ASSERT_EQ(symlink((home() + "/private").c_str(), (dir_ / "state/flowe").c_str()), 0);
    const std::string hold = dir_ / "held/judged";
    ExpenseSheet now;
    auto session =
        start({"XDG_STATE_HOME=" + dir_ / "state", "FLOWE_TEST_HOLD=judged:" + hold}, now);
    ASSERT_TRUE(session);
    kill(session->pid(), SIGTERM);
    ASSERT_TRUE(file_appears(hold));
    ASSERT_EQ(unlink((dir_ / "state/flowe").c_str()), 0);
    ASSERT_EQ(symlink((dir_ / "hers").c_str(), (dir_ / "state/flowe").c_str()), 0);
    ASSERT_EQ(unlink(hold.c_str()), 0);
    std::optional<ExitStatus> status = session->wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::killed(SIGTERM)) << describe(*status);
    EXPECT_TRUE(files_in(dir_ / "hers").empty());
    expect_kept_in(*session, home() + "/private", now);
}

// The user's own state folder, a link in a folder of hers to a private folder, flipped by
// her to another folder of hers once the start has judged it and before it lists it: what is
// offered and opened is a copy in the folder judged.
TEST(StateFolderRecovery, TheCopiesOfferedAreThoseOfTheFolderJudged) {
    TempDir dir;
    for (const char* folder : {"sheets", "state", "judged", "other", "held"}) {
        ASSERT_TRUE(std::filesystem::create_directory(dir / folder));
        ASSERT_EQ(chmod((dir / folder).c_str(), 0700), 0);
    }
    ASSERT_EQ(symlink((dir / "judged").c_str(), (dir / "state/flowe").c_str()), 0);
    write_file_bytes(dir / "sheets/TRIP.FLW", serialize_sheet(blank_sheet()));
    // The copy's name in a state folder: the sheet's full path, each '/' after the first
    // written %2F.
    std::string stem = std::filesystem::canonical(dir / "sheets").string().substr(1) + "/TRIP.FLW";
    for (std::size_t at; (at = stem.find('/')) != std::string::npos;) stem.replace(at, 1, "%2F");
    ExpenseSheet judged = blank_sheet(), other = blank_sheet();
    typed_into(judged.records[0].date, "2/2");
    typed_into(other.records[0].date, "6/6");
    write_file_bytes(dir / ("judged/" + stem + ".save.3"), serialize_sheet(judged));
    write_file_bytes(dir / ("other/" + stem + ".save"), serialize_sheet(other));

    const std::string hold = dir / "held/listing";
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.directory = dir / "sheets";
    options.environment = {"XDG_STATE_HOME=" + dir / "state", "FLOWE_TEST_HOLD=listing:" + hold};
    PtySession session(options);
    ASSERT_TRUE(file_appears(hold));
    ASSERT_EQ(unlink((dir / "state/flowe").c_str()), 0);
    ASSERT_EQ(symlink((dir / "other").c_str(), (dir / "state/flowe").c_str()), 0);
    ASSERT_EQ(unlink(hold.c_str()), 0);
    ASSERT_TRUE(session.wait_for_text("Unsaved work was kept in")) << session.screen_text();
    EXPECT_TRUE(session.screen_contains("%2FTRIP.FLW.save.3")) << session.screen_text();
    EXPECT_FALSE(session.screen_contains("Not a Fernlowe file")) << session.screen_text();
    session.send("y");
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    EXPECT_TRUE(session.screen_contains("2/2")) << session.screen_text();
}

}  // namespace
