// The real terminal: raw mode on a tty, keys through the decoder, the grid drawn as the
// difference from what the terminal already shows, and the terminal put back on every
// way out, signals included.
#include "console/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/frame_renderer.h"
#include "console/key_decoder.h"
#include "console/line_stream.h"

namespace {

constexpr char ENTER_ALTERNATE[] = "\x1b[?1049h";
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
int g_wake_pipe[2] = {-1, -1};                // a handler's byte ends a poll at once
bool g_dumb_terminal = false;                 // the last open found a terminal named dumb

// Signals whose default would end the run at once: they end it the way SIGTERM does, with
// the work kept. A signal meant for someone else's program still must not lose the edit.
constexpr int ENDING_SIGNALS[] = {SIGHUP,    SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT};
constexpr int DYING_SIGNALS[] = {SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                                 SIGFPE, SIGILL,  SIGTRAP, SIGSYS};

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

// The monotonic clock `ms` milliseconds from now; async-signal-safe.
timespec later_by(long ms) {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    long nanoseconds = at.tv_nsec + ms * 1000000L;
    at.tv_sec += nanoseconds / 1000000000L;
    at.tv_nsec = nanoseconds % 1000000000L;
    return at;
}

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

// Milliseconds from now until `until`, 0 when it has passed.
int ms_until(const timespec& until) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long left = (until.tv_sec - now.tv_sec) * 1000L + (until.tv_nsec - now.tv_nsec) / 1000000L;
    return left > 0 ? static_cast<int>(left) : 0;
}

