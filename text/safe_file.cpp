// The safe writer: a temporary beside the target, written whole, synced, then renamed
// over the name (or linked to a free name), with every system call checked.
#include "text/safe_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "text/write_all.h"

namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int LINK_HOPS_MAX = 40;
// Copies tried after base: base.1 up to this.
constexpr int COPY_SUFFIX_MAX = 9999;
// The temporary's name keeps this much of the target's name, so it stays a valid name.
constexpr std::size_t TEMP_STEM_MAX = 200;

SaveOutcome failure(SaveResult result, int error) {
    SaveOutcome outcome;
    outcome.result = result;
    outcome.error = error;
    return outcome;
}

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The umask without leaving it changed: the process's status file has it; setting and
// restoring it is the fallback.
mode_t current_umask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned int mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(status);
                return static_cast<mode_t>(mask & 0777);
            }
        }
        std::fclose(status);
    }
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool sync_fd(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Linux releases the descriptor even when close reports EINTR; the data is synced by then.
bool close_fd(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

// Best effort: makes a rename or link durable; a folder that cannot be synced does not
// undo a file that is already whole under its name.
void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    sync_fd(fd);
    ::close(fd);
}

// A new file in `dir` with an unpredictable name, created exclusively (never through a
// link). Returns the descriptor, or -1 with errno set.
int create_temporary(const std::string& dir, const std::string& stem, std::string& temp_name) {
    temp_name = dir + "/." + stem.substr(0, TEMP_STEM_MAX) + ".XXXXXX";
    for (;;) {
        int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
        temp_name.replace(temp_name.size() - 6, 6, "XXXXXX");
    }
}

// Follows `name` through symbolic links to the file that a write should replace.
bool resolve_links(const std::string& name, std::string& target, int& error) {
    target = name;
    for (int hops = 0; hops <= LINK_HOPS_MAX; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        for (;;) {
            ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
            if (n < 0) {
                error = errno;
                return false;
            }
            if (static_cast<std::size_t>(n) < link.size()) {
                link.resize(static_cast<std::size_t>(n));
                break;
            }
            link.resize(link.size() * 2);  // the link grew since lstat
        }
        if (link.empty()) {
            error = ENOENT;
            return false;
        }
        target = link[0] == '/' ? link : directory_of(target) + "/" + link;
    }
    error = ELOOP;
    return false;
}

// Makes the temporary look like the file it replaces, or like a new file.
bool copy_attributes(int fd, bool existed, const struct stat& old) {
    if (!existed) return ::fchmod(fd, 0666 & ~current_umask()) == 0;
    // Owner first: changing it clears set-id bits that fchmod then puts back.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM) return false;
        if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) return false;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Finishes an open file: hooks, all bytes, sync, hand-over or close.
SaveOutcome finish(int fd, std::string_view bytes, const SaveHooks& hooks, bool& closed) {
    closed = false;
    if (!write_all(fd, bytes) || !sync_fd(fd)) return failure(SaveResult::WriteFailed, errno);
    if (hooks.before_rename && !hooks.before_rename(fd)) {
        return failure(SaveResult::WriteFailed, ECANCELED);
    }
    SaveOutcome outcome;
    if (hooks.keep_descriptor) {
        outcome.fd = fd;
        return outcome;
    }
    closed = true;
    if (!close_fd(fd)) return failure(SaveResult::WriteFailed, errno);
    return outcome;
}

// Why a name that is not a regular file is refused.
int refusal_error(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// The folder takes no new file, but the file itself may be written: rewrite it in place.
// A failure midway cannot keep the old bytes, but it is reported.
SaveOutcome write_in_place(const std::string& path, std::string_view bytes,
                           const SaveHooks& hooks) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(SaveResult::CannotCreate, errno);
    // The name may have changed since it was checked: never empty anything but a file.
    struct stat st;
    bool checked = ::fstat(fd, &st) == 0;
    if (!checked || !S_ISREG(st.st_mode)) {
        int error = !checked ? errno : refusal_error(st);
        ::close(fd);
        return failure(SaveResult::CannotCreate, error);
    }
    if (hooks.on_created) hooks.on_created();
    int result;
    do {
        result = ::ftruncate(fd, 0);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        int error = errno;
        ::close(fd);
        return failure(SaveResult::WriteFailed, error);
    }
    bool closed;
    SaveOutcome outcome = finish(fd, bytes, hooks, closed);
    if (outcome.result != SaveResult::Saved && !closed) ::close(fd);
    return outcome;
}

std::string numbered_name(const std::string& base, int suffix) {
    return suffix == 0 ? base : base + "." + std::to_string(suffix);
}

// The way without hard links: each free name opened exclusively and written directly; a
// failed write removes the half copy.
SaveOutcome create_in_turn(const std::string& base, int first_suffix, std::string_view bytes,
                           std::string& used_name) {
    for (int suffix = first_suffix; suffix <= COPY_SUFFIX_MAX; ++suffix) {
        std::string candidate = numbered_name(base, suffix);
        int fd;
        do {
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failure(SaveResult::CannotCreate, errno);
        }
        bool closed = false;
        SaveOutcome outcome = finish(fd, bytes, SaveHooks{}, closed);
        if (outcome.result != SaveResult::Saved) {
            if (!closed) ::close(fd);
            ::unlink(candidate.c_str());
            return outcome;
        }
        used_name = candidate;
        sync_directory(directory_of(candidate));
        return outcome;
    }
    return failure(SaveResult::CannotCreate, EEXIST);
}

}  // namespace

