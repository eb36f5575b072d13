// The real terminal in-process, on a pseudo-terminal pair it is handed: keys, answer lines
// from a pipe with keys queued meanwhile, and a resize answered within the wait.
#include "console/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class PosixTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        ASSERT_EQ(pipe(lines_), 0);
    }
    void TearDown() override {
        terminal_.reset();
        for (int fd : {master_, slave_, lines_[0], lines_[1]}) close(fd);
    }
    void open(bool lines_from_pipe) {
        PosixTerminalFds fds;
        fds.key_fd = slave_;
        fds.screen_fd = slave_;
        fds.lines_fd = lines_from_pipe ? lines_[0] : -1;
        terminal_ = open_posix_terminal(fds).terminal;
        ASSERT_TRUE(terminal_);
    }
    void send(std::string_view bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The window takes a new size, as the emulator's would; the kernel's SIGWINCH goes to
    // the terminal's own session, so the test raises it.
    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &size);
        raise(SIGWINCH);
    }
    // The keys read, one raw code at a time as a PC keyboard gives them.
    int read_code() {
        if (codes_.empty()) {
            RawKey raw = raw_for(terminal_->read_key().key);
            codes_.assign(raw.codes, raw.codes + raw.count);
        }
        int code = codes_.front();
        codes_.erase(codes_.begin());
        return code;
    }
    // What the terminal was sent so far.
    std::string shown() {
        std::string out;
        char bytes[4096];
        pollfd fd{master_, POLLIN, 0};
        while (poll(&fd, 1, 50) > 0) {
            ssize_t n = read(master_, bytes, sizeof bytes);
            if (n <= 0) break;
            out.append(bytes, static_cast<size_t>(n));
        }
        return out;
    }

    int master_ = -1, slave_ = -1;
    int lines_[2] = {-1, -1};
    std::unique_ptr<Terminal> terminal_;
    std::vector<int> codes_;
};

TEST_F(PosixTerminalTest, KeysComeAsRawCodes) {
    open(false);
    EXPECT_TRUE(terminal_->lines_from_keyboard());
    send("a\x1b[6~");
    EXPECT_EQ(read_code(), 'a');
    EXPECT_EQ(read_code(), 0);
    EXPECT_EQ(read_code(), 81);
}

TEST_F(PosixTerminalTest, KeysTypedWhileALineIsAwaitedStayQueued) {
    open(true);
    EXPECT_FALSE(terminal_->lines_from_keyboard());
    send("xy");
    ASSERT_EQ(write(lines_[1], "14\n", 3), 3);
    std::string line;
    EXPECT_EQ(terminal_->read_stream_line(line), LineStatus::Line);
    EXPECT_EQ(line, "14");
    send("z");
    EXPECT_EQ(read_code(), 'x');
    EXPECT_EQ(read_code(), 'y');
    EXPECT_EQ(read_code(), 'z');
    close(lines_[1]);
    lines_[1] = -1;
    EXPECT_EQ(terminal_->read_stream_line(line), LineStatus::EndOfInput);
}

