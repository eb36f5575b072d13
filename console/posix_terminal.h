// The real terminal: raw keys decoded from what the terminal sends, lines typed or read
// from a redirected standard input, and the cell grid drawn with one write per pass.
#pragma once

#include <memory>

#include "console/terminal.h"

// Opens the user's terminal: keys and the screen on standard input and output when they
// are a terminal, else on /dev/tty (answers then come from standard input). Gives nullptr
// when there is no terminal to read keys from, or when one is already open. The terminal
// is in raw mode from here on. It is restored when the object goes, and also on every
// signal that ends the program (Ctrl+C and SIGINT, SIGQUIT, and the crash signals restore
// and die by their signal at once).
//
// SIGHUP and SIGTERM do not end the program by themselves: from then on read_code gives
// Hangup or Terminate, so the program can unwind and keep its work. Once the terminal
// object is gone, end with terminal_exit_by_signal(terminal_signal_received()) when that
// is not 0, so the parent sees the signal that ended the run.
std::unique_ptr<Terminal> open_posix_terminal();

// SIGHUP or SIGTERM when one of them arrived while a terminal was open (the first one
// wins); 0 otherwise, a terminal that hung up without a signal included.
int terminal_signal_received();

// Restores the terminal if it is still changed, then ends the process by the signal with
// its default action, so the exit status tells the truth.
[[noreturn]] void terminal_exit_by_signal(int signal_number);
