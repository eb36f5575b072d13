// Start-up: the command line, the sheet's name, loading it or starting a new one.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "editor/session.h"

// The data file's name from the argument: the final path component upper-cased (a-z only),
// ".FLW" appended when that component holds no '.'.
std::string resolve_file_name(std::string_view argument);
// Whether the argument ends in '/': it names a folder, and no sheet's name can be made
// from it (the default extension alone would give a hidden file).
bool names_a_folder(std::string_view argument);
