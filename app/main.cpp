// The program's entry: hands the arguments and the process's standard streams to the program.
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/program.h"
#include "console/posix_terminal.h"
#include "files/process_descriptors.h"
#ifdef FLOWE_TEST_HOOKS
#include "app/test_hooks.h"
#endif

namespace {
// Once the run is ending by a signal, a stalled terminal holds these writes up only briefly.
void write_all(int fd, std::string_view text) {
    terminal_write_stream(fd, text);
}
}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: a standard descriptor the caller closed (`2>&-`) would
    // otherwise be the next file opened, the sheet, and messages meant for it would land
    // in the sheet.
    const ClosedStandardDescriptors closed = take_closed_standard_descriptors();
    // The terminal's character set comes from the locale; numbers stay in the C locale, so
    // they are always read and written with a decimal point.
    std::setlocale(LC_CTYPE, "");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ProgramIo io{
        [](std::string_view text) { write_all(STDOUT_FILENO, text); },
        [](std::string_view text) { write_all(STDERR_FILENO, text); },
        [] { return open_posix_terminal(); },
        closed.closed[STDOUT_FILENO],
        closed.taken,
    };
#ifdef FLOWE_TEST_HOOKS
    io.seams = &TEST_SEAMS;  // flowe-hooked: the ways tests make the run fail or wait
#endif
    int status = run_program(args, io);
    // A hang-up or SIGTERM has been dealt with (the work kept, the terminal restored): end
    // by that signal, so the parent sees what ended the run.
    if (int signal_number = terminal_signal_received()) terminal_exit_by_signal(signal_number);
    // Ctrl+C has ended the run as the break it is, nothing saved: the parent sees SIGINT.
    if (status == EXIT_BREAK) terminal_exit_by_signal(SIGINT);
    return status;
}
