// The test build's ways to crash on purpose, after whatever change the test typed.
#include "app/test_hooks.h"

#ifdef FLOWE_TEST_HOOKS
#include <time.h>

#include <cstdlib>
#include <cstring>

namespace {
ImageWriter g_slowed = nullptr;  // the writer a slowed one calls in the end

// Async-signal-safe: a second of the clock, then the real image.
std::size_t slow_image(const void* source, char* out, std::size_t room) {
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    do {
        clock_gettime(CLOCK_MONOTONIC, &now);
    } while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) <
             1000000000L);
    return g_slowed(source, out, room);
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
}  // namespace

std::vector<EditorCommand> with_test_hooks(std::vector<EditorCommand> commands) {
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
#else
std::vector<EditorCommand> with_test_hooks(std::vector<EditorCommand> commands) {
    return commands;
}

ImageWriter with_test_delay(ImageWriter writer) {
    return writer;
}
#endif
