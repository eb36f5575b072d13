// Scratch folders and file helpers for the sheet tests: every test gets its own folder,
// and tests that need an ordinary user run their part in a child that drops root.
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

namespace test_files {

inline constexpr uid_t NOBODY = 65534;

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "flowe-sheet-XXXXXX");
        char* made = ::mkdtemp(pattern.data());
        if (made) path_ = made;
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may leave a folder read-only; make it removable again first.
        for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                ::chmod(entry.path().c_str(), 0700);
            }
        }
        ::chmod(path_.c_str(), 0700);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Names in the folder (one level), sorted.
    std::vector<std::string> names(const std::string& sub = "") const {
        std::vector<std::string> out;
        for (auto& entry : std::filesystem::directory_iterator(sub.empty() ? path_ : *this / sub)) {
            out.push_back(entry.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    std::string path_;
};

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
