// Taking the closed standard descriptors, at start.
#include "files/process_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// The lowest free descriptor, `fd`, taken by something that is no file of anyone's.
void take(int fd) {
    // open and pipe give the lowest free number, which is `fd` while the lower ones are open.
    int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (null >= 0) {
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
        return;
    }
    int ends[2];
    if (::pipe(ends) != 0) return;
    ::close(ends[1]);
    if (ends[0] != fd) {
        ::dup2(ends[0], fd);
        ::close(ends[0]);
    }
}
}  // namespace

ClosedStandardDescriptors take_closed_standard_descriptors() {
    ClosedStandardDescriptors found;
    for (int fd = 0; fd < 3; ++fd) {
        if (is_open(fd)) continue;
        found.closed[fd] = true;
        take(fd);
    }
    return found;
}
