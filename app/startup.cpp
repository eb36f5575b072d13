// Start-up: the command line, the data file's name, the sheet loaded and locked or found
// missing, and the new-file question.
#include "app/startup.h"

#include "app/exit_status.h"
#include "app/scripts/script_mode.h"
#include "app/version.h"
#include "editor/dialogue.h"
#include "files/file_path.h"
#include "files/process_descriptors.h"
#include "sheet/sheet_file.h"
#include "sheet/sheet_name.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {
constexpr const char* VERSION = "Fernlowe " FLOWE_VERSION "\n";
// What an editing run holds open at its hungriest, a crash in the middle of a save:
//   3  standard input, output and error, on /dev/null when they were closed;
//   1  the terminal, /dev/tty, when standard input is not one;
//   1  the wake descriptor of the signal handlers;
//   2  the sheet's locks: on the file loaded or last saved, and on the file a save makes,
//      from its hand-over until the next save lets the replaced one go;
//   3  the save: its folder, its temporary, and one more at a time (the file it replaces,
//      looked at for its mark; /proc/self/status for the umask; the next folder on the
//      walk to its folder);
//   2  the crash copy the handler writes: its walk to a state folder holds two folders at
//      once, then the folder and the copy's temporary.
// The copy kept as the run ends asks no more than a save and a crash copy (the terminal is
// given back by then). A link on the way to a folder whose own target holds links costs one
// more per level: such a save fails with its message and loses nothing.
constexpr long EDITOR_DESCRIPTORS = 12;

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

// As for the editor, nothing runs on a settings file that is not understood: the settings
// of every sheet's folder are read first, once.
int run_scripts(Args args, ProgramIo& io) {
    const SettingsNeeded needed = script_settings_needed(args);
    if (!needed.province.empty()) {
        const std::string fault = province_code_fault(needed.province);
        if (!fault.empty()) {
            io.write_err(fault);
            return EXIT_USAGE;
        }
    }
    std::vector<Settings> in_force;
    if (!settings_for_folders(needed.folders, needed.province, io.write_err, in_force)) {
        return EXIT_BAD_SETTINGS;
    }
    std::vector<SheetSettings> sheets;
    for (const Settings& settings : in_force) {
        sheets.push_back({settings.form, settings.province, province_taxes(settings.province)});
    }
    return run_script_command(args, io.write_err, sheets, io.output_closed);
}

// flowe --province CODE NAME: the editor on NAME, the province's settings over the files'.
bool edits_under_province(Args args) {
    return !args.empty() && args[0] == "--province";
}

// Tried in turn; the first that applies ends the program.
constexpr EarlyExit EARLY_EXITS[] = {
    // Before the commands for scripts, whose form it shares.
    {[](Args args) { return !args.empty() && args[0] == "--settings"; },
     [](Args args, ProgramIo& io) {
         ScriptOutput out = standard_output(io.output_closed);
         return settings_command(args.subspan(1), out, io.write_err);
     }},
    // The editor's one sheet follows the code; a name that looks like an option is none.
    {[](Args args) {
         return edits_under_province(args) && (args.size() != 3 || args[2].starts_with("-"));
     },
     [](Args, ProgramIo& io) {
         io.write_err(std::string(script_usage()));
         return EXIT_USAGE;
     }},
    {[](Args args) { return edits_under_province(args) && !province_code_fault(args[1]).empty(); },
     [](Args args, ProgramIo& io) {
         io.write_err(province_code_fault(args[1]));
         return EXIT_USAGE;
     }},
    {[](Args args) { return edits_under_province(args) && names_a_folder(args[2]); },
     [](Args args, ProgramIo& io) {
         io.write_out("\a");
         io.write_out(folder_name_message(args[2]));
         return EXIT_NOT_A_SHEET;
     }},
    {[](Args args) { return is_script_command(args) && !edits_under_province(args); }, run_scripts},
    {[](Args args) { return !edits_under_province(args) && args.size() != 1; },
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
         io.write_out(folder_name_message(args[0]));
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
            io.write_out("\n" + cannot_read_message(shown(), loaded.error) + "\n");
            return ending(EXIT_CANNOT_OPEN);
        case LoadResult::CannotOpen:
            start.is_new = true;
            return start;
        case LoadResult::Loaded:
            break;
    }
    LockOutcome locked = lock.acquire(sheet.file_name);
    if (locked.result == LockResult::HeldByOther) {
        io.write_out(held_by_other_line(shown(), std::to_string(locked.holder)) + "\n");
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
    // Before the sheet is touched: a save and a kept copy must never lack a descriptor.
    if (DescriptorRoom room = make_descriptor_room(EDITOR_DESCRIPTORS); !room.enough) {
        io.write_err(words_with(Wording::TooFewFiles, room.needed, room.limit) + "\n");
        return ending(EXIT_FILE_LIMIT);
    }
    const std::string province = edits_under_province(args) ? args[1] : "";
    const std::string& name = edits_under_province(args) ? args[2] : args[0];
    // The settings come first: nothing runs on a settings file that is not understood.
    // They are the sheet's folder's, the folder of the name as given (a link's own), for
    // the whole run: a new name F4 gives the sheet keeps it in that folder.
    StartupOutcome start;
    std::vector<Settings> in_force;
    const std::string folder[] = {directory_of(name)};
    if (!settings_for_folders(folder, province, io.write_err, in_force)) {
        return ending(EXIT_BAD_SETTINGS);
    }
    start.settings = in_force.front();
    sheet.file_name = resolve_file_name(name);
    return load(io, sheet, lock, start);
}

Answer<bool> ask_new_sheet(Console& console, ExpenseSheet& sheet) {
    show_at_cursor(console,
                   "\n" + unable_to_open(shown_name(sheet.file_name, on_screen(console.charset()))) +
                       "\n" + std::string(words(Wording::NewFileQuestion)));
    Answer<bool> yes = ask_yes_no(console);
    if (!yes.given() || !*yes) return yes;
    // The question stays on the user's normal screen after the run.
    end_line(console);
    make_blank_sheet(sheet);
    return true;
}
