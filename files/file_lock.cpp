// The editor's lock as open-file-description record locks.
#include "files/file_lock.h"

#include <fcntl.h>

bool lock_byte(int fd, off_t offset) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool write_lock_from(int fd, off_t start, off_t* found) {
    // A read lock in question conflicts only with write locks, so only those are reported.
    struct flock probe = {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = 0;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return false;
    *found = probe.l_start;
    return true;
}
