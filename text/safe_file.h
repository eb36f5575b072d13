// Writing a whole file so that a failure at any step, a full disk or a kill midway never
// leaves a half-written file under the name: the data file and the reports both use it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class SaveResult { Saved, CannotCreate, WriteFailed };

struct SaveOutcome {
    SaveResult result = SaveResult::Saved;
    int error = 0;  // errno of the step that failed
    // With SaveHooks::keep_descriptor, the finished file's open descriptor (the caller
    // closes it); -1 otherwise.
    int fd = -1;
};

struct SaveHooks {
    // Runs once the new file exists and before anything is written to it.
    std::function<void()> on_created;
    // Runs with the finished, synced file's descriptor just before it takes the name;
    // false abandons the save (the old file stays). Used to move the editor's lock.
    // A classic fcntl record lock ends when any descriptor of the file is closed, so a
    // lock taken here lasts only if keep_descriptor hands this descriptor over.
    std::function<bool(int fd)> before_rename;
    // Hand the finished file's descriptor to the caller (SaveOutcome::fd) instead of
    // closing it.
    bool keep_descriptor = false;
    // Where the folder takes no temporary, rewrite a writable file in place (which cannot
    // keep the old bytes if the write fails midway). False: such a write fails instead, so
    // the old file always survives (the reports want that).
    bool rewrite_in_place = true;
};

// Replaces the file `name` with `bytes`. The bytes go to a temporary beside the file
// (beside a symbolic link's target; the link stays), synced and renamed over the name. A
// new file gets mode 0666 less the umask; an existing one keeps its mode, owner and group.
// A name that is not a regular file, or a file this process may not write, is refused
// untouched. Where the folder allows no new file, a writable file is rewritten in place
// (unless SaveHooks::rewrite_in_place is false).
SaveOutcome replace_file(const std::string& name, std::string_view bytes,
                         const SaveHooks& hooks = {});

// Writes `bytes` to a file that did not exist: `base`, or when that is taken base.1,
// base.2 and so on. Never replaces anything and never follows a link; the file appears
// whole or not at all. `used_name` gets the name written.
SaveOutcome create_new_file(const std::string& base, std::string_view bytes,
                            std::string& used_name);
