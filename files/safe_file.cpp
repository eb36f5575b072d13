// The safe writer: a temporary beside the target, written whole, synced, then renamed
// over the name (or linked to a free name), with every system call checked. Everything
// works relative to the target's folder, opened once, so a temporary never needs a longer
// path than the file's own.
#include "files/safe_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "files/fd_io.h"
#include "files/file_lock.h"
#include "files/folder_entries.h"

namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int LINK_HOPS_MAX = 40;
// Copies tried after base: base.1 up to this.
constexpr int COPY_SUFFIX_MAX = 9999;
// The temporary's name keeps this much of the target's name, so it stays a valid name.
constexpr std::size_t TEMP_STEM_MAX = 200;
constexpr std::size_t TEMP_SUFFIX_SIZE = 6;
constexpr const char* TEMP_MARK = ".flowe-";
// A file moved aside to be removed carries this in its name instead: no start-up takes it
// for a temporary, so a run killed while another's file stands there never removes it.
constexpr const char* ASIDE_MARK = ".flowe-aside-";
// The extended attribute a temporary carries from its creation: its own name.
constexpr const char* TEMPORARY_ATTRIBUTE = "user.flowe.temporary";
// An in-place rewrite of a file this short is one page: a kill cannot split it.
constexpr std::size_t IN_PLACE_PAGE = 4096;

SaveOutcome failure(SaveResult result, int error) {
    SaveOutcome outcome;
    outcome.result = result;
    outcome.error = error;
    return outcome;
}

// A descriptor with one owner: closed when the owner goes, unless handed on.
class Descriptor {
  public:
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(-1); }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Closes now; false with errno set when close reports the data lost. Linux releases
    // the descriptor even when close reports EINTR, and the data is synced by then.
    bool close() { return ::close(release()) == 0 || errno == EINTR; }

  private:
    int fd_ = -1;
};

// An open folder and a name inside it; closes the folder when it goes.
struct Place {
    void reset(int dir) { folder.reset(dir); }
    int dir() const { return folder.get(); }
    Descriptor folder;
    std::string leaf;
    bool followed_link = false;  // by resolve_links: the folder is a link's target's
};

// The protected-links rule for a link in the open folder `dir`.
bool may_follow(int dir, const struct stat& link) {
    struct stat folder;
    return ::fstat(dir, &folder) == 0 && link_may_be_followed(folder, link);
}

// What the link `name` in `dir` holds, however long it has grown since it was looked at.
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

// `path` as its folder (opened) and its final component; false with errno set.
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

