// The record editor's table of commands: one entry per key.
#pragma once

#include <vector>

#include "app/save_quit.h"
#include "calc/formulas/tax_split.h"
#include "editor/command.h"

// The table, with the save commands bound to the program's `save` context and F1 to the
// run's tax rules.
std::vector<EditorCommand> editor_commands(SaveContext& save, const TaxRules& taxes = {});
