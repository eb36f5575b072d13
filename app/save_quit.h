// F2 saves the sheet and goes on; Esc asks whether to save and whether to leave.
#pragma once

#include "editor/command.h"

CommandOutcome save_command(Console& console, Session& session);
CommandOutcome quit_command(Console& console, Session& session);
