// The copy of unsaved work kept when the run ends unasked (a hang-up, SIGTERM): beside the
// sheet when that folder takes it, else in the user's state folder, so it always has
// somewhere to go.
#pragma once

#include <string>
#include <string_view>

#include "sheet/sheet.h"

struct KeptCopy {
    bool kept = false;
    std::string name;         // the file written, when kept
    int error_beside = 0;     // errno of the copy beside the sheet, when that failed
    std::string folder;       // the state folder, when the copy was tried there
    int error_in_folder = 0;  // errno there, when that failed too
};

// Writes the copy: NAME.save beside the sheet (then .save.1, ...), or when that cannot be
// written, fallback_copy_stem(the sheet's full path) + ".save" in `folder`, which is made
// (mode 0700) with the folders above it that are missing.
KeptCopy keep_sheet_copy(const ExpenseSheet& sheet, const std::string& folder);

// $XDG_STATE_HOME/flowe when that is an absolute path, else HOME/.local/state/flowe (HOME
// from the user database when unset); empty when neither is known.
std::string state_copy_folder(const char* xdg_state_home, const char* home);

// A file name made from a full path, for the state folder: the path without its leading
// '/', with '/' written %2F, '%' written %25 and a leading '.' %2E. Beyond 200 bytes it is
// cut from the left and led by 16 hex digits of the path's 64-bit FNV-1a hash and a '-', so
// the name with ".save" and a ".N" suffix stays a valid name (255 bytes) and two long paths
// with the same end still differ.
std::string state_copy_stem(std::string_view full_path);
