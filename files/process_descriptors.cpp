// Taking the closed standard descriptors and raising the limit on open files, at start.
#include "files/process_descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
// The soft limit is raised no further than this, and descriptors a parent left open are
// looked for below it: far more than a run holds, and few enough to look at each.
constexpr rlim_t ROOMY_LIMIT = 256;

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// The lowest free descriptor, `fd`, taken by something that is no file of anyone's; false
// when nothing could take it.
bool take(int fd, const char* null_device) {
    // open and pipe give the lowest free number, which is `fd` while the lower ones are open.
    int null = ::open(null_device, O_RDWR | O_NOCTTY);
    if (null >= 0) {
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
        return true;
    }
    int ends[2];
    if (::pipe(ends) != 0) return false;
    ::close(ends[1]);
    if (ends[0] != fd) {
        ::dup2(ends[0], fd);
        ::close(ends[0]);
    }
    return true;
}
}  // namespace

ClosedStandardDescriptors take_closed_standard_descriptors(const char* null_device) {
    ClosedStandardDescriptors found;
    for (int fd = 0; fd < 3; ++fd) {
        if (is_open(fd)) continue;
        found.closed[fd] = true;
        found.taken = take(fd, null_device) && found.taken;
    }
    return found;
}

DescriptorRoom make_descriptor_room(long needed) {
    rlimit limit{};
    // A limit that cannot be read is no reason to refuse the run: its saves say what fails.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= ROOMY_LIMIT) return {};
    const rlim_t reach = std::min(limit.rlim_max, ROOMY_LIMIT);
    rlim_t wanted = static_cast<rlim_t>(needed);
    for (rlim_t fd = 3; fd < reach; ++fd) {
        if (is_open(static_cast<int>(fd))) ++wanted;
    }
    if (limit.rlim_cur >= wanted) return {};
    const DescriptorRoom too_few{false, static_cast<long>(wanted),
                                 static_cast<long>(limit.rlim_max)};
    if (reach < wanted) return too_few;
    limit.rlim_cur = reach;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? DescriptorRoom{} : too_few;
}
