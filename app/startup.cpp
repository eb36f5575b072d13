// Start-up: the command line, the data file's name, the sheet loaded and locked or found
// missing, and the new-file question.
#include "app/startup.h"

#include "app/exit_status.h"
#include "app/language_option.h"
#include "app/scripts/script_mode.h"
#include "app/version.h"
#include "editor/dialogue.h"
#include "files/file_path.h"
#include "files/process_descriptors.h"
#include "sheet/sheet_file.h"
#include "sheet/sheet_name.h"
#include "text/message_words.h"
#include "text/shown_name.h"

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

// What the start knows before it looks at a sheet: the command line without its run
// options, the user's settings as read (faults and all), the language --language asks for
// and the one the run speaks until a sheet's settings say otherwise.
struct Run {
    Args args;
    ProgramIo& io;
    const SettingsRead& user;
    std::optional<Language> asked;
    Language language;
};

// A message of the start's in the run's language and the locale's character set.
std::string said(const Run& run, Wording id) {
    return message_words(id, run.language, charset_from_locale());
}

// A way the program ends before any sheet is looked at: when it `applies` to the command
// line, `run` writes what it has to say and gives the exit status.
struct EarlyExit {
    bool (*applies)(Args args);
    int (*run)(const Run& run);
};

// As for the editor, nothing runs on a settings file that is not understood: the settings
// of every sheet's folder are read first, once. Each sheet's form speaks the language of
// its own settings, unless the run asks for one.
int run_scripts(const Run& run) {
    const SettingsNeeded needed = script_settings_needed(run.args);
    if (!needed.province.empty()) {
        const std::string fault = province_code_fault(needed.province, run.language);
        if (!fault.empty()) {
            run.io.write_err(fault);
            return EXIT_USAGE;
        }
    }
    std::vector<Settings> in_force;
    if (!settings_for_folders(run.user, needed.folders, needed.province, run.asked,
                              run.io.write_err, in_force)) {
        return EXIT_BAD_SETTINGS;
    }
    std::vector<SheetSettings> sheets;
    for (const Settings& settings : in_force) {
        SheetSettings& sheet = sheets.emplace_back(SheetSettings{
            settings.form, settings.province, province_taxes(settings.province, run.language)});
        sheet.form.language = language_of(settings, run.asked);
    }
    return run_script_command(run.args, run.io.write_err, sheets, run.language,
                              run.io.output_closed);
}

// flowe --province CODE NAME: the editor on NAME, the province's settings over the files'.
bool edits_under_province(Args args) {
    return !args.empty() && args[0] == "--province";
}

// The editor's one sheet, after --province CODE or alone.
const std::string& sheet_argument(Args args) {
    return edits_under_province(args) ? args[2] : args[0];
}

// Tried in turn; the first that applies ends the program.
constexpr EarlyExit EARLY_EXITS[] = {
    // Before the commands for scripts, whose form it shares.
    {[](Args args) { return !args.empty() && args[0] == "--settings"; },
     [](const Run& run) {
         ScriptOutput out = standard_output(run.io.output_closed);
         return settings_command(run.args.subspan(1), out, run.io.write_err, run.user,
                                 run.asked);
     }},
    // The editor's one sheet follows the code; a name that looks like an option is none.
    {[](Args args) {
         return edits_under_province(args) && (args.size() != 3 || args[2].starts_with("-"));
     },
     [](const Run& run) {
         run.io.write_err(script_usage(run.language));
         return EXIT_USAGE;
     }},
    {[](Args args) { return edits_under_province(args) && !province_code_fault(args[1]).empty(); },
     [](const Run& run) {
         run.io.write_err(province_code_fault(run.args[1], run.language));
         return EXIT_USAGE;
     }},
    {[](Args args) { return is_script_command(args) && !edits_under_province(args); }, run_scripts},
    {[](Args args) { return !edits_under_province(args) && args.size() != 1; },
     [](const Run& run) {
         run.io.write_out("\n" + said(run, Wording::Usage) + "\n");
         return EXIT_USAGE;
     }},
    {[](Args args) { return args[0] == "--help" || args[0] == "-h"; },
     [](const Run& run) {
         run.io.write_out(said(run, Wording::Usage) + "\n\n" + said(run, Wording::Help) + "\n");
         return EXIT_DONE;
     }},
    {[](Args args) { return args[0] == "--version"; },
     [](const Run& run) {
         run.io.write_out(VERSION);
         return EXIT_DONE;
     }},
    {[](Args args) { return names_a_folder(sheet_argument(args)); },
     [](const Run& run) {
         run.io.write_out("\a");
         run.io.write_out(folder_name_message(sheet_argument(run.args), run.language));
         return EXIT_NOT_A_SHEET;
     }},
};

