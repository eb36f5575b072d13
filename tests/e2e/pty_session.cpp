// The pseudo-terminal session behind the end-to-end tests: fork and exec in a new terminal,
// output into libvterm, keys from libvterm's keyboard, bounded waits.
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Runs a program on a pseudo-terminal and plays the user and the terminal for it. Keys go through
// libvterm, which encodes them as bytes for the master side; the program's output comes back
// through pump() and take_in() into libvterm's screen, which the row, cell and cursor readers look
// at. Nothing reads in the background, so the screen moves on only while one of the waiting
// methods pumps. The exit status is collected once by reap() and kept. run_without_terminal() is
// the separate path for runs on plain pipes, with no terminal and no emulator.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Appends one code point as one to four bytes. U+2500, for example, takes the three-byte branch:
// 0xE0|2, 0x80|0x14, 0x80|0, which is E2 94 80.
void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Tells whether an entry of the tests' own environment may reach the child. Entries match by
// prefix: "TERM=" carries its equals sign so that TERMINFO still passes, while "LC_" has none and
// so drops the whole family of locale variables.
bool inherited(std::string_view entry) {
    static constexpr std::string_view dropped[] = {"TERM=",     "LANG=",           "LC_",
                                                   "ESCDELAY=", "COLUMNS=",        "LINES=",
                                                   "LANGUAGE=", "XDG_CONFIG_HOME="};
    for (std::string_view prefix : dropped) {
        if (entry.substr(0, prefix.size()) == prefix) return false;
    }
    return true;
}

// A write may take only part of the bytes, so the rest is offered again. An error other than an
// interrupted call ends it silently, which is also what happens to keys sent after hang_up(), when
// the descriptor is -1.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

std::string describe(const ExitStatus& status) {
    if (status.signaled) return "killed by signal " + std::to_string(status.signal);
    return "exit status " + std::to_string(status.code);
}

// Starts the program at once. If the pty or the stdin file cannot be opened, it returns before the
// fork and before the emulator exists, so no child is running.
PtySession::PtySession(PtyOptions options) : options_(std::move(options)) {
    std::string binary = options_.binary;
    if (binary.empty()) {
        const char* built = std::getenv("FLOWE_BINARY");
        binary = built ? built : "flowe";
    }

    // An extra entry replaces an inherited one of the same name.
    auto overridden = [this](std::string_view entry) {
        std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) return false;
        // The name keeps its equals sign, so an extra "TERM=x" replaces TERM but leaves TERMINFO
        // alone.
        std::string_view name = entry.substr(0, equals + 1);
        for (const std::string& extra : options_.environment) {
            if (extra.compare(0, name.size(), name) == 0) return true;
        }
        return false;
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (inherited(*entry) && !overridden(*entry)) environment.emplace_back(*entry);
    }
    environment.push_back("TERM=" + options_.term);
    environment.push_back("LANG=" + options_.locale);
    environment.push_back("LC_ALL=" + options_.locale);
    // The settings of whoever runs the tests stay out of them, unless a test gives its own.
    if (!overridden("XDG_CONFIG_HOME=")) {
        environment.push_back("XDG_CONFIG_HOME=/nonexistent/flowe-test-settings");
    }
    for (const std::string& extra : options_.environment) environment.push_back(extra);

    // Everything the child needs is built before the fork.
    std::vector<char*> argv{binary.data()};
    for (std::string& arg : options_.args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Pointers are taken only now that the vector is complete: a later push_back could move the
    // strings and leave envp dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    // The program must not inherit the master: the terminal hangs up only when the last copy of
    // that side closes, and hang_up() relies on ours being the last.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Read before the fork, so the program cannot have changed the modes yet; modes_restored()
    // compares against these.
    tcgetattr(slave_, &modes_before_);

    int stdin_fd = -1;
    if (options_.stdin_file) {
        // Opened in the parent, so a relative path counts from the tests' directory and not from
        // options_.directory. The close-on-exec flag does not pass to the copy dup2 makes on
        // descriptor 0.
        stdin_fd = open(options_.stdin_file->c_str(), O_RDONLY | O_CLOEXEC);
        if (stdin_fd < 0) return;
    }

    pid_ = fork();
    if (pid_ == 0) {
        // A new session whose controlling terminal is the pty, as a terminal window gives.
        int slave = dup(slave_);
        if (login_tty(slave) != 0) _exit(126);
        close(slave_);
        if (stdin_fd >= 0) dup2(stdin_fd, STDIN_FILENO);
        if (!options_.directory.empty() && chdir(options_.directory.c_str()) != 0) _exit(126);
        // An ignored signal stays ignored across exec, so the default is put back whatever the
        // test process had set.
        signal(SIGPIPE, SIG_DFL);
        if (options_.open_files) {
            // Clears everything above stderr first, so the program starts with just the three
            // standard descriptors counting against the limit.
            close_range(3, ~0U, 0);
            if (setrlimit(RLIMIT_NOFILE, &*options_.open_files) != 0) _exit(126);
        }
        // Comes last, as a test may ask for a standard descriptor to be closed and the steps above
        // still set those up.
        for (int fd : options_.closed_descriptors) close(fd);
        // No search of PATH is made: a name without a slash is looked up in the directory just
        // changed to.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (stdin_fd >= 0) close(stdin_fd);

    vterm_ = vterm_new(options_.rows, options_.columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    callbacks_.settermprop = &PtySession::on_settermprop;
    callbacks_.bell = &PtySession::on_bell;
    // libvterm keeps the pointer to the callback table, which is why the table is a member and not
    // a local.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
    // Once the status is collected the pid may belong to another process, so only a child not yet
    // reaped is killed. SIGKILL cannot be caught, so the blocking reap that follows comes to an
    // end.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        reap(0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (vterm_) vterm_free(vterm_);
}

int PtySession::on_settermprop(VTermProp prop, VTermValue* value, void* self) {
    if (prop == VTERM_PROP_ALTSCREEN) {
        static_cast<PtySession*>(self)->alternate_screen_ = value->boolean != 0;
    }
    return 1;
}

int PtySession::on_bell(void* self) {
    ++static_cast<PtySession*>(self)->bells_;
    return 1;
}

void PtySession::send_emulator_output() {
    char bytes[256];
    size_t n;
    while ((n = vterm_output_read(vterm_, bytes, sizeof bytes)) > 0) {
        write_all(master_, std::string_view(bytes, n));
    }
}

// The bytes a key gives can depend on modes the program has switched on, such as application
// cursor keys, and the emulator knows only those in output already pumped. Wait for the program's
// screen before pressing keys.
void PtySession::key(VTermKey key, VTermModifier modifiers) {
    vterm_keyboard_key(vterm_, key, modifiers);
    send_emulator_output();
}

void PtySession::function_key(int number, VTermModifier modifiers) {
    key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)), modifiers);
}

