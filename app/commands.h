// The record editor's table of commands: one entry per key.
#pragma once

#include <vector>

#include "app/save_quit.h"
#include "editor/command.h"

// The table, with the save commands bound to the program's `save` context.
std::vector<EditorCommand> editor_commands(SaveContext& save);
