// flowe-hooked's ways to crash, stall or wait on purpose, after whatever change the test
// typed; flowe never links this file.
#include "app/test_hooks.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "text/deadline.h"

namespace {
ImageWriter g_slowed = nullptr;  // the writer a slowed one calls in the end
FileSync g_slowed_sync = nullptr;
long g_sync_delay_ms = 0;

// Async-signal-safe: the clock runs for `ms`, as a busy or stalled machine would take it.
void spend(long ms) {
    const timespec until = later_by(ms);
    while (ms_until(until) > 0) {
    }
}

// Async-signal-safe: a second of the clock, then the real image.
std::size_t slow_image(const void* source, char* out, std::size_t room) {
    spend(1000);
    return g_slowed(source, out, room);
}

int slow_sync(int fd) {
    spend(g_sync_delay_ms);
    return g_slowed_sync(fd);
}

// Each frame keeps a page the compiler cannot drop, and the call is no tail call; the
// depth the test asks never comes before the stack ends.
volatile long g_depth_left = 1L << 40;

__attribute__((noinline, no_sanitize("address", "undefined"))) int grow_stack(int depth) {
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    g_depth_left = g_depth_left - 1;
    if (g_depth_left <= 0) return page[0];
    return grow_stack(depth + 1) + page[0];
}

__attribute__((no_sanitize("address", "undefined"))) void crash(const char* how) {
    if (std::strcmp(how, "abort") == 0) std::abort();
    if (std::strcmp(how, "overflow") == 0) grow_stack(0);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

std::vector<EditorCommand> with_test_crash(std::vector<EditorCommand> commands) {
    const char* how = std::getenv("FLOWE_TEST_CRASH");
    if (!how) return commands;
    for (EditorCommand& command : commands) {
        if (command.key == KEY_F5) {
            command.action = [how](Console&, Session&) -> Answer<CommandOutcome> {
                crash(how);
                return CommandOutcome{};
            };
        }
    }
    return commands;
}

ImageWriter with_test_delay(ImageWriter writer) {
    if (!std::getenv("FLOWE_TEST_SLOW_COPY")) return writer;
    g_slowed = writer;
    return slow_image;
}

FileSync with_test_slow_sync(FileSync sync) {
    const char* ms = std::getenv("FLOWE_TEST_SLOW_SYNC");
    if (!ms) return sync;
    g_slowed_sync = sync;
    g_sync_delay_ms = std::atol(ms);
    return slow_sync;
}

void test_hold(const char* point) {
    const char* hold = std::getenv("FLOWE_TEST_HOLD");
    const std::size_t length = std::strlen(point);
    if (!hold || std::strncmp(hold, point, length) != 0 || hold[length] != ':') return;
    const char* file = hold + length + 1;
    ::close(::open(file, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    const timespec until = later_by(10000);
    const timespec pause{0, 1000000};
    while (::access(file, F_OK) == 0 && ms_until(until) > 0) ::nanosleep(&pause, nullptr);
}
}  // namespace

const RunSeams TEST_SEAMS{with_test_crash, with_test_delay, with_test_slow_sync, test_hold};