void PtySession::character(uint32_t code_point, VTermModifier modifiers) {
    vterm_keyboard_unichar(vterm_, code_point, modifiers);
    send_emulator_output();
}

void PtySession::type(std::string_view utf8) {
    // Decoded here so each character goes through the emulator as a keypress.
    for (size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Strips the length marker from the lead byte. For C3 A9 the length is 2, so C3 & 1F gives
        // 3, and the loop makes (3 << 6) | 0x29 = E9.
        uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < utf8.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        character(c);
        i += static_cast<size_t>(length);
    }
}

// Goes straight to the program, past the emulator's keyboard, so a test can send any byte
// sequence, even one that is no keypress.
void PtySession::send(std::string_view bytes) {
    write_all(master_, bytes);
}

// Rows and columns count from 1 here, and from 0 in libvterm. Trailing blanks are cut, so a search
// text that ends in spaces will not match at the end of a row.
std::string PtySession::row(int row) const {
    std::string text;
    for (int column = 1; column <= options_.columns;) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        if (cell.chars[0] == 0) {
            text += ' ';
        } else {
            for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k) {
                append_utf8(text, cell.chars[k]);
            }
        }
        // A double-width character fills two cells but is added to the text once; the second cell
        // is skipped. Offsets in the string therefore need not equal columns.
        column += cell.width > 1 ? cell.width : 1;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

char32_t PtySession::cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.chars[0];
}

std::pair<int, int> PtySession::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return {position.row + 1, position.col + 1};
}

std::string PtySession::screen_text() const {
    std::string text;
    for (int r = 1; r <= options_.rows; ++r) text += row(r) + "\n";
    return text;
}

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool PtySession::screen_contains(std::string_view utf8) const {
    for (int r = 1; r <= options_.rows; ++r) {
        if (row(r).find(utf8) != std::string::npos) return true;
    }
    return false;
}

void PtySession::take_in(const char* bytes, size_t size) {
    output_.append(bytes, size);
    vterm_input_write(vterm_, bytes, size);
    send_emulator_output();  // answers to the program's queries, as a terminal gives them
}

// Takes in at most one read's worth of output. True means bytes arrived; false covers silence for
// timeout_ms, a closed master and a failed read alike.
bool PtySession::pump(int timeout_ms) {
    if (master_ < 0) return false;
    pollfd fd{master_, POLLIN, 0};
    int ready = poll(&fd, 1, timeout_ms);
    if (ready <= 0 || (fd.revents & POLLIN) == 0) return false;
    char bytes[65536];
    ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;
    take_in(bytes, static_cast<size_t>(n));
    return true;
}

