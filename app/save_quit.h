// F2 saves the sheet and goes on; Esc asks whether to save and whether to leave.
#pragma once

#include "editor/command.h"
#include "files/file_stamp.h"
#include "files/replace_file.h"

// What a save reads besides the editing session, handed in by the run for each save. The
// save changes none of it: what it wrote comes back in its CommandOutcome.
struct SaveContext {
    // The file the sheet was last loaded from or saved to (none for a new sheet never
    // saved): a save asks before it replaces any other file under the sheet's name.
    FileStamp stored_file;
    // Told just before the finished file takes the sheet's name, so the run's hold on the
    // sheet moves with it; its false abandons that save. None: nothing moves.
    RenameWatch* rename_watch = nullptr;
};

// Both answer `saved` in their outcome once the sheet is whole on disk; Esc's too when the
// input ends at the exit question after the save (ended_after).
Answer<CommandOutcome> save_command(Console& console, Session& session, const SaveContext& context);
Answer<CommandOutcome> quit_command(Console& console, Session& session, const SaveContext& context);
