// File helpers for the sheet tests: every test gets its own folder, and tests that need
// an ordinary user run their part in a child that drops root.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace test_files {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

inline constexpr uid_t NOBODY = 65534;

inline mode_t mode_of(const std::string& name) {
    struct stat st {};
    ::lstat(name.c_str(), &st);
    return st.st_mode & 07777;
}

// Runs `body` in a forked child and gives its exit status (or 128 + signal). As root, the
// child first becomes the user nobody, since root passes every permission check; `owned`
// paths are given to that user first so the child can work in them.
inline int run_as_user(const std::function<int()>& body, const std::vector<std::string>& owned) {
    bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& p : owned) {
            if (::lchown(p.c_str(), NOBODY, NOBODY) != 0) return 200;
        }
    }
    pid_t pid = ::fork();
    if (pid < 0) return 201;
    if (pid == 0) {
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) {
            ::_exit(202);
        }
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `body` in a forked child as the same user (for limits that must not reach the test).
inline int run_in_child(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid < 0) return 201;
    if (pid == 0) ::_exit(body());
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace test_files