// The condition is tested before the clock, so it gets at least one try even with a zero timeout.
bool PtySession::wait_for(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (ready()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // Waits in slices of at most 20 ms, since a condition may concern files rather than the
        // screen, and the program's end must be noticed without any output arriving.
        if (!pump(static_cast<int>(std::min<long>(left.count(), 20)))) {
            // Nothing came: once the program has ended and its output is all in, the
            // screen cannot change any more.
            if (reap(WNOHANG) && !pump(0)) return ready();
        }
    }
}

bool PtySession::wait_for_text(std::string_view utf8, std::chrono::milliseconds timeout) {
    return wait_for([&] { return screen_contains(utf8); }, timeout);
}

// Returns after quiet_ms without output, or at the deadline if output keeps coming. The last pump
// may overrun the deadline by up to quiet_ms.
void PtySession::settle(int quiet_ms, std::chrono::milliseconds timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && pump(quiet_ms)) {
    }
}

bool PtySession::reap(int flags) {
    // A child can be waited for only once, so later calls must answer from the stored status.
    if (status_) return true;
    if (pid_ <= 0) return false;
    int raw = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &raw, flags);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) return false;
    status_ =
        WIFSIGNALED(raw) ? ExitStatus::killed(WTERMSIG(raw)) : ExitStatus::exited(WEXITSTATUS(raw));
    return true;
}

std::optional<ExitStatus> PtySession::wait_exit(std::chrono::milliseconds timeout) {
    // Output is read while waiting, because a program blocked on a full terminal buffer would
    // never reach its exit.
    Clock::time_point deadline = Clock::now() + timeout;
    while (!reap(WNOHANG) && Clock::now() < deadline) pump(10);
    if (status_) {
        // Takes in what the program wrote just before it ended, so the screen can be checked
        // afterwards.
        while (pump(0)) {
        }
    }
    return status_;
}

// Leaves the output unread on purpose, unlike wait_exit(): the program meets a terminal that
// nobody drains. The empty poll is just a 5 ms sleep.
std::optional<ExitStatus> PtySession::wait_exit_unread(std::chrono::milliseconds timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    while (!reap(WNOHANG) && Clock::now() < deadline) poll(nullptr, 0, 5);
    return status_;
}

termios PtySession::modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

bool PtySession::modes_restored() const {
    termios now = modes();
    return now.c_lflag == modes_before_.c_lflag && now.c_iflag == modes_before_.c_iflag &&
           now.c_oflag == modes_before_.c_oflag;
}

void PtySession::resize(int rows, int columns) {
    options_.rows = rows;
    options_.columns = columns;
    // The emulator changes size before the kernel is told, as that call brings SIGWINCH to the
    // program and its redraw must land on a screen of the new size.
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

// Closing the master is what makes the kernel hang up the program's terminal. Both descriptors
// become -1, so the destructor does not close them twice and pump() returns false from then on.
void PtySession::hang_up() {
    if (slave_ >= 0) close(slave_);
    slave_ = -1;
    if (master_ >= 0) close(master_);
    master_ = -1;
}

// The bytes are captured by value, so the returned press can outlive the argument and be replayed
// on several sessions.
Press press_bytes(std::string bytes) {
    return [bytes](PtySession& s) { s.send(bytes); };
}
Press press_key(VTermKey key, VTermModifier modifiers) {
    return [=](PtySession& s) { s.key(key, modifiers); };
}
Press press_function(int number, VTermModifier modifiers) {
    return [=](PtySession& s) { s.function_key(number, modifiers); };
}

PlainRun run_without_terminal(const std::vector<std::string>& args, const std::string& directory,
                              const std::string& binary) {
    std::string program = binary;
    if (program.empty()) {
        const char* built = std::getenv("FLOWE_BINARY");
        program = built ? built : "flowe";
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    PlainRun run;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    pid_t child = fork();
    if (child == 0) {
        setsid();  // no controlling terminal: /dev/tty cannot be opened
        int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's write ends must go, or the reads below would never see end of file.
    close(out[1]);
    close(err[1]);
    // Both pipes are read together, so a full one never stalls the child.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open_pipes = 2;
    // The 5 seconds limit each silence, not the whole run: any output starts the count again.
    while (open_pipes > 0 && poll(fds, 2, 5000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char bytes[4096];
            ssize_t n = ::read(fds[i].fd, bytes, sizeof bytes);
            if (n > 0) {
                into[i]->append(bytes, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe stays in the array without
                // waking the loop.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    // A child stopped here is reported as killed by SIGKILL, and waitpid below cannot block on it
    // for long.
    if (open_pipes > 0) kill(child, SIGKILL);  // it hung: the status tells
    int raw = 0;
    waitpid(child, &raw, 0);
    run.status =
        WIFSIGNALED(raw) ? ExitStatus::killed(WTERMSIG(raw)) : ExitStatus::exited(WEXITSTATUS(raw));
    return run;
}
