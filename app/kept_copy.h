// The copy of unsaved work kept when the run ends unasked (a hang-up, SIGTERM): beside the
// sheet when that folder takes it, else in the user's state folder, so it always has
// somewhere to go.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/run_seams.h"
#include "editor/field_entry.h"
#include "sheet/sheet.h"
#include "text/wording.h"

struct FolderRefused {
    std::string folder;
    std::string why;
};

struct KeptCopy {
    bool kept = false;
    std::string name;                    // the file written, when kept
    int error_beside = 0;                // errno of the copy beside the sheet, when that failed
    std::vector<FolderRefused> refused;  // each state folder tried in vain, and why
};

// Writes the copy, with the sheet's permission bits at most (0600 for a sheet not yet on
// disk): NAME.save beside the sheet (then .save.1, ...), or when that cannot be written,
// state_copy_stem(the sheet's full path) + ".save" in the first of `folders` that the
// folder rule lets it into (open_private_folder, missing folders made with mode 0700), made
// in the very folder that was judged. Why a folder was refused is said in `language`, in
// the locale's character set. `seams` may hold the copy at the points it comes to.
KeptCopy keep_sheet_copy(const ExpenseSheet& sheet, const std::vector<std::string>& folders,
                         Language language, const RunSeams& seams);

// Sets up the copy a crash keeps of the work, the record on the screen as it is shown
// (`work` and its session must outlive it, until the crash copy is forgotten): beside the
// sheet, or in the first of `folders` that the folder rule lets it into when the crash
// comes, with copy_mode_for's bits; what it says afterwards in `language`. `seams` may
// put their own image writer and sync in place of the copy's.
void prepare_crash_copy_of(const ShownWork& work, const std::vector<std::string>& folders,
                           Language language, const RunSeams& seams);

// The state folders a copy may go to, in turn: state_copy_folder, then the one under HOME
// when that differs.
std::vector<std::string> state_copy_folders(const char* xdg_state_home, const char* home);
// The sheet's copy in `folder` without ".save": state_copy_stem of its full path.
std::string state_copy_base(const std::string& folder, const std::string& sheet_name);
// The permission bits of a copy of the sheet `sheet_name`: the sheet's own read and write
// bits, 0600 when there is no sheet yet.
mode_t copy_mode_for(const std::string& sheet_name);

// $XDG_STATE_HOME/flowe when that is an absolute path, else HOME/.local/state/flowe (HOME
// from the user database when unset); empty when neither is known.
std::string state_copy_folder(const char* xdg_state_home, const char* home);

// A file name made from a full path, for the state folder: the path without its leading
// '/', with '/' written %2F, '%' written %25 and a leading '.' %2E. Beyond 200 bytes it is
// cut from the left and led by 16 hex digits of the path's 64-bit FNV-1a hash and a '-', so
// the name with ".save" and a ".N" suffix stays a valid name (255 bytes) and two long paths
// with the same end still differ.
std::string state_copy_stem(std::string_view full_path);
