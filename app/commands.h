// The record editor's table of commands: one entry per key.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/save_quit.h"
#include "app/settings.h"
#include "editor/command.h"

// What the program does when a command gives the sheet a new name: the one place where the
// name changes, with everything that goes by it.
using TakeNewName = std::function<void(Session& session, const std::string& name)>;

// The table, with the save commands bound to the program's `save` context, each command
// bound to its own part of `settings` (F1 to its tax rules and starting rate, F4 to its
// claim form layout), and each command's new name for the sheet handed to `take_new_name`
// before the editor takes the command's way back.
std::vector<EditorCommand> editor_commands(SaveContext& save, const Settings& settings,
                                           TakeNewName take_new_name);
