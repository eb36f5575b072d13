// The signal side of the real terminal: the modes and screen put back from a handler, the
// output bounded once an ending signal has come, the counts of resizes and continues, and
// the wake descriptor through which every handler ends the terminal's wait at once.
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iterator>

#include "console/crash_copy.h"
#include "files/fd_io.h"
#include "text/deadline.h"

namespace {

constexpr char LEAVE_ALTERNATE[] = "\x1b[?1049l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";

// What a signal handler needs to put the terminal back: prepared before any handler is
// installed, and only read there with async-signal-safe calls.
struct RestoreState {
    int fd = -1;
    termios saved{};
    volatile sig_atomic_t raw = 0;        // our modes are in force
    volatile sig_atomic_t alternate = 0;  // the alternate screen was entered
};
RestoreState g_restore;
volatile sig_atomic_t g_signal_received = 0;  // SIGHUP or SIGTERM
volatile sig_atomic_t g_resizes = 0;          // SIGWINCH count
volatile sig_atomic_t g_continued = 0;        // SIGCONT count
volatile sig_atomic_t g_wake_fd = -1;         // a handler's write ends a poll at once

// Once the run is ending, a terminal that no longer reads (a stalled link) may hold up
// output only this long in all, so the work is kept at once whatever the terminal does.
constexpr long ENDING_OUTPUT_WAIT_MS = 250;
constexpr int STREAM_LEAST_WAIT_MS = 100;

// Output bounded by a deadline from the moment the run began to end. The screen's
// descriptor is made non-blocking by the handler itself, so no write can start blocking
// after the signal; its flags, and those of other streams made non-blocking later, are put
// back just before the process ends.
struct BoundedOutput {
    volatile sig_atomic_t active = 0;
    timespec deadline{};
    int screen_fd = -1;  // shared with the shell: its flags are put back
    int screen_flags = 0;
    int stream_fd[2] = {-1, -1};  // standard output and error, when not the screen's
    int stream_flags[2] = {0, 0};
    volatile sig_atomic_t streams = 0;
};
BoundedOutput g_bounded;

// Async-signal-safe: clock_gettime and fcntl only.
void begin_bounded_output() {
    if (g_bounded.active) return;
    g_bounded.deadline = later_by(ENDING_OUTPUT_WAIT_MS);
    if (g_bounded.screen_fd >= 0) {
        fcntl(g_bounded.screen_fd, F_SETFL, g_bounded.screen_flags | O_NONBLOCK);
    }
    g_bounded.active = 1;
}

// Async-signal-safe. Run last, just before the process ends.
void end_bounded_output() {
    if (!g_bounded.active) return;
    // The screen's last: a stream that shares its open file saw the flag already set.
    for (int i = 0; i < g_bounded.streams; ++i) {
        fcntl(g_bounded.stream_fd[i], F_SETFL, g_bounded.stream_flags[i]);
    }
    if (g_bounded.screen_fd >= 0) fcntl(g_bounded.screen_fd, F_SETFL, g_bounded.screen_flags);
}

void on_dying_signal(int signal_number) {
    die_by(signal_number);
}

// The handler's own stack, so a stack overflow can still keep the work.
alignas(16) char g_crash_stack[64 * 1024];

// The terminal comes back before anything is written to a file system (which may stall
// for as long as it likes), then the work is kept as prepare_crash_copy set it up, and the
// message says where it went or why it could not be kept.
void on_crash_signal(int signal_number) {
    begin_bounded_output();
    restore_terminal();
    keep_crash_copy();
    std::string_view message = crash_copy_message();
    write_raw(STDERR_FILENO, message.data(), message.size());
    die_by(signal_number);
}

// Async-signal-safe: ends the wait in poll at once. A counter, not a pipe: one descriptor
// that costs a start less to make, and any number of wakes drain with one read.
void wake_the_wait() {
    const uint64_t one = 1;
    if (g_wake_fd >= 0) (void)!::write(g_wake_fd, &one, sizeof one);
}

void on_ending_signal(int signal_number) {
    int saved_errno = errno;
    if (!g_signal_received) g_signal_received = signal_number;
    begin_bounded_output();
    wake_the_wait();
    errno = saved_errno;
}

// A burst of resizes adds one to the wake count per signal, and the wait drains them all at
// once: one repaint for however many came meanwhile.
void on_resize(int) {
    int saved_errno = errno;
    g_resizes = g_resizes + 1;
    wake_the_wait();
    errno = saved_errno;
}

// The modes and the alternate screen are taken again by the program itself, outside the
// handler, once the wait sees the count move.
void on_continue(int) {
    int saved_errno = errno;
    g_continued = g_continued + 1;
    wake_the_wait();
    errno = saved_errno;
}

// A stop from outside (job control, kill -TSTP): the user's shell gets its terminal back
// as it was, then the stop takes effect; the handler stays for the next stop.
void on_stop(int signal_number) {
    int saved_errno = errno;
    restore_terminal();
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal_number, &stop, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);  // stopped here until SIGCONT
    sigprocmask(SIG_BLOCK, &only, nullptr);
    sigaction(signal_number, &ours, nullptr);
    // In a process group with no shell to continue it, the stop is dropped and no SIGCONT
    // comes: the modes and the screen are taken again either way.
    g_continued = g_continued + 1;
    wake_the_wait();
    errno = saved_errno;
}

}  // namespace