// Whether a read would return at once, asked without waiting: bytes already there are
// decoded on the way, so a sequence still arriving or one that decodes to no key is not
// input waiting, and a lone Esc still waits out its delay.
TEST_F(PosixTerminalTest, InputWaitingSaysWhetherAReadWouldReturnAtOnce) {
    open(true);
    // Until the bytes sent can be read on the terminal's side.
    auto arrived = [this] {
        pollfd fd{slave_, POLLIN, 0};
        return poll(&fd, 1, 2000) == 1;
    };
    EXPECT_FALSE(terminal_->input_waiting(Awaited::Key));
    send("\x1b[6~");
    ASSERT_TRUE(arrived());
    EXPECT_TRUE(terminal_->input_waiting(Awaited::Key));
    EXPECT_EQ(terminal_->read_key().key, KEY_PGDN);
    EXPECT_FALSE(terminal_->input_waiting(Awaited::Key));

    send("\x1b[u");  // known to no terminal: a bell, and no key
    ASSERT_TRUE(arrived());
    EXPECT_FALSE(terminal_->input_waiting(Awaited::Key));
    send("\x1b[6");
    ASSERT_TRUE(arrived());
    EXPECT_FALSE(terminal_->input_waiting(Awaited::Key));
    send("~");  // the rest of PgDn
    ASSERT_TRUE(arrived());
    EXPECT_TRUE(terminal_->input_waiting(Awaited::Key));
    EXPECT_EQ(terminal_->read_key().key, KEY_PGDN);

    send("\x1b");
    ASSERT_TRUE(arrived());
    EXPECT_FALSE(terminal_->input_waiting(Awaited::Key));
    EXPECT_EQ(terminal_->read_key().key, KEY_ESC);

    EXPECT_FALSE(terminal_->input_waiting(Awaited::StreamLine));
    ASSERT_EQ(write(lines_[1], "14", 2), 2);
    EXPECT_FALSE(terminal_->input_waiting(Awaited::StreamLine));
    ASSERT_EQ(write(lines_[1], "\n", 1), 1);
    EXPECT_TRUE(terminal_->input_waiting(Awaited::StreamLine));
    EXPECT_FALSE(terminal_->input_waiting(Awaited::Key));
    std::string line;
    EXPECT_EQ(terminal_->read_stream_line(line), LineStatus::Line);
    EXPECT_EQ(line, "14");
}

TEST_F(PosixTerminalTest, AResizeRepaintsTheLastGridWithinTheWait) {
    open(false);
    Screen screen(terminal_->size().rows, terminal_->size().columns);
    screen.put_text("hello");
    terminal_->present(screen);
    EXPECT_NE(shown().find("hello"), std::string::npos);
    terminal_->present(screen);
    EXPECT_EQ(shown(), "");  // nothing changed, nothing sent

    resize(6, 30);
    send("k");
    EXPECT_EQ(read_code(), 'k');
    EXPECT_EQ(shown(), "\x1b[H\x1b[2JFernlowe needs 40x8 (now 30x6)");
    EXPECT_EQ(terminal_->size().rows, 8);
    EXPECT_EQ(terminal_->size().columns, 40);

    resize(25, 80);
    send("l");
    EXPECT_EQ(read_code(), 'l');
    EXPECT_EQ(shown(), "\x1b[H\x1b[2Jhello");
}

TEST_F(PosixTerminalTest, ABurstOfResizesGivesOneRepaint) {
    open(false);
    Screen screen(terminal_->size().rows, terminal_->size().columns);
    screen.put_text("hello");
    terminal_->present(screen);
    shown();
    for (int i = 0; i < 50; ++i) resize(24 + i % 2, 80);  // a window dragged
    send("k");
    EXPECT_EQ(read_code(), 'k');
    EXPECT_EQ(shown(), "\x1b[H\x1b[2Jhello");
}

// Ctrl+C is the break key, not a signal: input ends there, keys typed with it unread.
TEST_F(PosixTerminalTest, CtrlCEndsInputAsTheBreak) {
    open(false);
    send(std::string("a") + '\x03' + "b");
    EXPECT_EQ(terminal_->read_key().end, InputEnd::Break);
    EXPECT_EQ(terminal_->read_key().end, InputEnd::Break);
}

TEST_F(PosixTerminalTest, SaysWhyNoTerminalOpened) {
    PosixTerminalFds not_a_terminal;
    not_a_terminal.key_fd = lines_[0];
    not_a_terminal.screen_fd = lines_[1];
    OpenedTerminal pipe = open_posix_terminal(not_a_terminal);
    EXPECT_FALSE(pipe.terminal);
    EXPECT_EQ(pipe.why, NoTerminal::ModesNotSet);

    open(false);
    PosixTerminalFds again;
    again.key_fd = slave_;
    again.screen_fd = slave_;
    OpenedTerminal second = open_posix_terminal(again);
    EXPECT_FALSE(second.terminal);
    EXPECT_EQ(second.why, NoTerminal::AlreadyOpen);
}

}  // namespace
