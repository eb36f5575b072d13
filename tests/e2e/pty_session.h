// Runs a program in a pseudo-terminal and watches it through libvterm, a complete terminal
// emulator: keys go in as the bytes that emulator's keyboard produces, the screen comes back
// as rows of UTF-8 text with the cursor, the alternate-screen mode and the bells. Every
// wait is bounded and polls the terminal; nothing sleeps for a fixed time.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/files.h"

struct PtyOptions {
    std::vector<std::string> args;  // without the program's name
    std::string binary;             // empty: the built Fernlowe (FLOWE_BINARY)
    std::string directory;          // working directory; empty: the test's own
    int rows = 25;
    int columns = 80;
    std::string term = "xterm-256color";
    std::string locale = "C.UTF-8";  // LANG and LC_ALL
    // Extra environment, NAME=value, in place of an inherited NAME; ESCDELAY, COLUMNS and
    // LINES are not inherited, and XDG_CONFIG_HOME names a folder that does not exist.
    std::vector<std::string> environment;
    // Standard input read from this file instead of the terminal (keys then come from
    // the controlling terminal).
    std::optional<std::string> stdin_file;
    // Standard descriptors closed before the program starts, as `2>&-` leaves them.
    std::vector<int> closed_descriptors;
    // The limit on open files the program starts with, as `ulimit -n` sets it; it then
    // inherits no descriptor beyond the standard three, so the limit is all it has.
    std::optional<rlimit> open_files;
};

struct ExitStatus {
    bool signaled = false;
    int code = 0;    // the exit status when not signaled
    int signal = 0;  // the signal that ended it
    bool operator==(const ExitStatus&) const = default;
    static ExitStatus exited(int code) { return {false, code, 0}; }
    static ExitStatus killed(int signal) { return {true, 0, signal}; }
};
std::string describe(const ExitStatus& status);  // for failure messages
inline void PrintTo(const ExitStatus& status, std::ostream* out) {
    *out << describe(status);
}

class PtySession {
  public:
    explicit PtySession(PtyOptions options);
    ~PtySession();  // kills the program if it still runs
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Keys as the emulator sends them, in the cursor mode the program left it in.
    void key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void function_key(int number, VTermModifier modifiers = VTERM_MOD_NONE);
    void character(uint32_t code_point, VTermModifier modifiers = VTERM_MOD_NONE);
    void type(std::string_view utf8);   // each character through the emulator's keyboard
    void send(std::string_view bytes);  // raw bytes, for other terminals' forms

    // The screen as the emulator shows it now (call pump or wait_for to take in output).
    std::string row(int row) const;            // UTF-8, trailing blanks dropped; rows from 1
    char32_t cell(int row, int column) const;  // 0 for an empty cell
    std::pair<int, int> cursor() const;        // (row, column) from 1
    bool alternate_screen() const { return alternate_screen_; }
    int bells() const { return bells_; }
    std::string screen_text() const;  // every row, for failure messages
    bool screen_contains(std::string_view utf8) const;
    const std::string& output() const { return output_; }  // every byte the program wrote

    // Takes in output for up to timeout_ms; true when something arrived.
    bool pump(int timeout_ms);
    // Waits until the predicate holds (checked after each piece of output), up to timeout.
    bool wait_for(const std::function<bool()>& ready,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool wait_for_text(std::string_view utf8,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until no output came for quiet_ms (bounded by timeout).
    void settle(int quiet_ms = 50, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for the program to end, taking in its output meanwhile.
    std::optional<ExitStatus> wait_exit(
        std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Waits for the program to end without taking in its output, as a terminal that has
    // stopped reading.
    std::optional<ExitStatus> wait_exit_unread(
        std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The terminal's modes now, as the program's side of the terminal sees them, and as
    // they were before the program started.
    termios modes() const;
    const termios& modes_before() const { return modes_before_; }
    // The input, output and local modes are back as they were before the program started.
    bool modes_restored() const;

    // Gives the terminal a new size, as a window dragged to it: the emulator takes the size
    // and the kernel sends the program SIGWINCH.
    void resize(int rows, int columns);
    int rows() const { return options_.rows; }
    int columns() const { return options_.columns; }

    // Closes our side of the terminal, as a terminal window closed by the user: the
    // program gets a hang-up.
    void hang_up();

  private:
    void send_emulator_output();
    void take_in(const char* bytes, size_t size);
    bool reap(int flags);

    static int on_settermprop(VTermProp prop, VTermValue* value, void* self);
    static int on_bell(void* self);

    PtyOptions options_;
    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;  // kept open, so the modes can still be read after the program ends
    termios modes_before_{};
    std::optional<ExitStatus> status_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool alternate_screen_ = false;
    int bells_ = 0;
    std::string output_;
};

// A key as a step of a table of cases: raw bytes, or what the emulator sends for a key.
using Press = std::function<void(PtySession&)>;
Press press_bytes(std::string bytes);
Press press_key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
Press press_function(int number, VTermModifier modifiers = VTERM_MOD_NONE);

using test_support::TempDir;

// A run with no terminal at all (a new session, standard input from /dev/null), as in CI
// or a cron job: what it wrote on standard output and error, and how it ended.
struct PlainRun {
    ExitStatus status;
    std::string out;
    std::string err;
};
PlainRun run_without_terminal(const std::vector<std::string>& args, const std::string& directory,
                              const std::string& binary = "");

// The files as bytes, by the names the end-to-end tests know them by.
inline std::string read_file_bytes(const std::string& path) {
    return test_support::read_file(path);
}
inline void write_file_bytes(const std::string& path, std::string_view bytes) {
    test_support::write_file(path, bytes);
}
