// What a command of the record editor looks like: one entry of the loop's table of keys.
#pragma once

#include "console/console.h"
#include "editor/session.h"

struct CommandOutcome {
    bool ends = false;  // the program ends with `status`
    int status = 0;
};

using CommandAction = CommandOutcome (*)(Console& console, Session& session);

struct EditorCommand {
    KeyCode key;
    CommandAction action;
};
