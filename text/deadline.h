// Deadlines on the monotonic clock, for code that must give up in time: the signal side of
// the terminal and the crash copy. clock_gettime only, so a signal handler may use them.
#pragma once

#include <time.h>

// The monotonic clock `ms` milliseconds from now.
inline timespec later_by(long ms) {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    long nanoseconds = at.tv_nsec + ms * 1000000L;
    at.tv_sec += nanoseconds / 1000000000L;
    at.tv_nsec = nanoseconds % 1000000000L;
    return at;
}

// Milliseconds from now until `until`, 0 when it has passed.
inline int ms_until(const timespec& until) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long left = (until.tv_sec - now.tv_sec) * 1000L + (until.tv_nsec - now.tv_nsec) / 1000000L;
    return left > 0 ? static_cast<int>(left) : 0;
}
