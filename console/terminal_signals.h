// What the real terminal's signal handlers reach, prepared before a handler can run: the
// modes and screen to put back, the output bounded once the run is ending, the counts of
// resizes and continues; and the wake descriptor that ends the terminal's wait at once. Only
// the real terminal (posix_terminal.cpp) uses this; the copy a crash handler keeps is set
// up through crash_copy.h, and the handler here runs it.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Signals whose default would end the run at once: they end it the way SIGTERM does, with
// the work kept. A signal meant for someone else's program still must not lose the edit.
// The real-time signals, SIGRTMIN to SIGRTMAX, go with them (their numbers are known only
// at run time).
inline constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                                         SIGPROF, SIGXCPU, SIGPWR,  SIGIO,   SIGSTKFLT};
// A fault or an abort: the program cannot go on, so the handler itself keeps the work (as
// prepare_crash_copy in crash_copy.h set it up), restores the terminal and ends the run by
// the signal.
inline constexpr int CRASH_SIGNALS[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                                        SIGFPE,  SIGILL,  SIGTRAP, SIGSYS};
// Ctrl+C, from the keyboard or from outside: restores the terminal and ends the run at
// once, nothing kept, as the user asked.
inline constexpr int DYING_SIGNALS[] = {SIGINT};

// The terminal whose screen is `screen_fd` is taken over with `saved` as its modes to put
// back. One terminal at a time.
void take_terminal_for_signals(int screen_fd, const termios& saved);
// `screen_fd_closes`: the screen's descriptor is closed with the terminal.
void release_terminal_for_signals(bool screen_fd_closes);
bool terminal_held_for_signals();

void note_raw_modes(bool in_force);
bool raw_modes_in_force();
// True when the alternate screen was not in use: the caller sends the bytes that enter it.
bool take_alternate_screen();

// Async-signal-safe: leaves the alternate screen, shows the cursor and puts the modes back,
// once, if they were changed.
void restore_terminal();
// Restores, then ends the process by the signal with its default action.
[[noreturn]] void die_by(int signal_number);

// Async-signal-safe: write, poll and clock_gettime. Waits for a terminal that is slow to
// take output; once the run is ending, only until the deadline (or `least_wait_ms` from
// this call, when that is later), and then what is left is dropped.
void write_raw(int fd, const char* data, size_t size, int least_wait_ms = 0);
template <size_t N>
void write_literal(int fd, const char (&text)[N]) {
    write_raw(fd, text, N - 1);
}
// Standard output or error, bounded as the screen is once the run is ending.
void write_stream_bounded(int fd, std::string_view text);

// The wake descriptor: readable once a handler has run since the last drain; -1 until
// make_wake_fd has made it. It is made at the terminal's first wait rather than with the
// handlers, so the first screen goes out without waiting for it; what a handler noted
// before it could wake anyone is the waiter's to look at once it is made. It stays for the
// life of the process: a handler that comes late must never write into a file that took
// its number.
void make_wake_fd();
int wake_fd();
void drain_wake();
// The first ending signal that came (0 for none), and how many resizes and continues came.
int ending_signal_received();
long resize_count();
long continue_count();

// The handlers, installed for as long as the terminal is held.
class TerminalHandlers {
  public:
    // All but the real-time signals' handlers, which are many and rarely sent: those
    // signals are blocked instead, so one that comes waits, and nothing can end the run
    // with the terminal left raw.
    void install();
    // The real-time signals' handlers, and the signals let through again: one that came
    // meanwhile is taken now as any ending signal is. Done at the first wait, once the first
    // screen is out; again it does nothing.
    void install_held();
    // Puts back what was there before; the ending signals stay noted once one has come or
    // input has ended, so the work can still be kept.
    void restore(bool input_ended);

  private:
    template <size_t N>
    void install_each(const int (&signals)[N], void (*handler)(int), int flags = 0) {
        for (int signal_number : signals) install_one(signal_number, handler, flags);
    }
    void install_one(int signal_number, void (*handler)(int), int flags = 0);
    // Puts back what was on the signal before install.
    void put_back(int signal_number) const;
    template <size_t N>
    void put_back_each(const int (&signals)[N]) const {
        for (int signal_number : signals) put_back(signal_number);
    }

    bool installed_ = false;
    bool holding_ = false;     // the real-time signals are blocked, their handlers not in
    sigset_t held_unblock_{};  // those of them that were not blocked before
    // What was on each signal that did not have the default action, kept to be put back.
    // Most starts find the default on all 55 signals taken, so this stays empty and a start
    // writes no table of them.
    std::vector<std::pair<int, struct sigaction>> kept_;
};
