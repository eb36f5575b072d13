// The whole program behind main(): start-up, the editor, and how the run ends.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/terminal.h"

struct ProgramIo {
    // Standard output and error, for what is written before a terminal is needed.
    std::function<void(std::string_view)> write_out;
    std::function<void(std::string_view)> write_err;
    // The user's terminal, opened when a key is first needed; nullptr when there is none.
    std::function<std::unique_ptr<Terminal>()> open_terminal;
    // True when the terminal there is cannot move its cursor (then no terminal opens).
    std::function<bool()> terminal_cannot_address = nullptr;
};

// Runs Fernlowe with the command-line arguments (without the program's own name) and
// gives the exit status.
int run_program(std::span<const std::string> args, ProgramIo& io);
