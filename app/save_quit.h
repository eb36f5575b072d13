// F2 saves the sheet and goes on; Esc asks whether to save and whether to leave.
#pragma once

#include <functional>
#include <string>

#include "editor/command.h"

// What saving needs besides the editing session, owned by the program.
struct SaveContext {
    // The sheet's stored bytes as last loaded or saved (empty for a new sheet never
    // saved): what a hang-up compares against to decide whether there is work to keep.
    std::string stored_image;
    // Called with a finished file just before a save gives it the sheet's name, so the
    // program's hold on the sheet moves with it; false abandons that save.
    std::function<bool(int fd)> before_rename;
};

CommandOutcome save_command(Console& console, Session& session, SaveContext& context);
CommandOutcome quit_command(Console& console, Session& session, SaveContext& context);
