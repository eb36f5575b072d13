// The temporaries of saves that died midway: the mark a temporary carries and the removal
// of those no living save holds.
#pragma once

#include <string>
#include <string_view>

// Removes the temporaries that saves of `name` left behind (a killed save leaves one) and
// that no process holds now: each temporary is locked while it is written, and marked
// (mark_temporary) as the file it is, so that a file another program left under such a
// name is never taken for one. Gives how many were removed.
int remove_stale_temporaries(const std::string& name);
// The same rule for a caller that goes through that folder's names itself, so a start lists
// the sheet's folder once: made for `name`, it holds the folder the temporaries lie in
// (`name`'s links followed; -1 when there is none) and removes a name of it that is one.
// in_named_folder: `name` is no link, so that folder is the one `name` itself names.
class StaleTemporaries {
  public:
    explicit StaleTemporaries(const std::string& name);
    ~StaleTemporaries();
    StaleTemporaries(const StaleTemporaries&) = delete;
    StaleTemporaries& operator=(const StaleTemporaries&) = delete;

    int folder() const { return folder_; }
    bool in_named_folder() const { return in_named_folder_; }
    // True when `entry`, a name in folder(), was one of them and is gone now.
    bool remove_if_one(const char* entry) const;
    // Lists folder() and removes every one; gives how many went.
    int remove_all() const;

  private:
    int folder_ = -1;
    bool in_named_folder_ = false;
    std::string prefix_;
};
// Marks the open file `fd` as the temporary named `leaf`: an extended attribute holding
// that name. False where the file system keeps no such attributes (its temporaries are
// then never removed by a later start).
bool mark_temporary(int fd, std::string_view leaf);