bool truncate_fd(int fd, off_t size) {
    while (::ftruncate(fd, size) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Best effort: makes a rename or link durable; a folder that cannot be synced does not
// undo a file that is already whole under its name.
void sync_directory(int dir) {
    int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    sync_fd(fd);
    ::close(fd);
}

// The lock a temporary carries while it is written, so that a later start-up tells a
// living save's temporary from a dead one's. It is the editor's lock, so a caller that
// holds the finished file keeps holding it once it has taken the name.
bool lock_temporary(int fd) {
    return lock_byte(fd, LOCK_BYTE);
}

// The mark in the name is what lets a later start-up remove a dead save's temporary: a
// file of the user's such as .NAME.backup, or another program's temporary beside the
// file, never carries it.
std::string temp_prefix(const std::string& stem) {
    return "." + stem.substr(0, TEMP_STEM_MAX) + TEMP_MARK;
}

bool is_temp_suffix_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// TEMP_SUFFIX_SIZE letters and digits no one can guess.
std::string random_suffix() {
    static constexpr char LETTERS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[TEMP_SUFFIX_SIZE];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        for (std::size_t i = 0; i < sizeof random; ++i) {
            random[i] = static_cast<unsigned char>(::rand());
        }
    }
    std::string suffix;
    for (unsigned char r : random) suffix += LETTERS[r % (sizeof LETTERS - 1)];
    return suffix;
}

// Whether the open file `fd` carries the mark of the temporary named `leaf`.
bool carries_mark(int fd, std::string_view leaf) {
    char value[NAME_MAX + 1];
    ssize_t size = ::fgetxattr(fd, TEMPORARY_ATTRIBUTE, value, sizeof value);
    return size >= 0 && std::string_view(value, static_cast<std::size_t>(size)) == leaf;
}

// Gives the file `fd`, made without a name, the name `leaf` in `dir`, never over another
// file; false with errno set (EEXIST: the name is taken).
bool link_unnamed(int fd, int dir, const std::string& leaf) {
    char own[64];
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, own, dir, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    // Without /proc, the descriptor itself (which needs the right to search for it).
    return ::linkat(fd, "", dir, leaf.c_str(), AT_EMPTY_PATH) == 0;
}

// A new file in the folder with an unpredictable name, never through a link, marked and
// locked. Returns the descriptor, or -1 with errno set. Where the file system allows it,
// the file is made without a name, marked and locked, and only then named, so no moment
// shows an unmarked temporary (which no later start would remove) or an unlocked one
// (which a start at that moment would).
int create_temporary(int dir, const std::string& stem, std::string& temp_name) {
    int unnamed = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        lock_temporary(unnamed);
        for (int tries = 0; tries < 100; ++tries) {
            temp_name = temp_prefix(stem) + random_suffix();
            mark_temporary(unnamed, temp_name);
            if (link_unnamed(unnamed, dir, temp_name)) return unnamed;
            if (errno != EEXIST) break;
        }
        ::close(unnamed);
    }
    for (int tries = 0; tries < 100; ++tries) {
        temp_name = temp_prefix(stem) + random_suffix();
        int fd = ::openat(dir, temp_name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            mark_temporary(fd, temp_name);
            lock_temporary(fd);
            return fd;
        }
        if (errno != EEXIST && errno != EINTR) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Follows `name` through symbolic links to the file that a write should replace: its
// folder, opened, and its name there.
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

// Whether `leaf` in `dir` is the file of `device` and `inode` itself, not a link to it.
bool names_own_file(int dir, const char* leaf, dev_t device, ino_t inode) {
    struct stat st;
    return ::fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == device && st.st_ino == inode;
}

// The file a save writes before it has its name, with one owner: unless it took its name
// (placed), it is closed and removed when the owner goes, whichever step failed. Removed
// only while its name still holds that very file: another file put there meanwhile stays.
class PendingTemporary {
  public:
    explicit PendingTemporary(int dir) : dir_(dir) {}
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;
    ~PendingTemporary() {
        file.reset(-1);
        if (holds_own()) ::unlinkat(dir_, name_.c_str(), 0);
    }
    // A new temporary beside the target, named after `stem`, locked; false with errno set.
    bool create(const std::string& stem) {
        std::string name;
        int fd = create_temporary(dir_, stem, name);
        if (fd < 0) return false;
        take(fd, name);
        return true;
    }
    // A file this save has just created exclusively under `name`.
    void take(int fd, const std::string& name) {
        file.reset(fd);
        name_ = name;
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
    }
    const std::string& name() const { return name_; }
    // Whether its name still holds the file this save wrote.
    bool holds_own() const {
        return !name_.empty() && inode_ != 0 &&
               names_own_file(dir_, name_.c_str(), device_, inode_);
    }
    // The temporary took the target's name: nothing of it is left to remove.
    void placed() { name_.clear(); }

    Descriptor file;

  private:
    int dir_;
    std::string name_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Makes the temporary look like the file it replaces, or like a new file of `new_mode`.
bool copy_attributes(int fd, bool existed, const struct stat& old, mode_t new_mode = 0666) {
    if (!existed) return ::fchmod(fd, new_mode & ~current_umask()) == 0;
    // Owner first: changing it clears set-id bits that fchmod then puts back.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM) return false;
        if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) return false;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// A whole, synced file: its stamp, once the hook before its rename has let it go on.
SaveOutcome stamp_whole_file(int fd, const SaveHooks& hooks) {
    SaveOutcome outcome;
    struct stat st;
    if (::fstat(fd, &st) != 0) return failure(SaveResult::WriteFailed, errno);
    outcome.stamp = stamp_of(st);
    if (hooks.before_rename && !hooks.before_rename(fd)) {
        return failure(SaveResult::WriteFailed, ECANCELED);
    }
    return outcome;
}

// Writes and syncs all the bytes, stamps the file and runs the hook before its rename.
SaveOutcome finish(int fd, std::string_view bytes, const SaveHooks& hooks) {
    if (!write_all_at(fd, bytes, 0) || !sync_fd(fd)) return failure(SaveResult::WriteFailed, errno);
    return stamp_whole_file(fd, hooks);
}

// The descriptor of a finished file goes to the caller or is closed now, its close checked.
bool hand_over(Descriptor& file, const SaveHooks& hooks, SaveOutcome& outcome) {
    if (hooks.keep_descriptor) {
        outcome.fd = file.release();
        return true;
    }
    if (file.close()) return true;
    outcome = failure(SaveResult::WriteFailed, errno);
    return false;
}

// Whether `leaf` holds what the caller expected: the very file it looked at, a regular
// file and not a link, unchanged; or, for a stamp of no file, nothing at all.
bool holds_expected(int dir, const char* leaf, const FileStamp& expected) {
    struct stat st;
    if (::fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return !expected.exists && errno == ENOENT;
    }
    return expected.exists && S_ISREG(st.st_mode) && stamp_of(st) == expected;
}

// The file `leaf` in the folder of `path`, that folder spelt as in `path`.
std::string beside(const std::string& path, const std::string& leaf) {
    return path.substr(0, path.size() - base_of(path).size()) + leaf;
}

SaveOutcome changed_meanwhile() {
    return failure(SaveResult::Changed, EEXIST);
}

// Moves `from` in `dir` to the first free name of base.1, base.2 ..., never over a file:
// the name it took, or "" when it could take none.
std::string move_to_free_name(int dir, const std::string& from, const std::string& base) {
    for (int suffix = 1; suffix <= COPY_SUFFIX_MAX; ++suffix) {
        const std::string candidate = numbered_name(base, suffix);
        if (::renameat2(dir, from.c_str(), dir, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            return candidate;
        }
        if (errno != EEXIST) return "";
    }
    return "";
}

// Gives the file under `leaf`, when it is the very file expected there, the mark the
// temporary `temp_leaf` carries, just before the two are swapped: a run killed after the
// swap then leaves a temporary the next start removes. Any other file is never marked.
void mark_expected(int dir, const char* leaf, const FileStamp& expected,
                   const std::string& temp_leaf) {
    int fd = ::openat(dir, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && stamp_of(st) == expected) {
        mark_temporary(fd, temp_leaf);
    }
    ::close(fd);
}

// Whether renameat2 failed only because this file system offers no such rename.
bool swap_unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Gives the finished temporary the name `leaf`. With an expected file, only while the name
// still holds it: the new file is swapped in atomically, the one that comes out is looked
// at, and anything the caller did not expect is swapped straight back; a name expected free
// is taken only while it is free. Where the file system swaps nothing, the name is looked
// at just before a plain rename, which leaves a moment between the two.
SaveOutcome place_temporary(int dir, PendingTemporary& temp, const char* leaf,
                            const std::optional<FileStamp>& expected) {
    const std::string from = temp.name();
    if (expected) {
        unsigned int how = expected->exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
        if (expected->exists) mark_expected(dir, leaf, *expected, from);
        if (::renameat2(dir, from.c_str(), dir, leaf, how) == 0) {
            // With a free name expected, nothing came out; else what came out is looked at,
            // and when it is not the file expected it goes back (or, when the name went
            // meanwhile, back under the name alone).
            if (!expected->exists || holds_expected(dir, from.c_str(), *expected)) {
                // What came out is the file the save replaces: it goes now.
                if (expected->exists) ::unlinkat(dir, from.c_str(), 0);
                temp.placed();
                return SaveOutcome{};
            }
            if (::renameat2(dir, from.c_str(), dir, leaf, RENAME_EXCHANGE) == 0) {
                if (temp.holds_own()) return changed_meanwhile();
                // A second file was put under the name meanwhile, and the swap back brought
                // it out: it is someone's too, so it is kept beside the name, and said.
                SaveOutcome outcome = changed_meanwhile();
                std::string kept = move_to_free_name(dir, from, leaf);
                outcome.kept_aside = kept.empty() ? from : kept;
                temp.placed();
                return outcome;
            }
            if (::renameat2(dir, from.c_str(), dir, leaf, RENAME_NOREPLACE) == 0) {
                return changed_meanwhile();
            }
            // Neither file may be lost: the other one stays under the temporary's name.
            int error = errno;
            temp.placed();
            return failure(SaveResult::WriteFailed, error);
        }
        int error = errno;
        // Something took a free name, or the expected file went.
        if (error == EEXIST || error == ENOENT) return changed_meanwhile();
        if (!swap_unsupported(error)) return failure(SaveResult::WriteFailed, error);
        if (!holds_expected(dir, leaf, *expected)) return changed_meanwhile();
    }
    if (::renameat(dir, from.c_str(), dir, leaf) != 0)
        return failure(SaveResult::WriteFailed, errno);
    temp.placed();
    return SaveOutcome{};
}

// Why a name that is not a regular file is refused.
int refusal_error(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// Whether `length` bytes may be written from offset 0 under the file-size limit.
bool within_size_limit(std::size_t length) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    return length <= limit.rlim_cur;
}

// Puts back what a failed in-place write may have changed; the error stays the write's.
void restore_in_place(int fd, const std::string& old_bytes, off_t old_size) {
    int error = errno;
    write_all_at(fd, old_bytes, 0);
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > old_size) truncate_fd(fd, old_size);
    sync_fd(fd);
    errno = error;
}

// The folder takes no new file, or the file has other names that must see the new bytes:
// rewrite it in place. Nothing is cut first: the space and the size limit are checked
// before a byte changes, the new bytes go over the old ones in one write (what is left of
// the old file past them is filled with line ends in the same write, up to a page), then
// the file is synced and only then trimmed. A failed write puts the old bytes back.
SaveOutcome write_in_place(const Place& place, std::string_view bytes, const SaveHooks& hooks) {
    Descriptor file;
    int fd;
    do {
        fd = ::openat(place.dir(), place.leaf.c_str(),
                      O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(SaveResult::CannotCreate, errno);
    file.reset(fd);
    // The name may have changed since it was checked: never write anything but a file,
    // and, when the caller looked at the file, nothing but that file as it was.
    struct stat st;
    if (::fstat(fd, &st) != 0) return failure(SaveResult::CannotCreate, errno);
    if (!S_ISREG(st.st_mode)) return failure(SaveResult::CannotCreate, refusal_error(st));
    if (hooks.expected && !(hooks.expected->exists && stamp_of(st) == *hooks.expected)) {
        return changed_meanwhile();
    }
    if (hooks.on_created) hooks.on_created();

    const off_t old_size = st.st_size;
    std::string image(bytes);
    std::size_t old_length = static_cast<std::size_t>(old_size);
    std::size_t fill_to = std::min(old_length, std::max(image.size(), IN_PLACE_PAGE));
    if (fill_to > image.size()) image.append(fill_to - image.size(), hooks.in_place_fill);

    if (!within_size_limit(image.size())) return failure(SaveResult::WriteFailed, EFBIG);
    if (image.size() > old_length &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(image.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return failure(SaveResult::WriteFailed, errno);
    }
    std::string old_bytes(std::min(old_length, image.size()), '\0');
    if (!read_all_at(fd, old_bytes, 0)) return failure(SaveResult::WriteFailed, errno);

    if (!write_all_at(fd, image, 0) || !sync_fd(fd)) {
        int error = errno;
        restore_in_place(fd, old_bytes, old_size);
        return failure(SaveResult::WriteFailed, error);
    }
    // The file is whole now; a trim that fails leaves it whole with the fill behind it.
    if (old_size > static_cast<off_t>(bytes.size()) &&
        (!truncate_fd(fd, static_cast<off_t>(bytes.size())) || !sync_fd(fd))) {
        return failure(SaveResult::WriteFailed, errno);
    }
    SaveOutcome outcome = stamp_whole_file(fd, hooks);
    if (outcome.result != SaveResult::Saved) return outcome;
    hand_over(file, hooks, outcome);
    return outcome;
}

// The way without hard links: each free name opened exclusively and written directly; a
// failed write removes the half copy.
SaveOutcome create_in_turn(int dir, const std::string& leaf, int first_suffix,
                           std::string_view bytes, mode_t mode, std::string& used_leaf,
                           const TemporaryNote& on_temporary) {
    for (int suffix = first_suffix; suffix <= COPY_SUFFIX_MAX; ++suffix) {
        std::string candidate = numbered_name(leaf, suffix);
        int fd;
        do {
            fd = ::openat(dir, candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failure(SaveResult::CannotCreate, errno);
        }
        PendingTemporary copy(dir);
        copy.take(fd, candidate);
        if (on_temporary) on_temporary(dir, candidate.c_str());
        SaveOutcome outcome = finish(fd, bytes, SaveHooks{});
        if (outcome.result != SaveResult::Saved || !hand_over(copy.file, SaveHooks{}, outcome)) {
            return outcome;
        }
        copy.placed();
        used_leaf = candidate;
        sync_directory(dir);
        return outcome;
    }
    return failure(SaveResult::CannotCreate, EEXIST);
}

}  // namespace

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

int open_folder_component(int at, const char* name) {
    int fd;
    do {
        fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool numbered_name(std::string_view base, int suffix, char* out, std::size_t room) {
    char digits[12];
    std::size_t count = 0;
    for (unsigned n = static_cast<unsigned>(suffix); suffix > 0 && n > 0; n /= 10) {
        digits[count++] = static_cast<char>('0' + n % 10);
    }
    const std::size_t length = base.size() + (count > 0 ? count + 1 : 0);
    if (suffix < 0 || length >= room) return false;
    std::memcpy(out, base.data(), base.size());
    std::size_t at = base.size();
    if (count > 0) out[at++] = '.';
    while (count > 0) out[at++] = digits[--count];
    out[at] = '\0';
    return true;
}

std::string numbered_name(const std::string& base, int suffix) {
    std::string name(base.size() + 12, '\0');
    numbered_name(base, suffix, name.data(), name.size());
    name.resize(std::strlen(name.c_str()));
    return name;
}

bool link_may_be_followed(const struct stat& folder, const struct stat& link) {
    bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

FileStamp stamp_of(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime_seconds = st.st_mtim.tv_sec;
    stamp.mtime_nanoseconds = st.st_mtim.tv_nsec;
    return stamp;
}

FileStamp file_stamp(const std::string& name) {
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) return stamp_of(st);
    FileStamp stamp;
    stamp.exists = errno != ENOENT && errno != ENOTDIR;
    return stamp;
}

SaveOutcome replace_file(const std::string& name, std::string_view bytes, const SaveHooks& hooks) {
    Place place;
    int error = 0;
    if (!resolve_links(name, place, error)) return failure(SaveResult::CannotCreate, error);
    const int dir = place.dir();
    const char* leaf = place.leaf.c_str();

    struct stat old {};
    bool existed = ::fstatat(dir, leaf, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existed && errno != ENOENT) return failure(SaveResult::CannotCreate, errno);
    if (existed) {
        // Never open a folder, FIFO or device: opening a FIFO could wait forever.
        if (!S_ISREG(old.st_mode)) return failure(SaveResult::CannotCreate, refusal_error(old));
    }
    // Told at once; the rename looks again.
    if (hooks.expected && !holds_expected(dir, leaf, *hooks.expected)) return changed_meanwhile();
    if (existed) {
        // A file that could not be written in place is not replaced either.
        if (::faccessat(dir, leaf, W_OK, AT_EACCESS) != 0) {
            return failure(SaveResult::CannotCreate, errno);
        }
        // A file with several names is one file under each: all of them get the new bytes.
        if (hooks.rewrite_in_place && old.st_nlink > 1) return write_in_place(place, bytes, hooks);
    }

    PendingTemporary temp(dir);
    if (!temp.create(place.leaf)) {
        int create_error = errno;
        if (hooks.rewrite_in_place && existed &&
            (create_error == EACCES || create_error == EPERM)) {
            return write_in_place(place, bytes, hooks);
        }
        return failure(SaveResult::CannotCreate, create_error);
    }
    if (hooks.on_created) hooks.on_created();

    if (!copy_attributes(temp.file.get(), existed, old)) {
        return failure(SaveResult::WriteFailed, errno);
    }
    SaveOutcome outcome = finish(temp.file.get(), bytes, hooks);
    if (outcome.result != SaveResult::Saved) return outcome;
    // A kept descriptor stays the temporary's until the file has its name.
    if (!hooks.keep_descriptor && !temp.file.close())
        return failure(SaveResult::WriteFailed, errno);
    SaveOutcome placed = place_temporary(dir, temp, leaf, hooks.expected);
    if (!placed.kept_aside.empty())
        placed.kept_aside = beside(save_target(name), placed.kept_aside);
    if (placed.result != SaveResult::Saved) return placed;
    if (hooks.keep_descriptor) outcome.fd = temp.file.release();
    sync_directory(dir);
    return outcome;
}

SaveOutcome create_new_file(const std::string& base, std::string_view bytes, std::string& used_name,
                            mode_t mode, const TemporaryNote& on_temporary) {
    Place place;
    if (!place_of(base, place)) return failure(SaveResult::CannotCreate, errno);
    std::string used_leaf;
    SaveOutcome outcome =
        create_new_file_in(place.dir(), place.leaf, bytes, used_leaf, mode, on_temporary);
    if (outcome.result == SaveResult::Saved) used_name = beside(base, used_leaf);
    return outcome;
}

SaveOutcome create_new_file_in(int folder, const std::string& leaf, std::string_view bytes,
                               std::string& used_leaf, mode_t mode,
                               const TemporaryNote& on_temporary) {
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos) {
        return failure(SaveResult::CannotCreate, EINVAL);
    }
    // Told last, once the temporary below has gone or taken its name.
    struct Untold {
        const TemporaryNote& note;
        int folder;
        ~Untold() {
            if (note) note(folder, nullptr);
        }
    } untold{on_temporary, folder};
    // Linked to its free name at the end, and removed either way.
    PendingTemporary temp(folder);
    if (!temp.create(leaf)) return failure(SaveResult::CannotCreate, errno);
    if (on_temporary) on_temporary(folder, temp.name().c_str());
    if (::fchmod(temp.file.get(), mode & ~current_umask()) != 0) {
        return failure(SaveResult::WriteFailed, errno);
    }
    SaveOutcome outcome = finish(temp.file.get(), bytes, SaveHooks{});
    if (outcome.result != SaveResult::Saved || !hand_over(temp.file, SaveHooks{}, outcome)) {
        return outcome;
    }
    const FileStamp stamp = outcome.stamp;

    // link never replaces a name and never follows one: a taken name fails with EEXIST.
    for (int suffix = 0; suffix <= COPY_SUFFIX_MAX; ++suffix) {
        std::string candidate = numbered_name(leaf, suffix);
        if (::linkat(folder, temp.name().c_str(), folder, candidate.c_str(), 0) == 0) {
            used_leaf = candidate;
            sync_directory(folder);
            outcome = SaveOutcome{};
            outcome.stamp = stamp;
            return outcome;
        }
        if (errno == EPERM || errno == EOPNOTSUPP) {
            // A file system without hard links: create the name itself exclusively.
            ::unlinkat(folder, temp.name().c_str(), 0);
            temp.placed();
            return create_in_turn(folder, leaf, suffix, bytes, mode, used_leaf, on_temporary);
        }
        if (errno != EEXIST) return failure(SaveResult::CannotCreate, errno);
    }
    return failure(SaveResult::CannotCreate, EEXIST);
}

StaleTemporaries::StaleTemporaries(const std::string& name) {
    Place place;
    int error = 0;
    if (!resolve_links(name, place, error)) return;
    prefix_ = temp_prefix(place.leaf);
    in_named_folder_ = !place.followed_link;
    folder_ = place.folder.release();
}

StaleTemporaries::~StaleTemporaries() {
    if (folder_ >= 0) ::close(folder_);
}

bool StaleTemporaries::remove_if_one(const char* entry) const {
    std::string_view entry_name(entry);
    if (folder_ < 0 || entry_name.size() != prefix_.size() + TEMP_SUFFIX_SIZE ||
        !entry_name.starts_with(prefix_) ||
        !std::all_of(entry_name.begin() + static_cast<long>(prefix_.size()), entry_name.end(),
                     is_temp_suffix_char)) {
        return false;
    }
    int fd = ::openat(folder_, entry, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st, now;
    // Only a file of this user's that a save marked as this very temporary (so never a file
    // another program left under the name), that no save holds, and still the one under the
    // name.
    const bool removed =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        carries_mark(fd, entry_name) && lock_temporary(fd) &&
        ::fstatat(folder_, entry, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
        now.st_dev == st.st_dev && ::unlinkat(folder_, entry, 0) == 0;
    ::close(fd);
    return removed;
}

int StaleTemporaries::remove_all() const {
    if (folder_ < 0) return 0;
    FolderEntries entries(folder_, ".");
    int removed = 0;
    while (const char* entry = entries.next()) {
        if (remove_if_one(entry)) ++removed;
    }
    return removed;
}

int remove_stale_temporaries(const std::string& name) {
    return StaleTemporaries(name).remove_all();
}

bool mark_temporary(int fd, std::string_view leaf) {
    return ::fsetxattr(fd, TEMPORARY_ATTRIBUTE, leaf.data(), leaf.size(), 0) == 0;
}

namespace {
// Whether `leaf` in `dir`, through a final link, is the file `stamp` describes, unchanged.
bool names_file(int dir, const char* leaf, const FileStamp& stamp) {
    struct stat st;
    return ::fstatat(dir, leaf, &st, 0) == 0 && stamp_of(st) == stamp;
}
}  // namespace

bool remove_if_unchanged(const std::string& name, const FileStamp& stamp) {
    Place place;
    if (!place_of(name, place)) return false;
    const int dir = place.dir();
    const char* leaf = place.leaf.c_str();
    if (!names_file(dir, leaf, stamp)) return false;
    std::string aside;
    for (int tries = 0; tries < 100 && aside.empty(); ++tries) {
        std::string candidate =
            "." + place.leaf.substr(0, TEMP_STEM_MAX) + ASIDE_MARK + random_suffix();
        if (::renameat2(dir, leaf, dir, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            aside = candidate;
        } else if (swap_unsupported(errno)) {
            // No rename that keeps a name's file: the look just made is the last one.
            return ::unlinkat(dir, leaf, 0) == 0;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (aside.empty()) return false;
    if (names_file(dir, aside.c_str(), stamp)) return ::unlinkat(dir, aside.c_str(), 0) == 0;
    // Another file was renamed over the name between the look and the move: it goes back.
    if (::renameat2(dir, aside.c_str(), dir, leaf, RENAME_NOREPLACE) != 0) {
        move_to_free_name(dir, aside, place.leaf);
    }
    return false;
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
