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
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace {

constexpr char ENTER_ALTERNATE[] = "\x1b[?1049h";
constexpr char LEAVE_ALTERNATE[] = "\x1b[?1049l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";
constexpr char CLEAR[] = "\x1b[H\x1b[2J";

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
int g_wake_pipe[2] = {-1, -1};                // a handler's byte ends a poll at once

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

void on_ending_signal(int signal_number) {
    int saved_errno = errno;
    if (!g_signal_received) g_signal_received = signal_number;
    begin_bounded_output();
    char byte = 1;
    if (g_wake_pipe[1] >= 0) (void)!::write(g_wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

void on_resize(int) {
    int saved_errno = errno;
    g_resizes = g_resizes + 1;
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

// A cleared cell and a zero byte both show as a blank.
uint8_t shown(uint8_t byte) {
    return byte == 0 ? ' ' : byte;
}

class PosixTerminal : public Terminal {
  public:
    // key_fd: keys and the screen; owns_fd when it was opened here; lines_fd: where answers
    // come from when they are not typed on the keyboard.
    PosixTerminal(int key_fd, int screen_fd, bool owns_fd, bool keyboard_lines)
        : key_fd_(key_fd),
          screen_fd_(screen_fd),
          owns_fd_(owns_fd),
          keyboard_lines_(keyboard_lines),
          charset_(charset_from_locale()),
          decoder_(charset_, KeyDecoder::escape_delay_from_environment()) {}

    ~PosixTerminal() override {
        restore_terminal();
        if (installed_) restore_handlers();
        if (owns_fd_) {
            g_bounded.screen_fd = -1;  // no one else's: nothing to put back
            close(key_fd_);
        }
        g_restore.fd = -1;
    }

    // Raw mode and the handlers; false when the terminal's modes cannot be read or set.
    bool start() {
        termios saved{};
        if (tcgetattr(key_fd_, &saved) != 0) return false;
        if (g_wake_pipe[0] < 0) {
            if (pipe(g_wake_pipe) != 0) return false;
            set_close_on_exec_nonblocking(g_wake_pipe[0]);
            set_close_on_exec_nonblocking(g_wake_pipe[1]);
        }
        drain_wake_pipe();
        g_restore.fd = screen_fd_;
        g_restore.saved = saved;
        g_restore.alternate = 0;
        if (!g_bounded.active) {
            g_bounded.screen_fd = screen_fd_;
            g_bounded.screen_flags = fcntl(screen_fd_, F_GETFL);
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
        installed_ = true;

        // TCSANOW, not TCSAFLUSH: keys typed before the program was ready are kept.
        termios raw = raw_modes(saved);
        g_restore.raw = 1;
        if (tcsetattr(key_fd_, TCSANOW, &raw) != 0) {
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
            wait_for_keys();
        }
    }

    bool lines_from_keyboard() const override { return keyboard_lines_; }

    LineStatus read_stream_line(std::string& line) override {
        for (;;) {
            if (size_t end = stream_.find('\n'); end != std::string::npos) {
                line.assign(stream_, 0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                stream_.erase(0, end + 1);
                return LineStatus::Line;
            }
            if (stream_.size() >= STREAM_LINE_MAX) {
                // No answer needs more: the rest of such a line is dropped as it comes, so
                // a stream without line ends (say /dev/zero) cannot fill the memory.
                line.assign(stream_, 0, STREAM_LINE_MAX);
                stream_.clear();
                dropping_line_rest_ = true;
                return LineStatus::Line;
            }
            if (stream_ended_) {
                if (stream_.empty()) return LineStatus::EndOfInput;
                line = std::move(stream_);  // a last line without its line end
                stream_.clear();
                return LineStatus::Line;
            }
            if (ended() != InputEnd::None) return LineStatus::Gone;
            if (!wait_for_stream()) return LineStatus::Gone;
        }
    }

    TerminalSize size() override {
        if (size_resizes_ != g_resizes || !size_known_) {
            size_resizes_ = g_resizes;
            size_known_ = true;
            size_ = TerminalSize{};
            winsize window{};
            if (ioctl(screen_fd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 &&
                window.ws_col > 0) {
                size_ = TerminalSize{window.ws_row, window.ws_col};
            }
        }
        return size_;
    }

    Charset charset() const override { return charset_; }

    void present(const Screen& screen) override {
        std::string frame;
        bool repaint = !g_restore.alternate || screen.clear_count() != shown_clears_ ||
                       screen.rows() != shadow_rows_ || screen.columns() != shadow_columns_ ||
                       present_resizes_ != g_resizes;
        if (repaint) {
            if (!g_restore.alternate) {
                frame += ENTER_ALTERNATE;
                g_restore.alternate = 1;
            }
            frame += CLEAR;
            shown_clears_ = screen.clear_count();
            present_resizes_ = g_resizes;
            shadow_rows_ = screen.rows();
            shadow_columns_ = screen.columns();
            shadow_.assign(static_cast<size_t>(shadow_rows_) * shadow_columns_, ' ');
            at_ = Position{1, 1};
            at_known_ = true;
        }
        draw_changes(screen, frame);

        Position cursor = screen.cursor();
        if (!at_known_ || !(at_ == cursor)) move_to(frame, cursor.row, cursor.column);
        for (long bell = shown_bells_; bell < screen.bell_count(); ++bell) frame += '\a';
        shown_bells_ = screen.bell_count();
        write_raw(screen_fd_, frame.data(), frame.size());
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
        write_raw(screen_fd_, out.data(), out.size());
    }

    void plain_bell() override { write_literal(screen_fd_, "\a"); }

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

    // One poll of the terminal (and the wake pipe); whatever arrives is decoded into codes_.
    void wait_for_keys() {
        pollfd fds[2] = {{key_fd_, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
        int timeout = decoder_.holding() ? decoder_.wait_ms() : -1;
        int ready = poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) end_ = InputEnd::Hangup;
            return;
        }
        decoded_.clear();
        if (ready == 0) {
            decoder_.expire(decoded_);
        } else if (fds[1].revents != 0) {
            drain_wake_pipe();
            return;
        } else if ((fds[0].revents & POLLNVAL) != 0) {
            end_ = InputEnd::Hangup;
            return;
        } else {
            // A big read, so a paste arrives in few pieces and nothing waits in the kernel.
            char bytes[4096];
            ssize_t n = ::read(key_fd_, bytes, sizeof bytes);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (n <= 0) {  // end of file or EIO: the terminal went away
                end_ = InputEnd::Hangup;
                return;
            }
            decoder_.feed(std::string_view(bytes, static_cast<size_t>(n)), decoded_);
        }
        for (int code : decoded_) {
            if (code == DECODED_BREAK) die_by(SIGINT);  // Ctrl+C: at once, nothing saved
            if (code == DECODED_BELL) {
                write_literal(screen_fd_, "\a");
            } else {
                codes_.push_back(code);
            }
        }
    }

    // Waits for standard input; false when the terminal went away meanwhile.
    bool wait_for_stream() {
        // The terminal is watched for a hang-up only (no events asked), so typed keys stay.
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}, {key_fd_, 0, 0}};
        int ready = poll(fds, 3, -1);
        if (ready < 0) return errno == EINTR || errno == EAGAIN;
        if (fds[1].revents != 0) {
            drain_wake_pipe();
            return true;
        }
        if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            end_ = InputEnd::Hangup;
            return false;
        }
        if (fds[0].revents == 0) return true;
        char bytes[4096];
        ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) {
            stream_ended_ = true;
        } else {
            std::string_view taken(bytes, static_cast<size_t>(n));
            if (dropping_line_rest_) {
                size_t end = taken.find('\n');
                if (end == std::string_view::npos) return true;
                taken.remove_prefix(end + 1);
                dropping_line_rest_ = false;
            }
            stream_.append(taken);
        }
        return true;
    }

    void move_to(std::string& frame, int row, int column) {
        frame += "\x1b[";
        frame += std::to_string(row);
        frame += ';';
        frame += std::to_string(column);
        frame += 'H';
        at_ = Position{static_cast<int16_t>(row), static_cast<int16_t>(column)};
        at_known_ = true;
    }

    // Sends the cells that differ from the shadow, within what the terminal can show.
    void draw_changes(const Screen& screen, std::string& frame) {
        TerminalSize visible = size();
        int rows = std::min(shadow_rows_, visible.rows);
        int columns = std::min(shadow_columns_, visible.columns);
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= columns; ++column) {
                uint8_t& was = shadow_[static_cast<size_t>(row - 1) * shadow_columns_ + column - 1];
                uint8_t now = shown(screen.cell(row, column));
                if (was == now) continue;
                if (!at_known_ || at_.row != row || at_.column != column) {
                    move_to(frame, row, column);
                }
                append_glyph(frame, now, charset_);
                was = now;
                // After the last column the terminal's cursor waits to wrap: place it anew.
                at_known_ = column < visible.columns;
                at_.column = static_cast<int16_t>(column + 1);
            }
        }
    }

    int key_fd_;
    int screen_fd_;
    bool owns_fd_;
    bool keyboard_lines_;
    Charset charset_;
    KeyDecoder decoder_;
    std::deque<int> codes_;     // decoded keys not yet read
    std::vector<int> decoded_;  // scratch for one decode
    InputEnd end_ = InputEnd::None;
    // The longest line taken from a redirected standard input; the rest of it is dropped.
    static constexpr size_t STREAM_LINE_MAX = 4096;
    bool dropping_line_rest_ = false;

    std::string stream_;  // standard input taken in and not yet given as lines
    bool stream_ended_ = false;

    TerminalSize size_;
    bool size_known_ = false;
    sig_atomic_t size_resizes_ = 0;

    // What the terminal shows: the grid as last sent, and where its cursor stands.
    std::vector<uint8_t> shadow_;
    int shadow_rows_ = 0;
    int shadow_columns_ = 0;
    long shown_clears_ = -1;
    long shown_bells_ = 0;
    sig_atomic_t present_resizes_ = 0;
    Position at_;
    bool at_known_ = false;

    bool installed_ = false;
    struct sigaction previous_ending_[std::size(ENDING_SIGNALS)]{};
    struct sigaction previous_dying_[std::size(DYING_SIGNALS)]{};
    struct sigaction previous_resize_ {};
};

}  // namespace

std::unique_ptr<Terminal> open_posix_terminal() {
    if (g_restore.fd >= 0) return nullptr;  // one at a time: the restore state is shared
    int key_fd = -1;
    int screen_fd = -1;
    bool owns_fd = false;
    bool keyboard_lines = isatty(STDIN_FILENO);
    if (keyboard_lines) {
        key_fd = STDIN_FILENO;
        screen_fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
    } else {
        key_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (key_fd < 0) return nullptr;
        screen_fd = key_fd;
        owns_fd = true;
    }
    auto terminal = std::make_unique<PosixTerminal>(key_fd, screen_fd, owns_fd, keyboard_lines);
    if (!terminal->start()) return nullptr;
    return terminal;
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
