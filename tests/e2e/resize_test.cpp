// The terminal answered at once: a resize repaints with no key, a small window gets a notice,
// answers awaited from a pipe leave the prompt on the screen and the keyboard live, a stop
// and a continue give the shell its terminal and take it back, and the saving message is
// on the terminal while the file is written (and the main screen whole again after it in a
// window of exactly 40x8).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/e2e/sheet_session.h"

namespace {

constexpr const char* SMALL_NOTICE = "Fernlowe needs 40x8 (now 30x6)";

bool raw_modes(const PtySession& session) {
    return (session.modes().c_lflag & (ICANON | ECHO)) == 0;
}

// Through a window too small for the screen (the notice shown), then to rows x columns.
bool through_small_window(PtySession& session, int rows, int columns) {
    session.resize(6, 30);
    if (!session.wait_for_text(SMALL_NOTICE)) return false;
    session.resize(rows, columns);
    return true;
}

TEST(Resize, ToASmallWindowAndBackRepaintsWithNoKey) {
    TempDir dir;
    ExpenseSheet sheet = blank_sheet();
    auto session = start_on_sheet(dir, sheet);
    ASSERT_TRUE(session);
    session->key(VTERM_KEY_PAGEDOWN);
    ASSERT_TRUE(wait_idle_on(*session, 2)) << session->screen_text();

    session->resize(6, 30);
    ASSERT_TRUE(session->wait_for([&] { return session->row(1) == SMALL_NOTICE; }))
        << session->screen_text();
    EXPECT_FALSE(session->screen_contains("RECORD:")) << session->screen_text();

    // Keys act while the notice stands; the screen comes back whole with what they did.
    session->key(VTERM_KEY_PAGEDOWN);
    session->settle();
    session->resize(25, 80);
    EXPECT_TRUE(wait_idle_on(*session, 3)) << session->screen_text();
    EXPECT_EQ(session->row(1).find("┌Fernlowe 1.2"), 0u) << session->screen_text();
    EXPECT_EQ(session->bells(), 0);

    // A narrower notice is cut to the window's width.
    session->resize(7, 12);
    EXPECT_TRUE(session->wait_for([&] { return session->row(1) == "Fernlowe nee"; }))
        << session->screen_text();
}

// What stands on the status rows through a window too small for the screen: a half-typed
// answer with its cursor, and the about box, come back as they were and take the next key.
TEST(Resize, APromptComesBackAfterASmallWindow) {
    struct Case {
        const char* name;
        std::function<bool(PtySession&)> open;  // false when the prompt never came
        int rows, columns;                      // the window it comes back to
        std::function<bool(PtySession&)> back;  // the screen as it came back
        std::function<void(PtySession&)> then;  // the next keys
        std::function<bool(PtySession&)> done;  // what they did
    };
    const Case cases[] = {
        {"half-typed answer",
         [](PtySession& s) {
             s.function_key(3);
             if (!s.wait_for_text(MILEAGE_MENU)) return false;
             s.type("b");
             if (!s.wait_for_text("Odometer end:")) return false;
             s.type("25");
             return s.wait_for_text("Odometer end: 25");
         },
         20, 60,
         [](PtySession& s) {
             return s.row(7) == "Odometer end: 25" && s.cursor() == std::make_pair(7, 17) &&
                    s.screen_contains("RECORD:");
         },
         [](PtySession& s) {
             s.type("0");
             s.key(VTERM_KEY_ENTER);
         },
         [](PtySession& s) { return s.wait_for_text("Odometer end: 250.0 Change? (Y/N)"); }},
        {"about box",
         [](PtySession& s) {
             s.function_key(5);
             return s.wait_for_text(ABOUT);
         },
         25, 80,
         [](PtySession& s) { return s.screen_contains(ABOUT) && s.row(8) == "Press a key..."; },
         [](PtySession& s) { s.type(" "); }, [](PtySession& s) { return wait_idle_on(s, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto session = start_on_sheet(dir, blank_sheet());
        ASSERT_TRUE(session);
        ASSERT_TRUE(c.open(*session)) << session->screen_text();
        ASSERT_TRUE(through_small_window(*session, c.rows, c.columns)) << session->screen_text();
        ASSERT_TRUE(session->wait_for([&] { return c.back(*session); })) << session->screen_text();
        c.then(*session);
        EXPECT_TRUE(c.done(*session)) << session->screen_text();
    }
}

// Answers from a pipe that has not spoken yet: the prompt is shown, keys typed meanwhile
// stay queued, and Ctrl+C ends the run at once with the terminal restored.
class PipedAnswers : public ::testing::Test {
  protected:
    void SetUp() override {
        fifo_ = dir_.file("answers");
        ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        // Held open for writing, so the program's open does not wait and no end comes.
        writer_ = open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer_, 0);
        write_file_bytes(dir_.file("TRIP.FLW"), serialize_sheet(blank_sheet()));
        PtyOptions options = options_in(dir_, "TRIP.FLW");
        options.stdin_file = fifo_;
        session_ = std::make_unique<PtySession>(options);
        ASSERT_TRUE(wait_idle_on(*session_, 1)) << session_->screen_text();
    }
    void TearDown() override {
        if (writer_ >= 0) close(writer_);
    }
    void ask_tax_rate() {
        session_->function_key(1);
        ASSERT_TRUE(session_->wait_for_text(TAX_MENU));
        session_->type("A");
        ASSERT_TRUE(session_->wait_for([&] {
            return session_->row(7) == "Enter sales tax rate:" &&
                   session_->cursor() == std::make_pair(7, 23);
        })) << session_->screen_text();
    }

    TempDir dir_;
    std::string fifo_;
    int writer_ = -1;
    std::unique_ptr<PtySession> session_;
};

TEST_F(PipedAnswers, CtrlCWhileTheLineIsAwaitedEndsAtOnce) {
    ask_tax_rate();
    session_->send("\x03");
    std::optional<ExitStatus> status = session_->wait_exit();
    ASSERT_TRUE(status.has_value()) << session_->screen_text();
    EXPECT_EQ(*status, ExitStatus::killed(SIGINT));
    EXPECT_FALSE(session_->alternate_screen());
    EXPECT_TRUE(session_->modes_restored());
}

TEST_F(PipedAnswers, KeysTypedMeanwhileStayQueuedInOrder) {
    ask_tax_rate();
    session_->key(VTERM_KEY_PAGEDOWN);
    session_->key(VTERM_KEY_PAGEDOWN);
    session_->settle();
    EXPECT_TRUE(session_->screen_contains("Enter sales tax rate:"));
    ASSERT_EQ(write(writer_, "14\n", 3), 3);
    EXPECT_TRUE(wait_idle_on(*session_, 3)) << session_->screen_text();
}

TEST_F(PipedAnswers, SigtermWhileTheLineIsAwaitedKeepsTheWork) {
    ExpenseSheet now = blank_sheet();
    ASSERT_TRUE(enter_date(*session_, now, "1/2"));
    ask_tax_rate();
    kill(session_->pid(), SIGTERM);
    std::optional<ExitStatus> status = session_->wait_exit();
    ASSERT_TRUE(status.has_value()) << session_->screen_text();
    EXPECT_EQ(*status, ExitStatus::killed(SIGTERM));
    EXPECT_TRUE(session_->modes_restored());
    EXPECT_EQ(read_file_bytes(dir_.file("TRIP.FLW.save")), serialize_sheet(now));
}

TEST(StopAndContinue, TheShellGetsItsTerminalAndTheScreenComesBack) {
    TempDir dir;
    auto session = start_on_sheet(dir, blank_sheet());
    ASSERT_TRUE(session);
    // SIGSTOP, as a debugger gives, bypasses the handler: SIGCONT takes the program's
    // modes again (a shell may have put its own back) and repaints.
    kill(session->pid(), SIGSTOP);
    size_t before = session->output().size();
    kill(session->pid(), SIGCONT);
    EXPECT_TRUE(session->wait_for(
        [&] { return session->output().find("\x1b[2J", before) != std::string::npos; }));
    session->key(VTERM_KEY_PAGEDOWN);
    EXPECT_TRUE(wait_idle_on(*session, 2)) << session->screen_text();

    // SIGTSTP from outside: the terminal is put back before the stop (here, with no shell
    // to continue it, the stop is dropped and the program takes the terminal again).
    size_t before_stop = session->output().size();
    kill(session->pid(), SIGTSTP);
    EXPECT_TRUE(session->wait_for([&] {
        size_t left = session->output().find("\x1b[?1049l", before_stop);
        return left != std::string::npos &&
               session->output().find("\x1b[?1049h", left) != std::string::npos;
    })) << session->screen_text();
    EXPECT_TRUE(session->wait_for([&] { return raw_modes(*session) && is_idle_on(*session, 2); }))
        << session->screen_text();
}

TEST(Saving, TheMessageIsOnTheTerminalBeforeTheFileIsRenamed) {
    TempDir dir;
    auto session = start_on_sheet(dir, blank_sheet());
    ASSERT_TRUE(session);
    session->settle();
    size_t before = session->output().size();
    std::filesystem::remove(dir.file("TRIP.FLW"));
    session->function_key(2);
    // The output is left unread until the file is there: what was written before the
    // rename is in the terminal's buffer by then.
    for (int i = 0; i < 500 && !std::filesystem::exists(dir.file("TRIP.FLW")); ++i) usleep(2000);
    ASSERT_TRUE(std::filesystem::exists(dir.file("TRIP.FLW")));
    session->pump(0);
    std::string since = session->output().substr(before);
    size_t saving = since.find("Saving TRIP.FLW");
    ASSERT_NE(saving, std::string::npos) << since;
    EXPECT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
}

// In a window of exactly 40x8 the saving message of a 13-character name fills row 8: the
// screen scrolls under it, and the main screen comes back whole, title and frame included.
TEST(Saving, InAWindowOfFortyByEightTheMainScreenComesBackWhole) {
    TempDir dir;
    write_file_bytes(dir.file("ABCDEFGHI.FLW"), serialize_sheet(blank_sheet()));
    PtyOptions options = options_in(dir, "ABCDEFGHI.FLW");
    options.rows = 8;
    options.columns = 40;
    PtySession session(options);
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    const std::string title = session.row(1), frame_bottom = session.row(6);
    ASSERT_NE(title.find("ABCDEFGHI.F~"), std::string::npos) << title;
    std::filesystem::remove(dir.file("ABCDEFGHI.FLW"));
    session.function_key(2);
    EXPECT_TRUE(
        session.wait_for([&] { return std::filesystem::exists(dir.file("ABCDEFGHI.FLW")); }));
    EXPECT_TRUE(session.wait_for([&] {
        return is_idle_on(session, 1) && session.row(1) == title && session.row(6) == frame_bottom;
    })) << session.screen_text();
}

TEST(DumbTerminal, IsRefusedBeforeTheScreenIsUsed) {
    TempDir dir;
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(blank_sheet()));
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.term = "dumb";
    PtySession session(options);
    std::optional<ExitStatus> status = session.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, ExitStatus::exited(4));
    EXPECT_TRUE(session.screen_contains("needs a terminal that can move the cursor"))
        << session.screen_text();
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_EQ(session.output().find("\x1b["), std::string::npos);
}

}  // namespace
