// One editor per sheet: an advisory lock on the data file, held while the sheet is edited
// and moved to each new file a save puts under the sheet's name.
#pragma once

#include <string>
#include <utility>
#include <vector>

enum class LockResult { Locked, NoFile, HeldByOther, Failed };

struct LockOutcome {
    LockResult result = LockResult::Locked;
    long holder = 0;  // the other Fernlowe's process id, when it holds the lock
    int error = 0;
};

class SheetLock {
  public:
    SheetLock() = default;
    // Start-up takes the lock; the editing run holds it from then on.
    SheetLock(SheetLock&& other) noexcept : held_(std::exchange(other.held_, {})) {}
    SheetLock(const SheetLock&) = delete;
    SheetLock& operator=(const SheetLock&) = delete;
    ~SheetLock();

    // Locks the file named `name` as it is now.
    LockOutcome acquire(const std::string& name);
    // Locks the finished file a save is about to rename to `name`; the lock on the file it
    // replaces is let go at the next save, once the new file is known to hold the name.
    bool adopt(int fd, const std::string& name);
    // The sheet takes the name `name`: the file it was loaded from or saved to is no longer
    // its own, so its lock goes, and the file now under the new name is locked when there is
    // one and no other Fernlowe holds it. Whatever it gives, the next save still looks at
    // what it would replace (a file held by another Fernlowe is refused, one this sheet was
    // not loaded from or saved to is replaced only when the user says so), and a save that
    // creates the file locks it.
    LockOutcome move_to(const std::string& name);

  private:
    // Holds the lock on the file open as `fd` (which this object then owns).
    LockOutcome lock_descriptor(int fd);
    void drop_stale(const std::string& name);

    std::vector<int> held_;
};