SaveOutcome replace_file(const std::string& name, std::string_view bytes, const SaveHooks& hooks) {
    std::string path;
    int error = 0;
    if (!resolve_links(name, path, error)) return failure(SaveResult::CannotCreate, error);
    std::string stem = base_of(path);
    if (stem.empty()) return failure(SaveResult::CannotCreate, EISDIR);

    struct stat old {};
    bool existed = ::stat(path.c_str(), &old) == 0;
    if (!existed && errno != ENOENT) return failure(SaveResult::CannotCreate, errno);
    if (existed) {
        // Never open a folder, FIFO or device: opening a FIFO could wait forever.
        if (!S_ISREG(old.st_mode)) return failure(SaveResult::CannotCreate, refusal_error(old));
        // A file that could not be written in place is not replaced either.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            return failure(SaveResult::CannotCreate, errno);
        }
    }

    std::string dir = directory_of(path);
    std::string temp;
    int fd = create_temporary(dir, stem, temp);
    if (fd < 0) {
        int create_error = errno;
        if (hooks.rewrite_in_place && existed &&
            (create_error == EACCES || create_error == EPERM)) {
            return write_in_place(path, bytes, hooks);
        }
        return failure(SaveResult::CannotCreate, create_error);
    }
    if (hooks.on_created) hooks.on_created();

    bool closed = false;
    SaveOutcome outcome;
    if (!copy_attributes(fd, existed, old)) {
        outcome = failure(SaveResult::WriteFailed, errno);
    } else {
        outcome = finish(fd, bytes, hooks, closed);
        if (outcome.result == SaveResult::Saved && ::rename(temp.c_str(), path.c_str()) != 0) {
            int rename_error = errno;
            if (outcome.fd >= 0) ::close(outcome.fd);
            closed = true;
            outcome = failure(SaveResult::WriteFailed, rename_error);
        }
    }
    if (outcome.result != SaveResult::Saved) {
        if (!closed) ::close(fd);
        ::unlink(temp.c_str());
        return outcome;
    }
    sync_directory(dir);
    return outcome;
}

SaveOutcome create_new_file(const std::string& base, std::string_view bytes,
                            std::string& used_name) {
    std::string dir = directory_of(base);
    std::string stem = base_of(base);
    if (stem.empty()) return failure(SaveResult::CannotCreate, EISDIR);

    std::string temp;
    int fd = create_temporary(dir, stem, temp);
    if (fd < 0) return failure(SaveResult::CannotCreate, errno);
    bool closed = false;
    SaveOutcome outcome;
    if (::fchmod(fd, 0666 & ~current_umask()) != 0) {
        outcome = failure(SaveResult::WriteFailed, errno);
    } else {
        outcome = finish(fd, bytes, SaveHooks{}, closed);
    }
    if (outcome.result != SaveResult::Saved) {
        if (!closed) ::close(fd);
        ::unlink(temp.c_str());
        return outcome;
    }

    // link never replaces a name and never follows one: a taken name fails with EEXIST.
    outcome = failure(SaveResult::CannotCreate, EEXIST);
    for (int suffix = 0; suffix <= COPY_SUFFIX_MAX; ++suffix) {
        std::string candidate = numbered_name(base, suffix);
        if (::link(temp.c_str(), candidate.c_str()) == 0) {
            used_name = candidate;
            outcome = SaveOutcome{};
            break;
        }
        if (errno == EPERM || errno == EOPNOTSUPP) {
            // A file system without hard links: create the name itself exclusively.
            ::unlink(temp.c_str());
            return create_in_turn(base, suffix, bytes, used_name);
        }
        if (errno != EEXIST) {
            outcome = failure(SaveResult::CannotCreate, errno);
            break;
        }
    }
    ::unlink(temp.c_str());
    if (outcome.result == SaveResult::Saved) sync_directory(dir);
    return outcome;
}