// Async-signal-safe: write, poll and clock_gettime. Waits for a terminal that is slow to
// take output; once the run is ending, only until the deadline (or `least_wait_ms` from
// this call, when that is later), and then what is left is dropped.
void write_raw(int fd, const char* data, size_t size, int least_wait_ms) {
    timespec until{};  // set at the first wait once the run is ending
    bool bounded = false;
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return;  // the terminal is gone
            int wait = -1;
            if (g_bounded.active) {
                if (!bounded) {
                    bounded = true;
                    until = g_bounded.deadline;
                    if (ms_until(until) < least_wait_ms) until = later_by(least_wait_ms);
                }
                wait = ms_until(until);
                if (wait == 0) return;
            }
            pollfd writable{fd, POLLOUT, 0};
            if (poll(&writable, 1, wait) == 0) return;
            continue;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Async-signal-safe: write and tcsetattr only.
void restore_terminal() {
    if (!g_restore.raw) return;
    g_restore.raw = 0;
    if (g_restore.alternate) {
        g_restore.alternate = 0;
        write_literal(g_restore.fd, LEAVE_ALTERNATE);
    }
    write_literal(g_restore.fd, SHOW_CURSOR);
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
}

[[noreturn]] void die_by(int signal_number) {
    begin_bounded_output();
    restore_terminal();
    end_bounded_output();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);  // a signal whose default is to be ignored
}

void drain_wake() {
    uint64_t count = 0;
    (void)!::read(g_wake_fd, &count, sizeof count);
}

