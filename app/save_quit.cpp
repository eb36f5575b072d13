// F2 saves the sheet and goes on editing; Esc asks whether to save and whether to leave.
// A save that fails loses nothing: the user is told, and the sheet stays in memory as it
// was, to be saved again or left on purpose.
#include "app/save_quit.h"

#include "app/exit_status.h"
#include "editor/main_screen.h"
#include "sheet/sheet_file.h"

namespace {
constexpr const char* SAVE_QUESTION = "            Save file? (Y/N)          ";
constexpr const char* EXIT_QUESTION = "        Exit Fernlowe? (Y/N)          ";
constexpr const char* SAVING_ON_F2 = "          Saving %-12s          ";
constexpr const char* SAVING_ON_ESC = "          Saving %-12s     ";
constexpr const char* SAVE_FAILED = "Cannot save file: write error          ";

// Writes the sheet with its saving message shown once the new file exists. Returns true
// when the file is whole on disk; otherwise the user has seen why and pressed a key. Under
// Esc the cursor waits at the start of each message, under F2 after it.
bool save_with_message(Console& console, Session& session, SaveContext& context,
                       const char* saving_format, bool cursor_back_to_start) {
    std::string shown_name = screen_file_name(session.sheet.file_name);
    SaveHooks hooks;
    hooks.on_created = [&] {
        console.set_cursor(8, 1);
        console.print(saving_format, shown_name.c_str());
        if (cursor_back_to_start) console.set_cursor(8, 1);
    };
    hooks.before_rename = [&context](int fd) {
        return !context.before_rename || context.before_rename(fd);
    };
    if (save_sheet(session.sheet, hooks).result == SaveResult::Saved) {
        // A later hang-up then knows there is nothing new to keep.
        context.stored_image = serialize_sheet(session.sheet);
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
    save_with_message(console, session, context, SAVING_ON_F2, false);
    if (console.input_ended()) return {};
    return {AfterCommand::FirstRecord};
}

CommandOutcome quit_command(Console& console, Session& session, SaveContext& context) {
    bool save = ask(console, SAVE_QUESTION);
    if (console.input_ended()) return {};
    if (save) {
        bool saved = save_with_message(console, session, context, SAVING_ON_ESC, true);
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
