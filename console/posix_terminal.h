// The real terminal: keys decoded from what the terminal sends, lines typed or read
// from a redirected standard input, and the cell grid drawn with one write per pass.
#pragma once

#include <memory>
#include <string_view>

#include "console/terminal.h"

// Opens the user's terminal: keys and the screen on standard input and output when they
// are a terminal, else on /dev/tty (answers then come from standard input). Says why not
// when there is no terminal to read keys from or none that can move the cursor, or when
// one is already open. One wait serves keys, answer lines, resizes and signals: a resize
// (or a continue after a stop) repaints the grid last presented at once, and a window
// smaller than 40x8 shows a notice instead of the screen. SIGTSTP restores the terminal
// before the stop; SIGCONT takes the modes and the screen again. The terminal
// is in raw mode from here on. It is restored when the object goes, and also on every
// signal that ends the program (SIGINT, SIGQUIT, and the crash signals, SIGTRAP and SIGSYS
// among them, restore and die by their signal at once). Ctrl+C is a key here, not a
// signal: read_key gives Break from then on, and once the terminal object is gone the run
// ends with terminal_exit_by_signal(SIGINT), nothing saved. From here to the end of the
// process SIGPIPE and SIGXFSZ are ignored, so such writes fail with their error.
//
// SIGHUP, SIGTERM and the other signals that would end the program (SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSTKFLT) do not end it by themselves:
// from then on read_key gives Hangup (SIGHUP) or Terminate, so the program can unwind and
// keep its work, and output to the terminal waits for it a quarter of a second in all at
// most. Once the terminal object is gone, end with
// terminal_exit_by_signal(terminal_signal_received()) when that is not 0, so the parent
// sees the signal that ended the run.
OpenedTerminal open_posix_terminal();

// Where a terminal's keys, screen and answer lines are: the caller's descriptors (a test
// passes a pseudo-terminal pair). lines_fd is -1 when answers are typed on the keyboard.
struct PosixTerminalFds {
    int key_fd = -1;
    int screen_fd = -1;
    int lines_fd = -1;
    bool owns_key_fd = false;  // closed with the terminal
};
// The same on the descriptors given; ModesNotSet when their modes cannot be set.
OpenedTerminal open_posix_terminal(const PosixTerminalFds& fds);

// The first of those signals that arrived while a terminal was open; 0 otherwise, a
// terminal that hung up without a signal included.
int terminal_signal_received();

// Writes to standard output or error: as a plain write, except that once the run is
// ending by a signal it never waits for a stalled reader past the output deadline.
void terminal_write_stream(int fd, std::string_view text);

// Restores the terminal if it is still changed, then ends the process by the signal with
// its default action, so the exit status tells the truth.
[[noreturn]] void terminal_exit_by_signal(int signal_number);
