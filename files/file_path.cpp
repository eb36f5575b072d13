// Walking to a file's folder by descriptors: every link on the way is looked at before it
// is followed, and every step after it works relative to the folder opened.
#include "files/file_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "files/save_steps.h"

using namespace save_steps;

namespace {

// The protected-links rule for a link in the open folder `dir`.
bool may_follow(int dir, const struct stat& link) {
    struct stat folder;
    return ::fstat(dir, &folder) == 0 && link_may_be_followed(folder, link);
}

int open_folder(int at, const std::string& dir, int& hops);

// The folder `part` inside `current`: a link there is followed only as the protected rule
// allows, and its target's own links are looked at the same way. -1 with errno set.
int step_into(int current, const std::string& part, int& hops) {
    struct stat st;
    if (::fstatat(current, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (!S_ISLNK(st.st_mode)) return open_folder_component(current, part.c_str());
    if (!may_follow(current, st)) {
        errno = EACCES;
        return -1;
    }
    if (++hops > LINK_HOPS_MAX) {
        errno = ELOOP;
        return -1;
    }
    std::string target;
    if (!read_link(current, part, st.st_size, target)) return -1;
    if (target.empty()) {
        errno = ENOENT;
        return -1;
    }
    return open_folder(current, target, hops);
}

// Opens the folder `dir` (relative to `at` unless absolute) for the *at calls. It goes one
// component at a time, so that every link on the way, not only a last one, is followed
// only as the protected rule allows; `hops` counts the links followed on the way, bounded
// as the kernel bounds them.
int open_folder(int at, const std::string& dir, int& hops) {
    const bool absolute = dir.starts_with('/');
    int current = open_folder_component(absolute ? AT_FDCWD : at, absolute ? "/" : ".");
    std::size_t start = 0;
    while (current >= 0 && start < dir.size()) {
        std::size_t end = std::min(dir.find('/', start), dir.size());
        const std::string part = dir.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        int next = step_into(current, part, hops);
        int error = errno;
        ::close(current);
        errno = error;
        current = next;
    }
    return current;
}

int open_folder(int at, const std::string& dir) {
    int hops = 0;
    return open_folder(at, dir, hops);
}

}  // namespace

bool read_link(int dir, const std::string& name, off_t size_hint, std::string& target) {
    target.assign(static_cast<std::size_t>(size_hint > 0 ? size_hint : PATH_MAX), '\0');
    for (;;) {
        ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return true;
        }
        target.resize(target.size() * 2);
    }
}

namespace save_steps {

bool place_of(const std::string& path, Place& place) {
    place.leaf = base_of(path);
    if (place.leaf.empty() || place.leaf == "." || place.leaf == "..") {
        errno = EISDIR;
        return false;
    }
    int dir = open_folder(AT_FDCWD, directory_of(path));
    if (dir < 0) return false;
    place.reset(dir);
    return true;
}

bool resolve_links(const std::string& name, Place& place, int& error) {
    if (!place_of(name, place)) {
        error = errno;
        return false;
    }
    for (int hops = 0; hops <= LINK_HOPS_MAX; ++hops) {
        struct stat st;
        if (::fstatat(place.dir(), place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(st.st_mode)) {
            return true;
        }
        if (!may_follow(place.dir(), st)) {
            error = EACCES;
            return false;
        }
        std::string link;
        if (!read_link(place.dir(), place.leaf, st.st_size, link)) {
            error = errno;
            return false;
        }
        std::string leaf = base_of(link);
        if (link.empty() || leaf.empty() || leaf == "." || leaf == "..") {
            error = link.empty() ? ENOENT : EISDIR;
            return false;
        }
        int dir = open_folder(place.dir(), directory_of(link));
        if (dir < 0) {
            error = errno;
            return false;
        }
        place.reset(dir);
        place.leaf = leaf;
        place.followed_link = true;
    }
    error = ELOOP;
    return false;
}

std::string beside(const std::string& path, const std::string& leaf) {
    return path.substr(0, path.size() - base_of(path).size()) + leaf;
}

}  // namespace save_steps

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string path_in(const std::string& folder, std::string_view leaf) {
    if (folder == ".") return std::string(leaf);
    return (folder.ends_with('/') ? folder : folder + "/") + std::string(leaf);
}

std::string base_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int open_folder_component(int at, const char* name) {
    int fd;
    do {
        fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool link_may_be_followed(const struct stat& folder, const struct stat& link) {
    bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::string save_target(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < LINK_HOPS_MAX; ++hops) {
        struct stat st;
        std::string target;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
            !read_link(AT_FDCWD, path, st.st_size, target) || target.empty()) {
            return path;
        }
        path = target.starts_with('/') ? target : beside(path, target);
    }
    return path;
}
