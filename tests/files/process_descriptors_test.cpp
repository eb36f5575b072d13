// A standard descriptor left closed is taken before any file can land behind it, by
// /dev/null or else a pipe; where neither can be had, the start is told so.
#include "files/process_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Case {
    const char* name;
    const char* null_device;
    rlim_t limit;  // the soft limit on open files while taking: 1 leaves a pipe no room
    bool taken;
};

TEST(ClosedStandardDescriptors, TakenByTheDeviceOrAPipeOrSaidToBeUntaken) {
    const Case cases[] = {
        {"by /dev/null", "/dev/null", RLIM_INFINITY, true},
        {"by a pipe, without the device", "/nonexistent/null", RLIM_INFINITY, true},
        {"by nothing: no device, no room for a pipe", "/nonexistent/null", 1, false},
    };
    for (const Case& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(STDIN_FILENO);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            if (c.limit != RLIM_INFINITY) limit.rlim_cur = c.limit;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(90);
            const ClosedStandardDescriptors found = take_closed_standard_descriptors(c.null_device);
            const bool held = ::fcntl(STDIN_FILENO, F_GETFD) != -1;
            _exit(found.closed[0] && !found.closed[1] && found.taken == c.taken && held == c.taken
                      ? 0
                      : 91);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    }
}

}  // namespace