// Async-signal-safe: write, poll and clock_gettime. Waits for a terminal that is slow to
// take output; once the run is ending, only until the deadline (or `least_wait_ms` from
// this call, when that is later), and then what is left is dropped.
void write_raw(int fd, const char* data, size_t size, int least_wait_ms = 0) {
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

template <size_t N>
void write_literal(int fd, const char (&text)[N]) {
    write_raw(fd, text, N - 1);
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

void on_dying_signal(int signal_number) {
    die_by(signal_number);
}

// Async-signal-safe: a byte that ends the wait in poll at once.
void wake_the_wait() {
    char byte = 1;
    if (g_wake_pipe[1] >= 0) (void)!::write(g_wake_pipe[1], &byte, 1);
}

void on_ending_signal(int signal_number) {
    int saved_errno = errno;
    if (!g_signal_received) g_signal_received = signal_number;
    begin_bounded_output();
    wake_the_wait();
    errno = saved_errno;
}

// A burst of resizes leaves one byte per signal at most in the pipe, and the wait drains
// them all at once: one repaint for however many came meanwhile.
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

termios raw_modes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | IXOFF);
    // Output processing stays on so plain lines written before the screen is in use end
    // with a carriage return; the screen itself is drawn with cursor addressing only.
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

bool set_close_on_exec_nonblocking(int fd) {
    return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 &&
           fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}

void drain_wake_pipe() {
    char bytes[64];
    while (::read(g_wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

class PosixTerminal : public Terminal {
  public:
    PosixTerminal(const PosixTerminalFds& fds)
        : fds_(fds),
          charset_(charset_from_locale()),
          decoder_(charset_, KeyDecoder::escape_delay_from_environment()) {}

    ~PosixTerminal() override {
        restore_terminal();
        if (installed_) restore_handlers();
        if (fds_.owns_key_fd) {
            g_bounded.screen_fd = -1;  // no one else's: nothing to put back
            close(fds_.key_fd);
        }
        g_restore.fd = -1;
    }

    // Raw mode and the handlers; false when the terminal's modes cannot be read or set.
    bool start() {
        termios saved{};
        if (tcgetattr(fds_.key_fd, &saved) != 0) return false;
        if (g_wake_pipe[0] < 0) {
            if (pipe(g_wake_pipe) != 0) return false;
            set_close_on_exec_nonblocking(g_wake_pipe[0]);
            set_close_on_exec_nonblocking(g_wake_pipe[1]);
        }
        drain_wake_pipe();
        g_restore.fd = fds_.screen_fd;
        g_restore.saved = saved;
        g_restore.alternate = 0;
        if (!g_bounded.active) {
            g_bounded.screen_fd = fds_.screen_fd;
            g_bounded.screen_flags = fcntl(fds_.screen_fd, F_GETFL);
        }

        // A write over the file-size limit or into a closed pipe fails with its error
        // instead of ending the run with the edit lost; this stays so until the run ends,
        // as the copy is written after the terminal is closed.
        signal(SIGXFSZ, SIG_IGN);
        signal(SIGPIPE, SIG_IGN);
        install(ENDING_SIGNALS, on_ending_signal, previous_ending_);
        install(DYING_SIGNALS, on_dying_signal, previous_dying_);
        const int resize[] = {SIGWINCH};
        install(resize, on_resize, &previous_resize_);
        const int stop[] = {SIGTSTP};
        install(stop, on_stop, &previous_stop_);
        const int resume[] = {SIGCONT};
        install(resume, on_continue, &previous_continue_);
        installed_ = true;
        continued_ = g_continued;
        resizes_ = g_resizes;

        // TCSANOW, not TCSAFLUSH: keys typed before the program was ready are kept.
        raw_ = raw_modes(saved);
        g_restore.raw = 1;
        if (tcsetattr(fds_.key_fd, TCSANOW, &raw_) != 0) {
            g_restore.raw = 0;
            return false;
        }
        return true;
    }

    CodeRead read_code() override {
        for (;;) {
            if (InputEnd end = ended(); end != InputEnd::None) return {0, end};
            if (!codes_.empty()) {
                int code = codes_.front();
                codes_.pop_front();
                return {code, InputEnd::None};
            }
            wait(false);
        }
    }

    bool lines_from_keyboard() const override { return fds_.lines_fd < 0; }

    LineStatus read_stream_line(std::string& line) override {
        for (;;) {
            if (std::optional<std::string> next = lines_.next_line()) {
                line = std::move(*next);
                return LineStatus::Line;
            }
            if (lines_.finished()) return LineStatus::EndOfInput;
            if (ended() != InputEnd::None) return LineStatus::Gone;
            wait(true);
        }
    }

    InputEnd why_gone() override {
        InputEnd end = ended();
        return end == InputEnd::None ? InputEnd::Hangup : end;
    }

    // The grid's size: the window's, but never less than the screen needs, so a window
    // that is small for a while never cuts what the program draws.
    TerminalSize size() override {
        TerminalSize window = window_size();
        return TerminalSize{std::max(window.rows, SCREEN_LEAST_ROWS),
                            std::max(window.columns, SCREEN_LEAST_COLUMNS)};
    }

    Charset charset() const override { return charset_; }

    void present(const Screen& screen) override {
        resume_if_continued();
        shown_ = screen;  // kept, so a resize in the wait can be answered at once
        has_shown_ = true;
        show();
    }

    void write_plain(std::string_view text) override {
        std::string out;
        for (char c : text) {
            if (c == '\n') {
                out += '\n';  // the terminal's output processing adds the carriage return
            } else {
                append_glyph(out, static_cast<uint8_t>(c), charset_);
            }
        }
        write_raw(fds_.screen_fd, out.data(), out.size());
    }

    void plain_bell() override { write_literal(fds_.screen_fd, "\a"); }

  private:
    void restore_handlers() {
        // After a hang-up or SIGTERM the program still has work to keep, and the signal
        // often comes late or again (a closed terminal reads as its end before the
        // kernel's SIGHUP arrives, and the session's shell going sends another): keep
        // only noting it until terminal_exit_by_signal ends the run.
        if (!g_signal_received && end_ == InputEnd::None) {
            for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
                sigaction(ENDING_SIGNALS[i], &previous_ending_[i], nullptr);
            }
        }
        for (size_t i = 0; i < std::size(DYING_SIGNALS); ++i) {
            sigaction(DYING_SIGNALS[i], &previous_dying_[i], nullptr);
        }
        sigaction(SIGWINCH, &previous_resize_, nullptr);
        sigaction(SIGTSTP, &previous_stop_, nullptr);
        sigaction(SIGCONT, &previous_continue_, nullptr);
    }

    template <size_t N>
    static void install(const int (&signals)[N], void (*handler)(int), struct sigaction* previous) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigfillset(&action.sa_mask);  // one handler at a time, so a restore is never cut short
        action.sa_flags = 0;          // no SA_RESTART: a wait in poll ends with EINTR
        for (size_t i = 0; i < N; ++i) sigaction(signals[i], &action, &previous[i]);
    }

    InputEnd ended() {
        if (end_ == InputEnd::None) {
            if (g_signal_received == SIGHUP)
                end_ = InputEnd::Hangup;
            else if (g_signal_received)
                end_ = InputEnd::Terminate;
        }
        return end_;
    }

    TerminalSize window_size() {
        if (size_resizes_ != g_resizes || !size_known_) {
            size_resizes_ = g_resizes;
            size_known_ = true;
            window_ = TerminalSize{};
            winsize window{};
            if (ioctl(fds_.screen_fd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 &&
                window.ws_col > 0) {
                window_ = TerminalSize{window.ws_row, window.ws_col};
            }
        }
        return window_;
    }

    // Sends what the terminal lacks of the grid last presented; nothing when it shows it.
    void show() {
        std::string frame;
        if (!g_restore.alternate) {
            frame += ENTER_ALTERNATE;
            g_restore.alternate = 1;
            shadow_.invalidate();
        }
        if (resizes_ != g_resizes) {
            resizes_ = g_resizes;
            shadow_.invalidate();
        }
        frame += render_frame(shown_, shadow_, window_size(), charset_);
        write_raw(fds_.screen_fd, frame.data(), frame.size());
    }

    // After a stop and SIGCONT: the modes again, and the screen drawn anew at the next show.
    void resume_if_continued() {
        if (continued_ == g_continued) return;
        continued_ = g_continued;
        if (!g_restore.raw) {
            g_restore.raw = 1;
            if (tcsetattr(fds_.key_fd, TCSANOW, &raw_) != 0) g_restore.raw = 0;
        } else {
            tcsetattr(fds_.key_fd, TCSANOW,
                      &raw_);  // stopped by SIGSTOP: the shell may have reset them
        }
        shadow_.invalidate();
    }

    // The one wait: keys, the redirected standard input when a line is awaited, and the
    // wake pipe of the handlers (an ending signal, a resize, a continue). Keys that arrive
    // while a line is awaited are decoded and queued for later key reads.
    void wait(bool for_line) {
        pollfd fds[3] = {{fds_.key_fd, POLLIN, 0},
                         {g_wake_pipe[0], POLLIN, 0},
                         {for_line ? fds_.lines_fd : -1, POLLIN, 0}};
        int timeout = decoder_.holding() ? decoder_.wait_ms() : -1;
        int ready = poll(fds, 3, timeout);
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) end_ = InputEnd::Hangup;
            return;
        }
        decoded_.clear();
        if (ready == 0) {
            decoder_.expire(decoded_);
        } else if (fds[1].revents != 0) {
            drain_wake_pipe();
            answer_wake();
            return;
        } else if ((fds[0].revents & POLLNVAL) != 0) {
            end_ = InputEnd::Hangup;
            return;
        } else if (fds[0].revents != 0) {
            if (!read_keys()) return;
        } else {
            read_stream();
            return;
        }
        take_decoded();
    }

    // A resize or a continue: the screen again at once, if it is in use.
    void answer_wake() {
        resume_if_continued();
        if (has_shown_ && (resizes_ != g_resizes || !shadow_.valid)) show();
    }

    // False when nothing was decoded (nothing read, or the terminal went away).
    bool read_keys() {
        // A big read, so a paste arrives in few pieces and nothing waits in the kernel.
        char bytes[4096];
        ssize_t n = ::read(fds_.key_fd, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        if (n <= 0) {  // end of file or EIO: the terminal went away
            end_ = InputEnd::Hangup;
            return false;
        }
        decoder_.feed(std::string_view(bytes, static_cast<size_t>(n)), decoded_);
        return true;
    }

    void take_decoded() {
        for (int code : decoded_) {
            if (code == DECODED_BREAK) die_by(SIGINT);  // Ctrl+C: at once, nothing saved
            if (code == DECODED_BELL) {
                write_literal(fds_.screen_fd, "\a");
            } else {
                codes_.push_back(code);
            }
        }
    }

    void read_stream() {
        char bytes[4096];
        ssize_t n = ::read(fds_.lines_fd, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            lines_.end();
        } else {
            lines_.feed(std::string_view(bytes, static_cast<size_t>(n)));
        }
    }

    PosixTerminalFds fds_;
    Charset charset_;
    KeyDecoder decoder_;
    termios raw_{};
    std::deque<int> codes_;     // decoded keys not yet read
    std::vector<int> decoded_;  // scratch for one decode
    InputEnd end_ = InputEnd::None;
    LineStream lines_;

    TerminalSize window_;
    bool size_known_ = false;
    sig_atomic_t size_resizes_ = 0;

    // The grid last presented, what the terminal shows of it, and the signal counts the
    // screen was last drawn for.
    Screen shown_{1, 1};
    bool has_shown_ = false;
    Shadow shadow_;
    sig_atomic_t resizes_ = 0;
    sig_atomic_t continued_ = 0;

    bool installed_ = false;
    struct sigaction previous_ending_[std::size(ENDING_SIGNALS)]{};
    struct sigaction previous_dying_[std::size(DYING_SIGNALS)]{};
    struct sigaction previous_resize_ {};
    struct sigaction previous_stop_ {};
    struct sigaction previous_continue_ {};
};

}  // namespace

std::unique_ptr<Terminal> open_posix_terminal(const PosixTerminalFds& fds) {
    if (g_restore.fd >= 0) return nullptr;  // one at a time: the restore state is shared
    auto terminal = std::make_unique<PosixTerminal>(fds);
    if (!terminal->start()) return nullptr;
    return terminal;
}

std::unique_ptr<Terminal> open_posix_terminal() {
    if (g_restore.fd >= 0) return nullptr;
    PosixTerminalFds fds;
    if (isatty(STDIN_FILENO)) {
        fds.key_fd = STDIN_FILENO;
        fds.screen_fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
    } else {
        fds.key_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fds.key_fd < 0) return nullptr;
        fds.screen_fd = fds.key_fd;
        fds.lines_fd = STDIN_FILENO;
        fds.owns_key_fd = true;
    }
    const char* term = std::getenv("TERM");
    g_dumb_terminal = term != nullptr && std::strcmp(term, "dumb") == 0;
    if (g_dumb_terminal) {
        if (fds.owns_key_fd) close(fds.key_fd);
        return nullptr;
    }
    return open_posix_terminal(fds);
}

bool terminal_cannot_address() {
    return g_dumb_terminal;
}

int terminal_signal_received() {
    return g_signal_received;
}

void terminal_write_stream(int fd, std::string_view text) {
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

void terminal_exit_by_signal(int signal_number) {
    die_by(signal_number);
}
