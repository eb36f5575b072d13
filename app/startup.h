// Start-up: the command line, the sheet's name, loading it or starting a new one.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "editor/session.h"

// The data file's name from the argument: the final path component upper-cased (a-z only),
// ".FLW" appended when that component holds no '.'.
std::string resolve_file_name(std::string_view argument);
