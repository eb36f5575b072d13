// Looking at a sheet's lock from outside. Open-file-description locks conflict between any
// two descriptions, even in one process, so a process sees its own lock here too.
#include "sheet/file_holder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_lock.h"

long marked_holder(int fd) {
    off_t start = 0;
    for (int tries = 0; tries < 50; ++tries) {
        // The holder sets its marker just after the lock byte: give it a moment.
        if (write_lock_from(fd, HOLDER_MARKS_FROM, &start)) {
            return static_cast<long>(start - HOLDER_MARKS_FROM);
        }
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
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && write_lock_from(fd, LOCK_BYTE, &found) &&
        found == LOCK_BYTE) {
        holder = marked_holder(fd);
        if (holder <= 0) holder = -1;
    }
    close(fd);
    return holder;
}

long held_by_other(const std::string& name) {
    const long holder = file_holder(name);
    return holder == static_cast<long>(getpid()) ? 0 : holder;
}
