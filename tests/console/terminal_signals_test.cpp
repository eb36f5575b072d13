// The handlers the held terminal installs, and what they put back: the action each signal had
// before, default or not, whatever else was on the signals around it.
#include "console/terminal_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

void someone_elses_handler(int) {}

struct sigaction action_on(int signal_number) {
    struct sigaction now {};
    sigaction(signal_number, nullptr, &now);
    return now;
}

void set_action(int signal_number, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaction(signal_number, &action, nullptr);
}

TEST(TerminalHandlers, RestorePutsBackWhatEachSignalHadBefore) {
    // A few signals not at their default, among ones that are.
    set_action(SIGUSR1, someone_elses_handler, SA_RESTART);
    set_action(SIGRTMIN + 3, SIG_IGN);
    set_action(SIGWINCH, someone_elses_handler);

    TerminalHandlers handlers;
    handlers.install();
    for (int taken : {SIGUSR1, SIGUSR2, SIGRTMIN + 3, SIGWINCH, SIGHUP}) {
        EXPECT_NE(action_on(taken).sa_handler, someone_elses_handler) << taken;
        EXPECT_NE(action_on(taken).sa_handler, SIG_IGN) << taken;
    }
    handlers.restore(false);

    struct sigaction usr1 = action_on(SIGUSR1);
    EXPECT_EQ(usr1.sa_handler, someone_elses_handler);
    EXPECT_TRUE(usr1.sa_flags & SA_RESTART);
    EXPECT_TRUE(sigismember(&usr1.sa_mask, SIGINT));
    EXPECT_EQ(action_on(SIGRTMIN + 3).sa_handler, SIG_IGN);
    EXPECT_EQ(action_on(SIGWINCH).sa_handler, someone_elses_handler);
    for (int plain : {SIGUSR2, SIGHUP, SIGRTMIN + 4, SIGSEGV, SIGINT, SIGTSTP}) {
        struct sigaction now = action_on(plain);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << plain;
        EXPECT_TRUE(sigisemptyset(&now.sa_mask)) << plain;
    }

    for (int changed : {SIGUSR1, SIGRTMIN + 3, SIGWINCH}) signal(changed, SIG_DFL);
}

}  // namespace
