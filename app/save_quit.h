// F2 saves the sheet and goes on; Esc asks whether to save and whether to leave.
#pragma once

#include <functional>
#include <string>

#include "editor/command.h"
#include "files/file_stamp.h"

// What saving needs besides the editing session, owned by the program.
struct SaveContext {
    // The sheet's stored bytes as last loaded or saved (empty for a new sheet never
    // saved): what a hang-up compares against to decide whether there is work to keep.
    std::string stored_image;
    // The file the sheet was last loaded from or saved to (none for a new sheet never
    // saved): a save asks before it replaces any other file under the sheet's name.
    FileStamp stored_file;
    // Called with a finished file just before a save gives it the sheet's name, so the
    // program's hold on the sheet moves with it; false abandons that save.
    std::function<bool(int fd)> before_rename;
    // Called once a save has put the sheet under its name.
    std::function<void()> after_save;
};

Answer<CommandOutcome> save_command(Console& console, Session& session, SaveContext& context);
Answer<CommandOutcome> quit_command(Console& console, Session& session, SaveContext& context);
