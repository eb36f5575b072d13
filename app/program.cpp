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
#include "app/run_seams.h"
#include "app/sheet_lock.h"
#include "app/startup.h"
#include "console/console.h"
#include "editor/session.h"
#include "files/temporaries.h"
#include "text/charset.h"
#include "text/decimal_separator.h"
#include "text/message_words.h"
#include "text/shown_name.h"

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
// a terminal removes them as it looks for kept copies) and any file written to meanwhile
// has been named.
int without_terminal(const std::string& sheet_name, NoTerminal why, Language language,
                     ProgramIo& io) {
    const StaleSweep swept = remove_stale_temporaries(sheet_name);
    const Charset locale = charset_from_locale();
    const std::string shown = shown_name(sheet_name, in_message(locale));
    for (const std::string& kept : swept.kept) {
        io.write_err(message_with(language, locale, Wording::WrittenDuringSave, shown.c_str(),
                                  shown_name(kept, in_message(locale)).c_str()) +
                     "\n");
    }
    io.write_err(message_with(language, locale,
                              why == NoTerminal::Dumb ? Wording::NeedsCursorTerminal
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
    const RunSeams seams = io.seams ? *io.seams : RunSeams{};
    EditingRun run(*session, std::move(lock), start.loaded_file,
                   state_copy_folders(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
                   separator, start.language, seams);
    InputEnd end = InputEnd::None;
    int status = EXIT_DONE;
    {
        OpenedTerminal opened = io.open_terminal();
        if (!opened.terminal) {
            return without_terminal(session->sheet.file_name, opened.why, start.language, io);
        }
        Console console(*opened.terminal, separator, start.language);
        Answer<bool> open = run.open_sheet(console, start.is_new);
        if (open.ended()) return status_for(console.input_end());
        if (!*open) return EXIT_CANNOT_OPEN;
        std::vector<EditorCommand> commands = editor_commands(run, start.settings);
        if (seams.commands) commands = seams.commands(std::move(commands));
        status = run.edit(console, commands);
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
