// Writing a whole file so that a failure at any step, a full disk or a kill midway never
// leaves a half-written file under the name: the data file and the reports both use it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_stamp.h"
#include "files/save_outcome.h"

// Told of the finished, synced file just before it takes the name (a file rewritten in
// place: just before the save says it is whole), with its descriptor; false abandons the
// save, and the old file stays. The editor moves its lock to the new file here, so the file
// is held before anyone can open it by the name. A classic fcntl record lock ends when any
// descriptor of the file is closed, so a lock of that kind taken here lasts only if
// keep_descriptor hands this descriptor over.
class RenameWatch {
  public:
    virtual bool before_rename(int fd) = 0;

  protected:
    ~RenameWatch() = default;
};

struct SaveHooks {
    // Runs once the new file exists and before anything is written to it.
    std::function<void()> on_created;
    // Told before the finished file takes the name; none: nothing to tell.
    RenameWatch* rename_watch = nullptr;
    // Hand the finished file's descriptor to the caller (SaveOutcome::fd) instead of
    // closing it.
    bool keep_descriptor = false;
    // Where the folder takes no temporary, rewrite a writable file in place (which cannot
    // keep the old bytes if the write fails midway). False: such a write fails instead, so
    // the old file always survives (the reports want that).
    bool rewrite_in_place = true;
    // What stands past the new bytes of an in-place rewrite until the trim: a byte the
    // file's own reader ignores after its data.
    char in_place_fill = '\n';
    // The file the caller looked at under the name (a stamp with exists false: none).
    // When set, only that file, unchanged, is ever replaced, and a name that was free is
    // taken only while it is free; anything else found there, up to the rename itself,
    // gives SaveResult::Changed and the name keeps what it holds.
    std::optional<FileStamp> expected;
};

// Replaces the file `name` with `bytes`. The bytes go to a temporary beside the file
// (beside a symbolic link's target; the link stays), synced and renamed over the name. A
// new file gets mode 0666 less the umask; an existing one keeps its mode, owner and group.
// A name that is not a regular file, or a file this process may not write, is refused
// untouched. Where the folder allows no new file, or the file has more hard links than
// one, a writable file is rewritten in place (unless SaveHooks::rewrite_in_place is false).
// Every step works relative to the file's folder, so no name longer than `name` is used.
// In a sticky folder that others may write, a link is followed only when it belongs to
// this user or to the folder's owner; another's link fails with EACCES.
SaveOutcome replace_file(const std::string& name, std::string_view bytes,
                         const SaveHooks& hooks = {});
