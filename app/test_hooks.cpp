// The test build's ways to crash on purpose, after whatever change the test typed.
#include "app/test_hooks.h"

#ifdef FLOWE_TEST_HOOKS
#include <cstdlib>
#include <cstring>

namespace {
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
            command.action = [how](Console&, Session&) -> CommandOutcome {
                crash(how);
                return {};
            };
        }
    }
    return commands;
}
#else
std::vector<EditorCommand> with_test_hooks(std::vector<EditorCommand> commands) {
    return commands;
}
#endif
