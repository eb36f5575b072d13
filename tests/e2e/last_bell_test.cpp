// A bell rung in the last pass of a run reaches the terminal before the run ends: the screen
// held back while keys wait is sent before the terminal is given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/sheet_session.h"

namespace {

struct LastKeys {
    const char* name;
    std::string bytes;  // sent in one write at the exit question
    long bells;         // bell bytes the program writes after the question is shown
};

TEST(LastBell, KeysThatRingAndLeaveAtTheExitQuestionRingFirst) {
    const LastKeys cases[] = {
        // Shift+F6 comes as 0 and 89: the 0 rings, 89 is Y
        {"Shift+F6", "\x1b[17;2~", 1},
        {"a refused letter and Y together", "xy", 1},
        {"Y alone", "y", 0},
    };
    for (const LastKeys& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PtySession session(options_in(dir));
        ASSERT_TRUE(session.wait_for_text(NEW_FILE_QUESTION));
        session.send("y");
        ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
        session.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(session.wait_for_text(SAVE_QUESTION));
        session.send("n");
        ASSERT_TRUE(session.wait_for_text(EXIT_QUESTION));
        const std::size_t asked_at = session.output().size();

        session.send(c.bytes);
        std::optional<ExitStatus> status = session.wait_exit();
        ASSERT_TRUE(status.has_value()) << session.screen_text();
        EXPECT_EQ(*status, ExitStatus::exited(0));
        const std::string after = session.output().substr(asked_at);
        EXPECT_EQ(std::count(after.begin(), after.end(), '\a'), c.bells);
        EXPECT_FALSE(session.alternate_screen());
    }
}

}  // namespace