// A --language that names no language, or none: said as a command line that is not well
// formed is, and the run ends.
int language_fault(const LanguageOption& option, const Run& run) {
    const Charset locale = charset_from_locale();
    if (option.unknown) {
        const std::string shown = shown_name(*option.unknown, in_message(locale));
        run.io.write_err(message_with(run.language, locale, Wording::UnknownLanguage,
                                      shown.c_str(), LANGUAGE_CODES) +
                         "\n");
    } else {
        run.io.write_err(script_usage(run.language));
    }
    return EXIT_USAGE;
}

// The sheet named `sheet.file_name` loaded into it and held by `lock`, or found missing
// (then ask_new_sheet comes once a terminal is open). A file that is no sheet, that cannot
// be read, or that another Fernlowe holds ends the program, said in the editor's language.
StartupOutcome load(ProgramIo& io, ExpenseSheet& sheet, SheetLock& lock, StartupOutcome start) {
    const Language language = start.language;
    // Only a start that ends here names the sheet.
    const Charset locale = charset_from_locale();
    auto shown = [&sheet, &locale] { return shown_name(sheet.file_name, in_message(locale)); };
    LoadOutcome loaded = load_sheet(sheet);
    switch (loaded.result) {
        case LoadResult::NotASheetFile:
            io.write_out("\a");
            io.write_out(message_words(Wording::NotASheet, language, locale) + "\n");
            return ending(EXIT_NOT_A_SHEET);
        case LoadResult::CannotRead:
            // It exists: a blank sheet in its place would replace it at the next save.
            io.write_out("\n" + cannot_read_message(shown(), loaded.error, language) + "\n");
            return ending(EXIT_CANNOT_OPEN);
        case LoadResult::CannotOpen:
            start.is_new = true;
            return start;
        case LoadResult::Loaded:
            break;
    }
    LockOutcome locked = lock.acquire(sheet.file_name);
    if (locked.result == LockResult::HeldByOther) {
        // The words in the locale's set, beside the name already shown in it.
        const std::string held = held_by_other_line("", holder_shown(locked.holder), language);
        io.write_out(shown() + message_text(held, locale) + "\n");
        return ending(EXIT_SHEET_IN_USE);
    }
    start.loaded_file = loaded.stamp;
    return start;
}
}  // namespace

StartupOutcome start_up(std::span<const std::string> command_line, ProgramIo& io,
                        ExpenseSheet& sheet, SheetLock& lock) {
    const LanguageOption option = take_language_option(command_line);
    if (!io.standard_taken) {
        io.write_err(message_words(Wording::StandardDescriptorUntaken,
                                   option.language.value_or(Language::English),
                                   charset_from_locale()) +
                     "\n");
        return ending(EXIT_FILE_LIMIT);
    }
    // Read once, for the language of every word from here on and for the run's settings;
    // a fault in it stops only what needs the settings, and is said then.
    const SettingsRead user = read_user_settings(option.language);
    const Run run{option.args, io, user, option.language,
                  language_of(user.settings, option.language)};
    if (option.unknown || option.missing) return ending(language_fault(option, run));
    for (const EarlyExit& early : EARLY_EXITS) {
        if (early.applies(run.args)) return ending(early.run(run));
    }
    // Before the sheet is touched: a save and a kept copy must never lack a descriptor.
    if (DescriptorRoom room = make_descriptor_room(EDITOR_DESCRIPTORS); !room.enough) {
        io.write_err(message_with(run.language, charset_from_locale(), Wording::TooFewFiles,
                                  room.needed, room.limit) +
                     "\n");
        return ending(EXIT_FILE_LIMIT);
    }
    const bool under_province = edits_under_province(run.args);
    const std::string province = under_province ? run.args[1] : "";
    const std::string& name = sheet_argument(run.args);
    // The settings come first: nothing runs on a settings file that is not understood.
    // They are the sheet's folder's, the folder of the name as given (a link's own), for
    // the whole run: a new name F4 gives the sheet keeps it in that folder. So is the
    // editor's language, unless --language asks for one: a French trip folder's sheet is
    // edited in French, a Quebec one's naming the TVQ.
    StartupOutcome start;
    std::vector<Settings> in_force;
    const std::string folder[] = {directory_of(name)};
    if (!settings_for_folders(user, folder, province, option.language, io.write_err, in_force)) {
        return ending(EXIT_BAD_SETTINGS);
    }
    start.settings = in_force.front();
    start.language = language_of(start.settings, option.language);
    sheet.file_name = resolve_file_name(name);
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
