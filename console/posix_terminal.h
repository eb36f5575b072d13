// The real terminal: raw keys decoded from what the terminal sends, lines typed or read
// from a redirected standard input, and the cell grid drawn with one write per pass.
#pragma once

#include <memory>

#include "console/terminal.h"

// Opens the user's terminal: keys and the screen on standard input and output when they
// are a terminal, else on /dev/tty (answers then come from standard input). Gives nullptr
// when there is no terminal to read keys from. The terminal is restored when the object
// goes, and also on every signal that ends the program.
std::unique_ptr<Terminal> open_posix_terminal();
