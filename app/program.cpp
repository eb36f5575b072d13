// The whole program behind main(): the command line, the sheet loaded or started anew, the
// lock that keeps a second Fernlowe off it, the editor, and how the run ends. When the
// terminal goes away with work unsaved, a copy of the sheet is kept beside the data file.
#include "app/program.h"

#include <cstring>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/exit_status.h"
#include "app/sheet_lock.h"
#include "app/startup.h"
#include "console/console.h"
#include "editor/editor_loop.h"
#include "editor/session.h"
#include "sheet/sheet_file.h"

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
    "\n"
    "Options: --help (this text), --version.\n";
constexpr const char* VERSION = "Fernlowe 1.2\n";

// A name as written in a plain message: a control byte in it (a file name may hold any)
// must not steer the terminal, so it shows as '?'.
std::string shown(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) c = '?';
    }
    return out;
}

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

// The terminal went away or the program was told to end: keep what was not saved.
void keep_unsaved_work(const Session& session, ProgramIo& io) {
    const std::string name = shown(session.sheet.file_name);
    if (serialize_sheet(session.sheet) == session.stored_image) return;
    std::string copy_name;
    SaveOutcome copy = save_sheet_copy(session.sheet, copy_name);
    if (copy.result == SaveResult::Saved) {
        io.write_err("Unsaved changes to " + name + " were kept in " + shown(copy_name) + "\n");
    } else {
        io.write_err("Could not keep the unsaved changes to " + name + ": " +
                     std::strerror(copy.error) + "\n");
    }
}
}  // namespace

int run_program(std::span<const std::string> args, ProgramIo& io) {
    if (args.size() != 1) {
        io.write_out(USAGE);
        return EXIT_USAGE;
    }
    if (args[0] == "--help") {
        io.write_out(HELP);
        return EXIT_DONE;
    }
    if (args[0] == "--version") {
        io.write_out(VERSION);
        return EXIT_DONE;
    }

    // All the run's state, allocated once.
    auto session = std::make_unique<Session>();
    ExpenseSheet& sheet = session->sheet;
    sheet.file_name = resolve_file_name(args[0]);

    SheetLock lock;
    bool is_new = false;
    LoadOutcome loaded = load_sheet(sheet);
    switch (loaded.result) {
        case LoadResult::NotASheetFile:
            io.write_out("\a");
            io.write_out("This is not a Fernlowe file\n");
            return EXIT_NOT_A_SHEET;
        case LoadResult::CannotRead:
            // It exists: a blank sheet in its place would replace it at the next save.
            io.write_out("\nUnable to open " + shown(sheet.file_name) + ": " +
                         std::strerror(loaded.error) + "\n");
            return EXIT_CANNOT_OPEN;
        case LoadResult::CannotOpen:
            is_new = true;
            break;
        case LoadResult::Loaded: {
            LockOutcome locked = lock.acquire(sheet.file_name);
            if (locked.result == LockResult::HeldByOther) {
                io.write_out(shown(sheet.file_name) + " is open in another Fernlowe (process " +
                             std::to_string(locked.holder) + ")\n");
                return EXIT_SHEET_IN_USE;
            }
            break;
        }
    }

    InputEnd end = InputEnd::None;
    int status = EXIT_DONE;
    {
        std::unique_ptr<Terminal> terminal = io.open_terminal();
        if (!terminal) {
            io.write_err("FLOWE: " + shown(sheet.file_name) +
                         " needs a terminal to read keys from, and there is none\n");
            return EXIT_NO_TERMINAL;
        }
        Console console(*terminal);

        if (is_new) {
            console.write("\nUnable to open " + utf8_to_cp437_lossy(sheet.file_name) +
                          "\nIs it a new file? (Y/N)");
            bool yes = console.ask_yes_no();
            if (console.input_ended()) return status_for(console.input_end());
            if (!yes) return EXIT_CANNOT_OPEN;
            // The question stays on the user's normal screen after the run: end its line,
            // so what the shell writes next starts on a line of its own.
            console.write("\n");
            make_blank_sheet(sheet);
        }
        session->stored_image = serialize_sheet(sheet);
        session->before_rename = [&lock, &sheet](int fd) {
            return lock.adopt(fd, sheet.file_name);
        };

        status = run_editor(console, *session, editor_commands());
        end = console.input_end();
    }  // the user's terminal is restored here, before anything more is said

    if (end == InputEnd::None) return status;
    if (end != InputEnd::Break) keep_unsaved_work(*session, io);
    return status_for(end);
}
