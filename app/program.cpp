// The whole program behind main(): start-up, the editor, and how the run ends. When the
// terminal goes away with work unsaved, a copy of the sheet is kept beside the data file,
// or in the user's state folder when it cannot go there.
#include "app/program.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/editing_run.h"
#include "app/exit_status.h"
#include "app/kept_copy.h"
#include "app/sheet_lock.h"
#include "app/startup.h"
#include "app/test_hooks.h"
#include "console/console.h"
#include "editor/session.h"
#include "files/temporaries.h"
#include "text/charset.h"
#include "text/decimal_separator.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {
int status_for(InputEnd end) {
    switch (end) {
        case InputEnd::Terminate:
            return EXIT_TERMINATED;
        case InputEnd::Break:
            return EXIT_BREAK;
        default:
            return EXIT_HANGUP;
    }
}

// No terminal to edit on: said, once the temporaries killed saves left are gone (a run with
// a terminal removes them as it looks for kept copies).
int without_terminal(const std::string& sheet_name, NoTerminal why, ProgramIo& io) {
    remove_stale_temporaries(sheet_name);
    const std::string shown = shown_name(sheet_name, in_message(charset_from_locale()));
    io.write_err(words_with(why == NoTerminal::Dumb ? Wording::NeedsCursorTerminal
                                                    : Wording::NeedsKeysTerminal,
                            shown.c_str()) +
                 "\n");
    return EXIT_NO_TERMINAL;
}
}  // namespace

int run_program(std::span<const std::string> args, ProgramIo& io) {
    // All the run's state, allocated once.
    auto session = std::make_unique<Session>();
    SheetLock lock;
    StartupOutcome start = start_up(args, io, session->sheet, lock);
    if (start.ends) return start.status;

    // Amounts typed as 12,50 where the locale writes them so, on the screen and in the copies.
    const char separator = locale_decimal_separator();
    EditingRun run(*session, std::move(lock), start.loaded_file,
                   state_copy_folders(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
                   separator);
    InputEnd end = InputEnd::None;
    int status = EXIT_DONE;
    {
        OpenedTerminal opened = io.open_terminal();
        if (!opened.terminal) return without_terminal(session->sheet.file_name, opened.why, io);
        Console console(*opened.terminal, separator);
        Answer<bool> open = run.open_sheet(console, start.is_new);
        if (open.ended()) return status_for(console.input_end());
        if (!*open) return EXIT_CANNOT_OPEN;
        status = run.edit(console, with_test_hooks(editor_commands(run, start.settings)));
        end = console.input_end();
    }  // the user's terminal is restored here, before anything more is said

    // Ctrl+C drops the work, as the user asked: nothing is kept, even by a crash.
    if (end == InputEnd::None || end == InputEnd::Break) run.drop_crash_copy();
    if (end == InputEnd::None) return status;
    if (end != InputEnd::Break) {
        const std::string said = run.keep_unsaved_work();
        if (!said.empty()) io.write_err(said);
    }
    return status_for(end);
}
