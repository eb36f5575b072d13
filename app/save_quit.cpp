// F2 saves the sheet and goes on editing; Esc asks whether to save and whether to leave.
// A save that fails loses nothing: the user is told, and the sheet stays in memory as it
// was, to be saved again or left on purpose. Before anything is written, a save looks at
// what it would replace: a file another Fernlowe holds is never replaced, and a file
// other than the one this sheet last loaded or saved is replaced only when the user says so.
#include "app/save_quit.h"

#include <unistd.h>

#include <cstring>

#include "app/exit_status.h"
#include "editor/dialogue.h"
#include "editor/main_screen.h"
#include "sheet/file_holder.h"
#include "sheet/sheet_file.h"
#include "text/shown_name.h"

namespace {
constexpr const char* SAVING_WORD = "          Saving ";
constexpr int SAVING_NAME_COLUMNS = 12;
constexpr int SAVING_TAIL_ON_F2 = 10;
constexpr int SAVING_TAIL_ON_ESC = 5;
constexpr const char* SAVE_FAILED = "Cannot save file: write error          ";
constexpr const char* HELD_TEXT = " is open in another Fernlowe (process ";
constexpr std::string_view CHANGED_TEXT = " changed on disk. Replace it? (Y/N)";
// Every message and question of saving stands on the lower status row; only a name too
// long to share it with the changed-on-disk question goes on the upper one.
constexpr int MESSAGE_ROW = STATUS_AREA.lower_row;
constexpr int NAME_ROW = STATUS_AREA.upper_row;

// The name as the screen shows it, cut from the left to `room` columns.
std::string fitted_name(const Console& console, const std::string& file_name, int room) {
    return shown_name(file_name, on_screen(console.charset(), NameFit::KeepEnd,
                                           static_cast<std::size_t>(room > 0 ? room : 0)));
}

// The columns of the user's terminal, which a message on row 8 must not pass.
int row_columns(const Console& console) {
    return console.screen().columns();
}

// The status lines cover only the main screen's columns: what a longer message (a long
// name, a save check) wrote past them is blanked once the save is done with it, so no
// tail of it stays beside the status line.
void blank_past_status(Console& console, std::size_t covered) {
    blank_past_status_line(console, MESSAGE_ROW, covered);
}

// "NAME changed on disk. Replace it? (Y/N)" on the lower row when the whole of it fits
// there; else the name alone on the upper row (its folders cut from the left first) and
// the question, without its leading blank, below it. The status lines come back after.
// Yes: the save goes on.
Answer<bool> ask_replace_changed(Console& console, const std::string& name) {
    const int columns = row_columns(console);
    const int room = columns - static_cast<int>(CHANGED_TEXT.size()) - 2;
    const std::string whole = shown_name(name, on_screen(console.charset()));
    Answer<bool> replace = ENDED;
    if (static_cast<int>(whole.size()) <= room) {
        std::size_t covered =
            show_message(console, MESSAGE_ROW, whole + std::string(CHANGED_TEXT), 2);
        replace = ask_yes_no(console);
        blank_past_status(console, covered);
    } else {
        // The last column stays free, so writing the name never wraps the cursor.
        std::size_t name_covered =
            show_message(console, NAME_ROW, fitted_name(console, name, columns - 1), 0);
        std::size_t covered = show_message(console, MESSAGE_ROW, CHANGED_TEXT.substr(1), 2);
        replace = ask_yes_no(console);
        blank_past_status_line(console, NAME_ROW, name_covered);
        blank_past_status(console, covered);
        show_status_lines(console);
    }
    return replace;
}

// "NAME is open in another Fernlowe (process N)" on the lower row, the name cut from the
// left to fit; in a window too narrow to leave the name a few columns there, the name and
// "is open in another Fernlowe" on the upper row and "(process N)" below it, the status
// lines back after the key. No save once a key came.
Answer<bool> show_held(Console& console, const std::string& name, const std::string& process) {
    constexpr int LEAST_NAME_COLUMNS = 12;
    const std::string held_by = std::string(HELD_TEXT) + process + ")";
    const int columns = row_columns(console);
    const int room = columns - static_cast<int>(held_by.size()) - 1;
    Answer<> pressed = ENDED;
    if (room >= LEAST_NAME_COLUMNS) {
        std::size_t covered =
            show_message(console, MESSAGE_ROW, fitted_name(console, name, room) + held_by, 1);
        pressed = wait_for_key(console);
        blank_past_status(console, covered);
    } else {
        const std::string open_in = " is open in another Fernlowe";
        const int name_room = columns - 1 - static_cast<int>(open_in.size());
        std::size_t name_covered =
            show_message(console, NAME_ROW, fitted_name(console, name, name_room) + open_in, 0);
        std::size_t covered = show_message(console, MESSAGE_ROW, "(process " + process + ")", 1);
        pressed = wait_for_key(console);
        blank_past_status_line(console, NAME_ROW, name_covered);
        blank_past_status(console, covered);
        show_status_lines(console);
    }
    if (pressed.ended()) return ENDED;
    return false;
}

// Looks at the file now under the sheet's name (`now` gets it: the only file the save may
// then replace). Held by another Fernlowe: refused, one key. Not the file this sheet last
// loaded or saved: the user decides. True: the save goes on.
Answer<bool> check_what_is_replaced(Console& console, const Session& session,
                                    const SaveContext& context, FileStamp& now) {
    const std::string& name = session.sheet.file_name;
    now = file_stamp(name);
    // Nothing to replace, or nothing a save would replace: the save itself says so.
    if (!now.exists || (now.device != 0 && !now.regular)) return true;
    long holder = file_holder(name);
    if (holder != 0 && holder != static_cast<long>(getpid())) {
        // A holder that shows no process id yet is still another Fernlowe.
        return show_held(console, name, holder > 0 ? std::to_string(holder) : "?");
    }
    if (now == context.stored_file) return true;
    return ask_replace_changed(console, name);
}

// Writes the sheet with its saving message shown once the new file exists. True: the file
// is whole on disk; false: the user has seen why (and pressed a key, or said no). Under
// Esc the cursor waits at the start of each message, under F2 after it.
Answer<bool> save_with_message(Console& console, Session& session, SaveContext& context,
                               int saving_tail, bool cursor_back_to_start) {
    int room = row_columns(console) - static_cast<int>(std::strlen(SAVING_WORD)) - saving_tail;
    std::string name = fitted_name(console, session.sheet.file_name, room);
    if (name.size() < SAVING_NAME_COLUMNS) name.resize(SAVING_NAME_COLUMNS, ' ');
    const std::string saving = SAVING_WORD + name + std::string(saving_tail, ' ');
    SaveHooks hooks;
    hooks.on_created = [&] {
        show_line(console, MESSAGE_ROW, saving);
        if (cursor_back_to_start) console.set_cursor(MESSAGE_ROW, 1);
        console.present();  // on the terminal while the file is written
    };
    hooks.before_rename = [&context](int fd) {
        return !context.before_rename || context.before_rename(fd);
    };
    SaveOutcome outcome;
    // What took the name between the look and the rename is found at the rename, and is
    // looked at (and asked about) in its turn.
    do {
        FileStamp looked_at;
        Answer<bool> go_on = check_what_is_replaced(console, session, context, looked_at);
        if (!go_on.given() || !*go_on) return go_on;
        hooks.expected = looked_at;
        outcome = save_sheet(session.sheet, hooks);
        blank_past_status(console, saving.size());
    } while (outcome.result == SaveResult::Changed);
    if (outcome.result == SaveResult::Saved) {
        // A later hang-up then knows there is nothing new to keep, and a later save knows
        // the file it may replace.
        context.stored_image = serialize_sheet(session.sheet);
        context.stored_file = outcome.stamp;
        if (context.after_save) context.after_save();
        return true;
    }
    show_line(console, MESSAGE_ROW, SAVE_FAILED);
    if (cursor_back_to_start) console.set_cursor(MESSAGE_ROW, 1);
    if (wait_for_key(console).ended()) return ENDED;
    return false;
}
}  // namespace

Answer<CommandOutcome> save_command(Console& console, Session& session, SaveContext& context) {
    if (save_with_message(console, session, context, SAVING_TAIL_ON_F2, false).ended()) {
        return ENDED;
    }
    return CommandOutcome{AfterCommand::FirstRecord};
}

Answer<CommandOutcome> quit_command(Console& console, Session& session, SaveContext& context) {
    Answer<bool> save = ask_yes_no(console, SAVE_QUESTION);
    if (save.ended()) return ENDED;
    if (*save) {
        Answer<bool> saved = save_with_message(console, session, context, SAVING_TAIL_ON_ESC, true);
        if (saved.ended()) return ENDED;
        if (!*saved) return CommandOutcome{AfterCommand::FirstRecord};
    }
    Answer<bool> leave = ask_yes_no(console, EXIT_QUESTION);
    if (leave.ended()) return ENDED;
    if (*leave) {
        console.reset_screen();
        return CommandOutcome{AfterCommand::End, EXIT_DONE};
    }
    return CommandOutcome{AfterCommand::FirstRecord};
}
