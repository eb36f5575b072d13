// One editor per sheet. Open-file-description locks are used because a classic record lock
// goes when the process closes any descriptor of the file, which loading and saving do.
// Such locks carry no process id, so the holder also locks one byte at offset 1 + its
// process id, past the end of the file, where a second Fernlowe finds it.
#include "app/sheet_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sheet/file_holder.h"

namespace {
bool set_lock(int fd, short type, off_t start, off_t length) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether the descriptor is open on the file that `file` describes.
bool open_on(int fd, const struct stat& file) {
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}
}  // namespace

SheetLock::~SheetLock() {
    for (int fd : held_) close(fd);
}

LockOutcome SheetLock::acquire(const std::string& name) {
    int fd = open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
        fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    return lock_descriptor(fd);
}

LockOutcome SheetLock::lock_descriptor(int fd) {
    // A write lock needs a descriptor open for writing; a file we may only read gets read
    // locks, which do not exclude each other, so look for another holder first.
    int mode = fcntl(fd, F_GETFL);
    short type = (mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    off_t found = 0;
    bool taken = lock_taken_from(fd, 0, &found);
    if (!taken && !set_lock(fd, type, 0, 1)) {
        int error = errno;
        if (error != EAGAIN && error != EACCES) {
            close(fd);
            return {LockResult::Failed, 0, error};
        }
        taken = true;
    }
    if (taken) {
        long holder = marked_holder(fd);
        close(fd);
        return {LockResult::HeldByOther, holder, 0};
    }
    set_lock(fd, type, 1 + static_cast<off_t>(getpid()), 1);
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
