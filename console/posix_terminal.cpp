// The real terminal: raw mode on a tty, one wait for keys, answer lines, resizes and
// signals, keys through the decoder, the grid drawn through the renderer as the difference
// from what the terminal already shows, and the terminal put back on every way out.
#include "console/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/frame_renderer.h"
#include "console/key_decoder.h"
#include "console/line_stream.h"
#include "console/terminal_signals.h"
#include "text/decimal_separator.h"

namespace {

constexpr char ENTER_ALTERNATE[] = "\x1b[?1049h";
// How often the wait looks at the signals' counts when it has no wake descriptor.
constexpr int NO_WAKE_LOOK_MS = 100;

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

class PosixTerminal : public Terminal {
  public:
    explicit PosixTerminal(const PosixTerminalFds& fds)
        : fds_(fds),
          // Where the locale's decimal sign is a character the screen cannot show, it is
          // typed as the point, on the keyboard and in answers piped in alike.
          charset_(typing_charset_from_locale()),
          decoder_(charset_, KeyDecoder::escape_delay_from_environment()) {}

    ~PosixTerminal() override {
        restore_terminal();
        handlers_.restore(end_ != InputEnd::None);
        if (fds_.owns_key_fd) close(fds_.key_fd);
        release_terminal_for_signals(fds_.owns_key_fd);
    }

    // Raw mode and the handlers; false when the terminal's modes cannot be read or set.
    bool start() {
        termios saved{};
        if (tcgetattr(fds_.key_fd, &saved) != 0) return false;
        take_terminal_for_signals(fds_.screen_fd, saved);
        handlers_.install();
        continued_ = continue_count();
        resizes_ = resize_count();

        // TCSANOW, not TCSAFLUSH: keys typed before the program was ready are kept.
        raw_ = raw_modes(saved);
        note_raw_modes(true);
        if (tcsetattr(fds_.key_fd, TCSANOW, &raw_) != 0) {
            note_raw_modes(false);
            return false;
        }
        return true;
    }

