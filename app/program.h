// The whole program behind main(): start-up, the editor, and how the run ends.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/terminal.h"

struct RunSeams;

struct ProgramIo {
    // Standard output and error, for what is written before a terminal is needed.
    std::function<void(std::string_view)> write_out;
    std::function<void(std::string_view)> write_err;
    // The user's terminal, opened when a key is first needed, or why there is none.
    std::function<OpenedTerminal()> open_terminal;
    // Standard output was closed when the run began (it is on /dev/null now): a command for
    // scripts fails its first write, as a write to the closed descriptor would have.
    bool output_closed = false;
    // False when a standard descriptor was closed and nothing could take its number: the
    // run then opens no file, which would land behind it.
    bool standard_taken = true;
    // Where a build that tests the program reaches into the run (app/run_seams.h); none in
    // flowe.
    const RunSeams* seams = nullptr;
};

// Runs Fernlowe with the command-line arguments (without the program's own name) and
// gives the exit status; EXIT_BREAK when Ctrl+C ended the run, with nothing saved.
int run_program(std::span<const std::string> args, ProgramIo& io);