void make_wake_fd() {
    if (g_wake_fd < 0) g_wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void take_terminal_for_signals(int screen_fd, const termios& saved) {
    // Wakes an earlier terminal of this process left unread are not this one's.
    if (g_wake_fd >= 0) drain_wake();
    g_restore.fd = screen_fd;
    g_restore.saved = saved;
    g_restore.alternate = 0;
    if (!g_bounded.active) {
        g_bounded.screen_fd = screen_fd;
        g_bounded.screen_flags = fcntl(screen_fd, F_GETFL);
    }
}

void release_terminal_for_signals(bool screen_fd_closes) {
    if (screen_fd_closes) g_bounded.screen_fd = -1;  // no one else's: nothing to put back
    g_restore.fd = -1;
}

bool terminal_held_for_signals() {
    return g_restore.fd >= 0;
}

void note_raw_modes(bool in_force) {
    g_restore.raw = in_force ? 1 : 0;
}

bool raw_modes_in_force() {
    return g_restore.raw != 0;
}

bool take_alternate_screen() {
    if (g_restore.alternate) return false;
    g_restore.alternate = 1;
    return true;
}

int wake_fd() {
    return g_wake_fd;
}

int ending_signal_received() {
    return g_signal_received;
}

long resize_count() {
    return g_resizes;
}

long continue_count() {
    return g_continued;
}

void write_stream_bounded(int fd, std::string_view text) {
    if (g_bounded.active && fd != g_bounded.screen_fd) {
        bool known = false;
        for (int i = 0; i < g_bounded.streams; ++i) known = known || g_bounded.stream_fd[i] == fd;
        int flags = fcntl(fd, F_GETFL);
        if (!known && flags >= 0 && g_bounded.streams < 2) {
            int i = g_bounded.streams;
            g_bounded.stream_fd[i] = fd;
            g_bounded.stream_flags[i] = flags;
            g_bounded.streams = i + 1;
            fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        }
    }
    // The message that says where the work was kept gets a moment of its own, however
    // long the copy took.
    write_raw(fd, text.data(), text.size(), STREAM_LEAST_WAIT_MS);
}

void TerminalHandlers::install_one(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);  // one handler at a time, so a restore is never cut short
    action.sa_flags = flags;      // no SA_RESTART: a wait in poll ends with EINTR
    struct sigaction previous {};
    if (sigaction(signal_number, &action, &previous) != 0) return;
    // The C library marks every action it sets with the kernel's restorer flag, a default
    // put back among them.
    constexpr int RESTORER_FLAG = 0x04000000;
    const bool plain_default = previous.sa_handler == SIG_DFL &&
                               (previous.sa_flags & ~RESTORER_FLAG) == 0 &&
                               sigisemptyset(&previous.sa_mask);
    if (!plain_default) kept_.emplace_back(signal_number, previous);
}

void TerminalHandlers::put_back(int signal_number) const {
    for (const auto& [kept_signal, action] : kept_) {
        if (kept_signal == signal_number) {
            sigaction(signal_number, &action, nullptr);
            return;
        }
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(signal_number, &default_action, nullptr);
}

void TerminalHandlers::install() {
    // A write over the file-size limit or into a closed pipe fails with its error instead
    // of ending the run with the edit lost; this stays so until the run ends, as the copy
    // is written after the terminal is closed.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    kept_.clear();
    install_each(ENDING_SIGNALS, on_ending_signal);
    sigset_t real_time, before;
    sigemptyset(&real_time);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&real_time, number);
    sigprocmask(SIG_BLOCK, &real_time, &before);
    sigemptyset(&held_unblock_);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        if (!sigismember(&before, number)) sigaddset(&held_unblock_, number);
    }
    holding_ = true;
    stack_t own_stack{};
    own_stack.ss_sp = g_crash_stack;
    own_stack.ss_size = sizeof g_crash_stack;
    sigaltstack(&own_stack, nullptr);
    install_each(CRASH_SIGNALS, on_crash_signal, SA_ONSTACK);
    install_each(DYING_SIGNALS, on_dying_signal);
    install_one(SIGWINCH, on_resize);
    install_one(SIGTSTP, on_stop);
    install_one(SIGCONT, on_continue);
    installed_ = true;
}

void TerminalHandlers::install_held() {
    if (!holding_) return;
    holding_ = false;
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        install_one(number, on_ending_signal);
    }
    sigprocmask(SIG_UNBLOCK, &held_unblock_, nullptr);
}

void TerminalHandlers::restore(bool input_ended) {
    if (!installed_) return;
    // A real-time signal held since the start is an ending signal like the rest.
    install_held();
    installed_ = false;
    // After a hang-up or SIGTERM the program still has work to keep, and the signal often
    // comes late or again (a closed terminal reads as its end before the kernel's SIGHUP
    // arrives, and the session's shell going sends another): keep only noting it until
    // terminal_exit_by_signal ends the run. A crash while that work is being kept still
    // keeps it: the crash handler stays too.
    if (!g_signal_received && !input_ended) {
        put_back_each(ENDING_SIGNALS);
        for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) put_back(number);
        put_back_each(CRASH_SIGNALS);
    }
    put_back_each(DYING_SIGNALS);
    put_back(SIGWINCH);
    put_back(SIGTSTP);
    put_back(SIGCONT);
}
