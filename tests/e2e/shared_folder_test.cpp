// Links another user planted in a shared sticky folder (like /tmp): the victim runs the
// real program under setpriv as an ordinary user, and nothing of the victim's is written
// through those links, neither by a report nor by a save. Needs root to plant the links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/sheet_session.h"
#include "tests/e2e/victim_run.h"

namespace {

constexpr uid_t PLANTER = 65533;  // the other user
// The exact bytes .bashrc starts with; expect_nothing_written() compares against them, so even an
// append through a link shows.
const std::string SETTINGS = "the victim's own settings\n";

// A failed ASSERT here returns from this helper alone: the caller goes on to its own wait_exit()
// check.
void quit_without_saving(PtySession& session) {
    session.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(session.wait_for_text(SAVE_QUESTION)) << session.screen_text();
    session.type("n");
    ASSERT_TRUE(session.wait_for_text(EXIT_QUESTION)) << session.screen_text();
    session.type("y");
}

class SharedFolder : public ::testing::Test {
  protected:
    // A skip or a failed ASSERT in here also keeps the test body from running, so the bodies can
    // rely on the whole layout being in place.
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "planting another user's links needs root";
        if (access(SETPRIV.c_str(), X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
        // The victim has to pass through this folder to reach its home, the shared folder and the
        // program.
        ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
        ASSERT_EQ(mkdir(shared().c_str(), 0777), 0);
        // mkdir's mode is cut by the umask (0777 under 022 gives 0755), so chmod sets the exact
        // bits. The leading 1 is the sticky bit: users may add names but not remove or rename each
        // other's.
        ASSERT_EQ(chmod(shared().c_str(), 01777), 0);
        ASSERT_EQ(mkdir(home().c_str(), 0700), 0);
        write_file_bytes(home() + "/.bashrc", SETTINGS);
        // The victim must own these: otherwise plain permissions would stop a write through a
        // link, and the tests would pass without the program refusing anything.
        for (const std::string& p : {home(), home() + "/.bashrc"}) {
            ASSERT_EQ(chown(p.c_str(), VICTIM, VICTIM), 0);
        }
        // The program where the victim may run it.
        std::filesystem::copy_file(std::getenv("FLOWE_BINARY"), dir_.file("flowe"));
        ASSERT_EQ(chmod(dir_.file("flowe").c_str(), 0755), 0);
    }
    std::string shared() const { return dir_.file("shared"); }
    std::string home() const { return dir_.file("home"); }
    void plant(const std::string& name, const std::string& target) {
        std::string link = shared() + "/" + name;
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        // lchown changes the link itself. chown would follow it, handing the victim's .bashrc to
        // the planter, or failing on a dangling link.
        ASSERT_EQ(lchown(link.c_str(), PLANTER, PLANTER), 0);
    }
    std::unique_ptr<PtySession> run_as_victim(const std::string& argument) {
        PtyOptions options = as_victim(dir_.file("flowe"), argument);
        // Started inside the shared folder, so a bare name such as "trip" meets the planted links
        // there.
        options.directory = shared();
        return std::make_unique<PtySession>(options);
    }
    // Three ways a write could show: changed bytes in .bashrc, a new name in the home, or
    // something in the shared folder that is no longer a link.
    void expect_nothing_written() {
        EXPECT_EQ(read_file_bytes(home() + "/.bashrc"), SETTINGS);
        std::vector<std::string> in_home, in_shared;
        for (auto& e : std::filesystem::directory_iterator(home())) {
            in_home.push_back(e.path().filename());
        }
        // is_symlink() looks at the entry itself, so a link replaced by a regular file fails here,
        // as does any new file beside the links.
        for (auto& e : std::filesystem::directory_iterator(shared())) {
            EXPECT_TRUE(e.is_symlink()) << e.path();
        }
        EXPECT_EQ(in_home, std::vector<std::string>{".bashrc"});
    }
    TempDir dir_;
};

TEST_F(SharedFolder, ReportsAreNotWrittenThroughAnotherUsersLinks) {
    plant("TRIP.TXT", home() + "/.bashrc");   // an existing file of the victim's
    plant("TRIP.CSV", home() + "/.profile");  // a dangling link would create it
    auto session = run_as_victim("trip");
    ASSERT_TRUE(session->wait_for_text(NEW_FILE_QUESTION)) << session->screen_text();
    session->type("y");
    ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();

    session->function_key(4);
    ASSERT_TRUE(session->wait_for_text(OUTPUT_MENU));
    session->type("a");
    for (const char* answer : {"Jo", "Acme", "today", "visit", "0"}) {
        // Lets the screen come to rest first, so each answer goes to its own prompt.
        session->settle();
        session->type(answer);
        session->key(VTERM_KEY_ENTER);
    }
    ASSERT_TRUE(session->wait_for_text("Is this information OK?")) << session->screen_text();
    session->type("y");
    ASSERT_TRUE(session->wait_for_text("Unable to write")) << session->screen_text();
    session->type(" ");
    ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();

    session->function_key(4);
    ASSERT_TRUE(session->wait_for_text(OUTPUT_MENU));
    session->type("b");
    ASSERT_TRUE(session->wait_for_text("Unable to write")) << session->screen_text();
    session->type(" ");
    ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
    // A save would leave a regular TRIP.FLW in the shared folder, which expect_nothing_written()
    // counts as a failure.
    quit_without_saving(*session);
    std::optional<ExitStatus> status = session->wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::exited(0));
    expect_nothing_written();
}

TEST_F(SharedFolder, ASaveIsNotWrittenThroughAnotherUsersLink) {
    // notes.txt does not exist, so a save that followed the link would create it in the victim's
    // home.
    plant("NEW.FLW", home() + "/notes.txt");
    auto session = run_as_victim("new");
    // Where the kernel protects such links itself, the sheet cannot even be opened.
    ASSERT_TRUE(session->wait_for([&] {
        return session->screen_contains(NEW_FILE_QUESTION) ||
               session->screen_contains("Permission denied");
    })) << session->screen_text();
    if (session->screen_contains(NEW_FILE_QUESTION)) {
        session->type("y");
        ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        // An edit first, so that F2 has a change to save.
        session->type("5");
        session->key(VTERM_KEY_ENTER);
        session->function_key(2);
        ASSERT_TRUE(session->wait_for_text(SAVE_FAILED)) << session->screen_text();
        session->type(" ");
        ASSERT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
        quit_without_saving(*session);
    }
    // Only that the run ended is checked, not its status, since either branch above may lead here.
    ASSERT_TRUE(session->wait_exit().has_value());
    expect_nothing_written();
}

}  // namespace
