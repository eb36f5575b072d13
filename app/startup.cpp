// Start-up: the command line, the data file's name, the sheet loaded and locked or found
// missing, and the new-file question.
#include "app/startup.h"

#include <cstring>

#include "app/exit_status.h"
#include "app/scripts/script_mode.h"
#include "app/version.h"
#include "editor/dialogue.h"
#include "sheet/sheet_file.h"
#include "sheet/sheet_name.h"
#include "text/shown_name.h"

namespace {
constexpr const char* USAGE = "\nUsage: FLOWE <filename>\n";
constexpr const char* HELP =
    "Usage: FLOWE <filename>\n"
    "\n"
    "Fernlowe keeps the travel expenses of one trip: twenty expense records and the\n"
    "odometer reading at the start, in one data file (FILENAME.FLW when the name has no\n"
    "extension). It shows one record at a time; the keys are listed on its screen:\n"
    "  PgUp PgDn Up Down Home End   browse the records\n"
    "  Tab Shift+Tab Enter          move between the fields; type to fill them\n"
    "  Alt+Backspace F6             undo the last change, redo it\n"
    "  F1 sales tax   F2 save   F3 mileage   F4 claim form or CSV file   F5 about\n"
    "  Esc                          save and quit\n"
    "Where the locale writes 12,50 (fr_CA), a comma typed in a number is its decimal\n"
    "point: in an amount, at a prompt and in --personal.\n"
    "\n"
    "For scripts, when the first argument begins with -- (a sheet so named is opened as\n"
    "./--NAME); each writes to standard output only:\n"
    "  --csv NAME           the comma-delimited file, as F4 B writes it\n"
    "  --form NAME [--name TEXT] [--company TEXT] [--date TEXT] [--purpose TEXT]\n"
    "       [--personal AMOUNT]   the claim form with those answers, as F4 A writes it\n"
    "  --list NAME...       each sheet's records and totals as a table, then a grand total\n"
    "  --json NAME...       every sheet and its twenty records as one JSON array\n"
    "Exit status 2: a sheet cannot be opened, 3: a file is not a sheet, 6: standard output\n"
    "could not be written.\n"
    "\n"
    "F1's tax rules (the GST rate, what the PST is charged on, cents rounded or not) and its\n"
    "starting rate come from $XDG_CONFIG_HOME/flowe/flowe.conf (~/.config/flowe/flowe.conf);\n"
    "with no such file they are the first version's: GST 7 percent, the PST on the price\n"
    "with GST. A file that holds a fault stops the start with status 7.\n"
    "  --settings           the settings in force, written as a settings file\n"
    "\n"
    "Options: -h or --help (this text), --version. A sheet named -h is opened as ./-h.\n";
constexpr const char* VERSION = "Fernlowe " FLOWE_VERSION "\n";

StartupOutcome ending(int status) {
    StartupOutcome outcome;
    outcome.ends = true;
    outcome.status = status;
    return outcome;
}
}  // namespace

StartupOutcome start_up(std::span<const std::string> args, ProgramIo& io, ExpenseSheet& sheet,
                        SheetLock& lock) {
    if (args.size() == 1 && args[0] == "--settings") {
        return ending(settings_command(io.write_out, io.write_err));
    }
    if (is_script_command(args)) return ending(run_script_command(args, io.write_err));
    if (args.size() != 1) {
        io.write_out(USAGE);
        return ending(EXIT_USAGE);
    }
    if (args[0] == "--help" || args[0] == "-h") {
        io.write_out(HELP);
        return ending(EXIT_DONE);
    }
    if (args[0] == "--version") {
        io.write_out(VERSION);
        return ending(EXIT_DONE);
    }

    if (names_a_folder(args[0])) {
        io.write_out("\a");
        io.write_out(folder_name_message(args[0]));
        return ending(EXIT_NOT_A_SHEET);
    }

    // The settings come first: nothing runs on a settings file that is not understood.
    Settings settings;
    if (!settings_for_run(io.write_err, settings)) return ending(EXIT_BAD_SETTINGS);

    sheet.file_name = resolve_file_name(args[0]);
    StartupOutcome start;
    start.settings = settings;

    LoadOutcome loaded = load_sheet(sheet);
    switch (loaded.result) {
        case LoadResult::NotASheetFile:
            io.write_out("\a");
            io.write_out("This is not a Fernlowe file\n");
            return ending(EXIT_NOT_A_SHEET);
        case LoadResult::CannotRead:
            // It exists: a blank sheet in its place would replace it at the next save.
            io.write_out("\nUnable to open " +
                         shown_name(sheet.file_name, in_message(charset_from_locale())) + ": " +
                         std::strerror(loaded.error) + "\n");
            return ending(EXIT_CANNOT_OPEN);
        case LoadResult::CannotOpen:
            start.is_new = true;
            break;
        case LoadResult::Loaded: {
            LockOutcome locked = lock.acquire(sheet.file_name);
            if (locked.result == LockResult::HeldByOther) {
                io.write_out(shown_name(sheet.file_name, in_message(charset_from_locale())) +
                             " is open in another Fernlowe (process " +
                             std::to_string(locked.holder) + ")\n");
                return ending(EXIT_SHEET_IN_USE);
            }
            start.loaded_file = loaded.stamp;
            break;
        }
    }
    // Saves killed earlier leave their temporaries: the ones no save holds now go.
    remove_stale_temporaries(sheet.file_name);
    return start;
}

NewSheetAnswer ask_new_sheet(Console& console, ExpenseSheet& sheet) {
    console.write("\nUnable to open " + shown_name(sheet.file_name, on_screen(console.charset())) +
                  "\nIs it a new file? (Y/N)");
    std::optional<bool> yes = ask_yes_no(console);
    if (!yes) return NewSheetAnswer::InputEnded;
    if (!*yes) return NewSheetAnswer::No;
    // The question stays on the user's normal screen after the run: end its line,
    // so what the shell writes next starts on a line of its own.
    console.write("\n");
    make_blank_sheet(sheet);
    return NewSheetAnswer::Yes;
}
