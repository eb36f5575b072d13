// Start-up: the command line, the data file's name, the sheet loaded and locked or found
// missing, and the new-file question.
#include "app/startup.h"

#include "app/exit_status.h"
#include "app/scripts/script_mode.h"
#include "app/version.h"
#include "editor/dialogue.h"
#include "sheet/sheet_file.h"
#include "sheet/sheet_name.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {
constexpr const char* VERSION = "Fernlowe " FLOWE_VERSION "\n";

StartupOutcome ending(int status) {
    StartupOutcome outcome;
    outcome.ends = true;
    outcome.status = status;
    return outcome;
}

using Args = std::span<const std::string>;

// A way the program ends before any sheet is looked at: when it `applies` to the command
// line, `run` writes what it has to say and gives the exit status.
struct EarlyExit {
    bool (*applies)(Args args);
    int (*run)(Args args, ProgramIo& io);
};

// As for the editor, nothing runs on a settings file that is not understood.
int run_scripts(Args args, ProgramIo& io) {
    Settings settings;
    if (script_command_needs_settings(args) && !settings_for_run(io.write_err, settings)) {
        return EXIT_BAD_SETTINGS;
    }
    return run_script_command(args, io.write_err, settings.form);
}

// Tried in turn; the first that applies ends the program.
constexpr EarlyExit EARLY_EXITS[] = {
    // Before the commands for scripts, whose form it shares.
    {[](Args args) { return !args.empty() && args[0] == "--settings"; },
     [](Args args, ProgramIo& io) {
         return settings_command(args.subspan(1), io.write_out, io.write_err);
     }},
    {is_script_command, run_scripts},
    {[](Args args) { return args.size() != 1; },
     [](Args, ProgramIo& io) {
         io.write_out("\n" + std::string(words(Wording::Usage)) + "\n");
         return EXIT_USAGE;
     }},
    {[](Args args) { return args[0] == "--help" || args[0] == "-h"; },
     [](Args, ProgramIo& io) {
         io.write_out(std::string(words(Wording::Usage)) + "\n\n" +
                      std::string(words(Wording::Help)) + "\n");
         return EXIT_DONE;
     }},
    {[](Args args) { return args[0] == "--version"; },
     [](Args, ProgramIo& io) {
         io.write_out(VERSION);
         return EXIT_DONE;
     }},
    {[](Args args) { return names_a_folder(args[0]); },
     [](Args args, ProgramIo& io) {
         io.write_out("\a");
         io.write_out(folder_name_message(args[0], Language::English));
         return EXIT_NOT_A_SHEET;
     }},
};

// The sheet named `sheet.file_name` loaded into it and held by `lock`, or found missing
// (then ask_new_sheet comes once a terminal is open). A file that is no sheet, that cannot
// be read, or that another Fernlowe holds ends the program.
StartupOutcome load(ProgramIo& io, ExpenseSheet& sheet, SheetLock& lock, StartupOutcome start) {
    // Only a start that ends here names the sheet.
    auto shown = [&sheet] {
        return shown_name(sheet.file_name, in_message(charset_from_locale()));
    };
    LoadOutcome loaded = load_sheet(sheet);
    switch (loaded.result) {
        case LoadResult::NotASheetFile:
            io.write_out("\a");
            io.write_out(std::string(words(Wording::NotASheet)) + "\n");
            return ending(EXIT_NOT_A_SHEET);
        case LoadResult::CannotRead:
            // It exists: a blank sheet in its place would replace it at the next save.
            io.write_out("\n" + cannot_read_message(shown(), loaded.error, Language::English) + "\n");
            return ending(EXIT_CANNOT_OPEN);
        case LoadResult::CannotOpen:
            start.is_new = true;
            return start;
        case LoadResult::Loaded:
            break;
    }
    LockOutcome locked = lock.acquire(sheet.file_name);
    if (locked.result == LockResult::HeldByOther) {
        io.write_out(held_by_other_line(shown(), std::to_string(locked.holder), Language::English) + "\n");
        return ending(EXIT_SHEET_IN_USE);
    }
    start.loaded_file = loaded.stamp;
    return start;
}
}  // namespace

StartupOutcome start_up(std::span<const std::string> args, ProgramIo& io, ExpenseSheet& sheet,
                        SheetLock& lock) {
    for (const EarlyExit& early : EARLY_EXITS) {
        if (early.applies(args)) return ending(early.run(args, io));
    }
    // The settings come first: nothing runs on a settings file that is not understood.
    StartupOutcome start;
    if (!settings_for_run(io.write_err, start.settings)) return ending(EXIT_BAD_SETTINGS);
    sheet.file_name = resolve_file_name(args[0]);
    return load(io, sheet, lock, start);
}

Answer<bool> ask_new_sheet(Console& console, ExpenseSheet& sheet) {
    const Language language = console.language();
    show_at_cursor(console, "\n" +
                                unable_to_open(shown_name(sheet.file_name,
                                                          on_screen(console.charset())),
                                               language) +
                                "\n" + std::string(words(Wording::NewFileQuestion, language)));
    Answer<bool> yes = ask_yes_no(console);
    if (!yes.given() || !*yes) return yes;
    // The question stays on the user's normal screen after the run.
    end_line(console);
    make_blank_sheet(sheet);
    return true;
}
