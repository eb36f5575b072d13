// The handlers the held terminal installs, and what they put back: the action each signal had
// before, default or not, whatever else was on the signals around it; and the real-time
// signals, held until the rest of the handlers go in at the first wait.
#include "console/terminal_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <iterator>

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

    // Whatever the others had (a sanitizer may have its own on the crash signals) comes back.
    const int others[] = {SIGUSR2, SIGHUP, SIGRTMIN + 4, SIGSEGV, SIGINT, SIGTSTP};
    struct sigaction before[std::size(others)];
    for (std::size_t i = 0; i < std::size(others); ++i) before[i] = action_on(others[i]);

    TerminalHandlers handlers;
    handlers.install();
    handlers.install_held();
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
    for (std::size_t i = 0; i < std::size(others); ++i) {
        struct sigaction now = action_on(others[i]);
        EXPECT_EQ(now.sa_handler, before[i].sa_handler) << others[i];
        EXPECT_EQ(sigisemptyset(&now.sa_mask), sigisemptyset(&before[i].sa_mask)) << others[i];
    }

    for (int changed : {SIGUSR1, SIGRTMIN + 3, SIGWINCH}) signal(changed, SIG_DFL);
}

// Until the rest is installed a real-time signal waits, blocked, instead of ending the
// process by its default; then it is taken as an ending signal, and the mask is as it was.
TEST(TerminalHandlers, ARealTimeSignalWaitsForTheRestAndIsThenAnEndingSignal) {
    sigset_t before;
    sigprocmask(SIG_BLOCK, nullptr, &before);
    TerminalHandlers handlers;
    handlers.install();
    EXPECT_EQ(action_on(SIGRTMIN + 2).sa_handler, SIG_DFL);
    raise(SIGRTMIN + 2);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_TRUE(sigismember(&pending, SIGRTMIN + 2));
    EXPECT_EQ(ending_signal_received(), 0);

    handlers.install_held();
    EXPECT_EQ(ending_signal_received(), SIGRTMIN + 2);
    handlers.restore(true);
    sigset_t after;
    sigprocmask(SIG_BLOCK, nullptr, &after);
    for (int number = 1; number <= SIGRTMAX; ++number) {
        EXPECT_EQ(sigismember(&after, number), sigismember(&before, number)) << number;
    }
}

}  // namespace
