// The record editor's table of commands: one entry per key.
#pragma once

#include <vector>

#include "app/editing_run.h"
#include "app/settings.h"
#include "editor/command.h"

// The table, with the save commands reading what `run` last saved, each command bound to
// its own part of `settings` (F1 to its tax rules and starting rate, F4 to its claim form
// layout), and each command's outcome (a new name for the sheet, a save) taken by `run`
// before the editor takes the command's way back.
std::vector<EditorCommand> editor_commands(EditingRun& run, const Settings& settings);
