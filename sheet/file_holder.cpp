// Looking at a sheet's lock from outside. Open-file-description locks conflict between any
// two descriptions, even in one process, so a process sees its own lock here too.
#include "sheet/file_holder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool lock_taken_from(int fd, off_t start, off_t* found) {
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = 0;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return false;
    *found = probe.l_start;
    return true;
}

long marked_holder(int fd) {
    off_t start = 0;
    for (int tries = 0; tries < 50; ++tries) {
        // The holder sets its marker just after the first byte: give it a moment.
        if (lock_taken_from(fd, 1, &start)) return static_cast<long>(start) - 1;
        usleep(2000);
    }
    return 0;
}

long file_holder(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    off_t found = 0;
    long holder = 0;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock_taken_from(fd, 0, &found) &&
        found == 0) {
        holder = marked_holder(fd);
        if (holder <= 0) holder = -1;
    }
    close(fd);
    return holder;
}
