// One editor per sheet, by the lock of files/file_lock.h. Open-file-description locks are
// used because a classic record lock goes when the process closes any descriptor of the
// file, which loading and saving do.
#include "app/sheet_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_lock.h"
#include "sheet/file_holder.h"

namespace {
// Whether the descriptor is open on the file that `file` describes.
bool open_on(int fd, const struct stat& file) {
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

LockOutcome held_by_other(int fd) {
    long holder = marked_holder(fd);
    close(fd);
    return {LockResult::HeldByOther, holder, 0};
}
}  // namespace

SheetLock::~SheetLock() {
    for (int fd : held_) close(fd);
}

LockOutcome SheetLock::acquire(const std::string& name) {
    int fd = open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    bool read_only = false;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
        fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        read_only = true;
    }
    if (fd < 0) {
        if (errno == ENOENT) return {LockResult::NoFile, 0, errno};
        return {LockResult::Failed, 0, errno};
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return {LockResult::NoFile, 0, 0};
    }
    if (read_only) {
        // A process that may only read the sheet can take no write lock, so it takes none
        // (its saves fail anyway); it still keeps out of a sheet another editor holds.
        off_t found = 0;
        if (write_lock_from(fd, LOCK_BYTE, &found)) return held_by_other(fd);
        close(fd);
        return {LockResult::Locked, 0, 0};
    }
    return lock_descriptor(fd);
}

LockOutcome SheetLock::lock_descriptor(int fd) {
    off_t found = 0;
    if (write_lock_from(fd, LOCK_BYTE, &found)) return held_by_other(fd);
    if (!lock_byte(fd, LOCK_BYTE)) {
        int error = errno;
        if (error != EAGAIN && error != EACCES) {
            close(fd);
            return {LockResult::Failed, 0, error};
        }
        // An editor that came meanwhile, or a read lock, which is no editor's: anyone who
        // may read the file can take one, and it must not keep the owner out. The sheet is
        // then edited without a lock of its own; every save still checks at the rename.
        if (write_lock_from(fd, LOCK_BYTE, &found)) return held_by_other(fd);
        close(fd);
        return {LockResult::Locked, 0, 0};
    }
    lock_byte(fd, holder_mark_offset(getpid()));
    held_.push_back(fd);
    return {LockResult::Locked, 0, 0};
}

bool SheetLock::adopt(int fd, const std::string& name) {
    drop_stale(name);
    // A save that rewrote the file in place hands back the very file already held.
    struct stat finished;
    if (fstat(fd, &finished) != 0) return false;
    for (int held : held_) {
        if (open_on(held, finished)) return true;
    }
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    LockOutcome outcome = lock_descriptor(own);
    return outcome.result == LockResult::Locked;
}

LockOutcome SheetLock::move_to(const std::string& name) {
    // Let go first: the new name may be a link to the very file held, and a second lock of
    // this process on it would find the first in its way.
    for (int fd : held_) close(fd);
    held_.clear();
    return acquire(name);
}

void SheetLock::drop_stale(const std::string& name) {
    // Keep only the lock on the file that holds the name now: earlier saves' files have
    // been replaced, and a save that failed left its file nowhere.
    struct stat current;
    bool named = stat(name.c_str(), &current) == 0;
    std::vector<int> keep;
    for (int fd : held_) {
        if (named && open_on(fd, current)) {
            keep.push_back(fd);
        } else {
            close(fd);
        }
    }
    held_ = keep;
}
