// The record editor: one pass per key, browsing, fields, and the commands of its table.
#pragma once

#include <span>

#include "console/console.h"
#include "editor/command.h"
#include "editor/session.h"

// Resets the screen, draws the main screen, sets the initial state and runs passes until a
// command ends the program (its status is returned) or the input ends (the console then
// says why; the return value is 0).
int run_editor(Console& console, Session& session, std::span<const EditorCommand> commands);
