// Holds the name-changing calls of the code under test for HeldNames: the symbols defined
// here come before the C library's in the test program, and each goes to the kernel itself.
#include "tests/support/held_names.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace {
std::function<void(const test_support::NameChange&)> g_before;
int g_calls = 0;
bool g_inside = false;  // the test's own step changes names too: those go straight through

void hold(const char* call, const char* from, const char* to, unsigned int flags) {
    if (!g_before || g_inside) return;
    g_inside = true;
    g_before({++g_calls, call, from, to, flags});
    g_inside = false;
}
}  // namespace

namespace test_support {
HeldNames::HeldNames(std::function<void(const NameChange&)> before) {
    g_before = std::move(before);
    g_calls = 0;
}
HeldNames::~HeldNames() {
    g_before = nullptr;
}
int HeldNames::calls() const {
    return g_calls;
}
}  // namespace test_support

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned int flags) noexcept {
    hold("renameat2", from, to, flags);
    return static_cast<int>(::syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
}

extern "C" int unlinkat(int dir, const char* name, int flags) noexcept {
    hold("unlinkat", name, nullptr, 0);
    return static_cast<int>(::syscall(SYS_unlinkat, dir, name, flags));
}

extern "C" int unlink(const char* name) noexcept {
    hold("unlink", name, nullptr, 0);
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, name, 0));
}
