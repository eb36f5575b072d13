// F2 saves the sheet and goes on editing; Esc asks whether to save and whether to leave.
// A save that fails loses nothing: the user is told, and the sheet stays in memory as it
// was, to be saved again or left on purpose. Before anything is written, a save looks at
// what it would replace: a file another Fernlowe holds is never replaced, and a file
// other than the one this sheet last loaded or saved is replaced only when the user says so.
#include "app/save_quit.h"

#include <unistd.h>

#include <cstring>

#include "app/exit_status.h"
#include "editor/main_screen.h"
#include "sheet/file_holder.h"
#include "sheet/sheet_file.h"

namespace {
constexpr const char* SAVE_QUESTION = "            Save file? (Y/N)          ";
constexpr const char* EXIT_QUESTION = "        Exit Fernlowe? (Y/N)          ";
constexpr const char* SAVING_WORD = "          Saving ";
constexpr int SAVING_NAME_COLUMNS = 12;
constexpr int SAVING_TAIL_ON_F2 = 10;
constexpr int SAVING_TAIL_ON_ESC = 5;
constexpr const char* SAVE_FAILED = "Cannot save file: write error          ";
constexpr const char* HELD_TEXT = " is open in another Fernlowe (process ";
constexpr const char* CHANGED_TEXT = " changed on disk. Replace it? (Y/N)";
constexpr int STATUS_COLUMNS = 40;  // what a message covers of row 8 at least
constexpr const char* CUT_MARK = "...";

// The name as the screen shows it, cut from the left to `room` columns: whole components
// from the right, the final one always, behind "...".
std::string fitted_name(const std::string& file_name, int room) {
    std::string shown = screen_file_name(file_name);
    const std::size_t width = static_cast<std::size_t>(room > 4 ? room : 4);
    if (shown.size() <= width) return shown;
    const std::size_t keep = width - std::strlen(CUT_MARK);
    std::string tail = shown.substr(shown.size() - keep);
    std::size_t slash = tail.find('/');
    std::size_t final_start = shown.rfind('/');
    bool final_fits = final_start == std::string::npos || shown.size() - final_start <= keep;
    if (slash != std::string::npos && final_fits) tail.erase(0, slash);
    return CUT_MARK + tail;
}

// The columns of the user's terminal, which a message on row 8 must not pass.
int row_columns(const Console& console) {
    return console.screen().columns();
}

// A message on row 8, at least as wide as the main screen, with the cursor `after`
// columns behind its last character. Returns the columns it covers.
std::size_t show_on_row_8(Console& console, const std::string& text, int after) {
    std::string line = text;
    if (line.size() < static_cast<std::size_t>(STATUS_COLUMNS)) line.resize(STATUS_COLUMNS, ' ');
    console.set_cursor(8, 1);
    console.write_glyphs(line);
    console.set_cursor(8, static_cast<int>(text.size()) + after);
    return line.size();
}

// The status lines cover only the main screen's columns: what a longer message (a long
// name, a save check) wrote past them is blanked once the save is done with it, so no
// tail of it stays beside the status line.
void blank_row_8_past_status(Console& console, std::size_t covered) {
    constexpr std::size_t STATUS_LINE_COLUMNS = 39;
    if (covered <= STATUS_LINE_COLUMNS) return;
    console.set_cursor(8, STATUS_LINE_COLUMNS + 1);
    console.write(std::string(covered - STATUS_LINE_COLUMNS, ' '));
}

enum class Go { Save, Stop };

// Looks at the file now under the sheet's name (`now` gets it: the only file the save may
// then replace). Held by another Fernlowe: refused, one key. Not the file this sheet last
// loaded or saved: the user decides.
Go check_what_is_replaced(Console& console, const Session& session, const SaveContext& context,
                          FileStamp& now) {
    const std::string& name = session.sheet.file_name;
    now = file_stamp(name);
    // Nothing to replace, or nothing a save would replace: the save itself says so.
    if (!now.exists || (now.device != 0 && !now.regular)) return Go::Save;
    long holder = file_holder(name);
    if (holder != 0 && holder != static_cast<long>(getpid())) {
        // A holder that shows no process id yet is still another Fernlowe.
        std::string process = (holder > 0 ? std::to_string(holder) : "?") + ")";
        int room =
            row_columns(console) - static_cast<int>(std::strlen(HELD_TEXT) + process.size()) - 1;
        std::size_t covered =
            show_on_row_8(console, fitted_name(name, room) + HELD_TEXT + process, 1);
        wait_for_key(console);
        blank_row_8_past_status(console, covered);
        return Go::Stop;
    }
    if (now == context.stored_file) return Go::Save;
    int room = row_columns(console) - static_cast<int>(std::strlen(CHANGED_TEXT)) - 2;
    std::size_t covered = show_on_row_8(console, fitted_name(name, room) + CHANGED_TEXT, 2);
    bool replace = console.ask_yes_no();
    blank_row_8_past_status(console, covered);
    return replace ? Go::Save : Go::Stop;
}

// Writes the sheet with its saving message shown once the new file exists. Returns true
// when the file is whole on disk; otherwise the user has seen why (and pressed a key, or
// said no). Under Esc the cursor waits at the start of each message, under F2 after it.
bool save_with_message(Console& console, Session& session, SaveContext& context, int saving_tail,
                       bool cursor_back_to_start) {
    int room = row_columns(console) - static_cast<int>(std::strlen(SAVING_WORD)) - saving_tail;
    std::string shown_name = fitted_name(session.sheet.file_name, room);
    if (shown_name.size() < SAVING_NAME_COLUMNS) shown_name.resize(SAVING_NAME_COLUMNS, ' ');
    const std::string saving = SAVING_WORD + shown_name + std::string(saving_tail, ' ');
    SaveHooks hooks;
    hooks.on_created = [&] {
        console.set_cursor(8, 1);
        console.write_glyphs(saving);
        if (cursor_back_to_start) console.set_cursor(8, 1);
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
        if (check_what_is_replaced(console, session, context, looked_at) == Go::Stop) return false;
        if (console.input_ended()) return false;
        hooks.expected = looked_at;
        outcome = save_sheet(session.sheet, hooks);
        blank_row_8_past_status(console, saving.size());
    } while (outcome.result == SaveResult::Changed);
    if (outcome.result == SaveResult::Saved) {
        // A later hang-up then knows there is nothing new to keep, and a later save knows
        // the file it may replace.
        context.stored_image = serialize_sheet(session.sheet);
        context.stored_file = outcome.stamp;
        if (context.after_save) context.after_save();
        return true;
    }
    console.set_cursor(8, 1);
    console.write(SAVE_FAILED);
    if (cursor_back_to_start) console.set_cursor(8, 1);
    wait_for_key(console);
    return false;
}

// The question stands on row 8 with the cursor two columns after "(Y/N)".
bool ask(Console& console, const char* question) {
    console.set_cursor(8, 1);
    console.write(question);
    console.set_cursor(8, 30);
    return console.ask_yes_no();
}
}  // namespace

CommandOutcome save_command(Console& console, Session& session, SaveContext& context) {
    save_with_message(console, session, context, SAVING_TAIL_ON_F2, false);
    if (console.input_ended()) return {};
    return {AfterCommand::FirstRecord};
}

CommandOutcome quit_command(Console& console, Session& session, SaveContext& context) {
    bool save = ask(console, SAVE_QUESTION);
    if (console.input_ended()) return {};
    if (save) {
        bool saved = save_with_message(console, session, context, SAVING_TAIL_ON_ESC, true);
        if (console.input_ended()) return {};
        if (!saved) return {AfterCommand::FirstRecord};
    }
    bool leave = ask(console, EXIT_QUESTION);
    if (console.input_ended()) return {};
    if (leave) {
        console.reset_screen();
        return {AfterCommand::End, EXIT_DONE};
    }
    return {AfterCommand::FirstRecord};
}