    KeyRead read_key() override {
        for (;;) {
            if (InputEnd end = ended(); end != InputEnd::None) return {0, end};
            if (!keys_.empty()) {
                KeyCode key = keys_.front();
                keys_.pop_front();
                return {key, InputEnd::None};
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

    // Bytes already there are read and decoded now, so the answer is exact: true only when
    // the read would return without waiting. A sequence still arriving is no key yet.
    bool input_waiting(Awaited what) override {
        bool key = what == Awaited::Key;
        auto ready = [&] { return key ? !keys_.empty() : lines_.line_ready(); };
        if (ended() != InputEnd::None || ready()) return true;
        pollfd fd{key ? fds_.key_fd : fds_.lines_fd, POLLIN, 0};
        if (poll(&fd, 1, 0) != 1) return false;
        if (!key) {
            read_stream();
        } else {
            decoded_.clear();
            if (read_keys()) take_decoded();
        }
        return ended() != InputEnd::None || ready();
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

    const Charset& charset() const override { return charset_; }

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
    InputEnd ended() {
        if (end_ == InputEnd::None) {
            int signal_number = ending_signal_received();
            if (signal_number == SIGHUP)
                end_ = InputEnd::Hangup;
            else if (signal_number)
                end_ = InputEnd::Terminate;
        }
        return end_;
    }

    TerminalSize window_size() {
        if (size_resizes_ != resize_count() || !size_known_) {
            size_resizes_ = resize_count();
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
        if (take_alternate_screen()) {
            frame += ENTER_ALTERNATE;
            shadow_.invalidate();
        }
        if (resizes_ != resize_count()) {
            resizes_ = resize_count();
            shadow_.invalidate();
        }
        frame += render_frame(shown_, shadow_, window_size(), charset_);
        write_raw(fds_.screen_fd, frame.data(), frame.size());
    }

    // After a stop and SIGCONT: the modes again, and the screen drawn anew at the next show.
    void resume_if_continued() {
        if (continued_ == continue_count()) return;
        continued_ = continue_count();
        // After SIGSTOP our modes were never given back, but the shell may have reset them.
        bool was_raw = raw_modes_in_force();
        note_raw_modes(true);
        if (tcsetattr(fds_.key_fd, TCSANOW, &raw_) != 0 && !was_raw) note_raw_modes(false);
        shadow_.invalidate();
    }

    // The one wait: keys, the redirected standard input when a line is awaited, and the
    // wake descriptor of the handlers (an ending signal, a resize, a continue). Keys that arrive
    // while a line is awaited are decoded and queued for later key reads.
    void wait(bool for_line) {
        if (!first_wait_done_) {
            // The first wait: the rest of the handlers, and the wake descriptor. What came
            // before the descriptor could wake anyone is answered as its wake would have
            // been, and the caller looks at the ending signals again.
            first_wait_done_ = true;
            handlers_.install_held();
            make_wake_fd();
            answer_wake();
            return;
        }
        pollfd fds[3] = {{fds_.key_fd, POLLIN, 0},
                         {wake_fd(), POLLIN, 0},
                         {for_line ? fds_.lines_fd : -1, POLLIN, 0}};
        int timeout = decoder_.holding() ? decoder_.wait_ms() : -1;
        // Without the descriptor (none could be made), a signal that comes between the last
        // look and the poll is seen at the next look instead of at once.
        if (wake_fd() < 0 && (timeout < 0 || timeout > NO_WAKE_LOOK_MS)) timeout = NO_WAKE_LOOK_MS;
        int ready = poll(fds, 3, timeout);
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) end_ = InputEnd::Hangup;
            return;
        }
        decoded_.clear();
        if (ready == 0 && !decoder_.holding()) {
            answer_wake();
            return;
        }
        if (ready == 0) {
            decoder_.expire(decoded_);
        } else if (fds[1].revents != 0) {
            drain_wake();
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
        if (has_shown_ && (resizes_ != resize_count() || !shadow_.valid)) show();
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

    // Ctrl+C ends input at once, keys typed ahead of it unread, as a hang-up does.
    void take_decoded() {
        for (const DecodedKey& decoded : decoded_) {
            switch (decoded.kind) {
                case DecodedKey::Kind::Break:
                    if (end_ == InputEnd::None) end_ = InputEnd::Break;
                    return;
                case DecodedKey::Kind::Bell:
                    write_literal(fds_.screen_fd, "\a");
                    break;
                case DecodedKey::Kind::Key:
                    keys_.push_back(decoded.key);
                    break;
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
    std::deque<KeyCode> keys_;         // decoded keys not yet read
    std::vector<DecodedKey> decoded_;  // scratch for one decode
    InputEnd end_ = InputEnd::None;
    LineStream lines_;

    TerminalSize window_;
    bool size_known_ = false;
    long size_resizes_ = 0;

    // The grid last presented, what the terminal shows of it, and the signal counts the
    // screen was last drawn for.
    Screen shown_{1, 1};
    bool has_shown_ = false;
    Shadow shadow_;
    long resizes_ = 0;
    long continued_ = 0;

    TerminalHandlers handlers_;
    bool first_wait_done_ = false;
};

}  // namespace

OpenedTerminal open_posix_terminal(const PosixTerminalFds& fds) {
    // One at a time: the handlers' state is shared.
    if (terminal_held_for_signals()) return NoTerminal::AlreadyOpen;
    auto terminal = std::make_unique<PosixTerminal>(fds);
    if (!terminal->start()) return NoTerminal::ModesNotSet;
    return std::unique_ptr<Terminal>(std::move(terminal));
}

OpenedTerminal open_posix_terminal() {
    if (terminal_held_for_signals()) return NoTerminal::AlreadyOpen;
    const char* term = std::getenv("TERM");
    bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    PosixTerminalFds fds;
    if (isatty(STDIN_FILENO)) {
        fds.key_fd = STDIN_FILENO;
        fds.screen_fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
    } else {
        fds.key_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fds.key_fd < 0) return NoTerminal::Missing;
        fds.screen_fd = fds.key_fd;
        fds.lines_fd = STDIN_FILENO;
        fds.owns_key_fd = true;
    }
    if (dumb) {
        if (fds.owns_key_fd) close(fds.key_fd);
        return NoTerminal::Dumb;
    }
    return open_posix_terminal(fds);
}

int terminal_signal_received() {
    return ending_signal_received();
}

void terminal_write_stream(int fd, std::string_view text) {
    write_stream_bounded(fd, text);
}

void terminal_exit_by_signal(int signal_number) {
    die_by(signal_number);
}
