// The record editor's table of commands: one entry per key.
#pragma once

#include <span>

#include "editor/command.h"

std::span<const EditorCommand> editor_commands();
