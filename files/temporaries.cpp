// A save's temporary is named with a mark, locked while it is written and marked with an
// attribute holding its own name, so that a later start tells a dead save's temporary
// from a living one's and from anyone else's file.
#include "files/temporaries.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>

#include "files/file_lock.h"
#include "files/file_path.h"
#include "files/folder_entries.h"
#include "files/save_steps.h"

using namespace save_steps;

namespace {

constexpr std::size_t TEMP_SUFFIX_SIZE = 6;
constexpr const char* TEMP_MARK = ".flowe-";
// The extended attribute a temporary carries from its creation: its own name, and once its
// bytes are all there "/SIZE/SECONDS.NANOSECONDS" of the file as it then stood. No name
// holds a '/', so a mark of the name alone, as older marks are, reads as it always did.
constexpr const char* TEMPORARY_ATTRIBUTE = "user.flowe.temporary";
constexpr char STAMP_SEPARATOR = '/';
// The name, and the stamp's numbers with their separators.
constexpr std::size_t MARK_MAX = NAME_MAX + 64;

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

// Whether `stamp` ("SIZE/SECONDS.NANOSECONDS") is the size and modification time of `st`;
// a stamp that does not read as one is no match, so the file counts as written since.
bool stamp_matches(std::string_view stamp, const struct stat& st) {
    long long numbers[3] = {};
    const char after_each[2] = {STAMP_SEPARATOR, '.'};
    const char* at = stamp.data();
    const char* const end = at + stamp.size();
    for (int i = 0; i < 3; ++i) {
        auto [after, error] = std::from_chars(at, end, numbers[i]);
        if (error != std::errc()) return false;
        if (i == 2) return after == end && numbers[0] == st.st_size &&
                           numbers[1] == st.st_mtim.tv_sec && numbers[2] == st.st_mtim.tv_nsec;
        if (after == end || *after != after_each[i]) return false;
        at = after + 1;
    }
    return false;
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

}  // namespace

namespace save_steps {

bool is_temporary_suffix(std::string_view text) {
    return text.size() == TEMP_SUFFIX_SIZE &&
           std::all_of(text.begin(), text.end(), is_temp_suffix_char);
}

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

bool names_own_file(int dir, const char* leaf, dev_t device, ino_t inode) {
    struct stat st;
    return ::fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == device && st.st_ino == inode;
}

}  // namespace save_steps

StaleTemporaries::StaleTemporaries(const std::string& name) {
    Place place;
    int error = 0;
    if (!resolve_links(name, place, error)) return;
    name_ = name;
    leaf_ = place.leaf;
    prefix_ = temp_prefix(place.leaf);
    in_named_folder_ = !place.followed_link;
    folder_ = place.folder.release();
}

StaleTemporaries::~StaleTemporaries() {
    if (folder_ >= 0) ::close(folder_);
}

bool is_temporary_name(std::string_view name, std::string_view leaf) {
    const std::string prefix = temp_prefix(std::string(leaf));
    return name.starts_with(prefix) && is_temporary_suffix(name.substr(prefix.size()));
}

int open_dead_temporary(int dir, const char* name, struct stat& st, MarkReads& mark) {
    int fd = ::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Only a file of this user's that a run marked as this very temporary (so never a file
    // another program left under the name), that no run holds, and still the one under the
    // name.
    mark = read_mark(fd, name);
    if (mark != MarkReads::None && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && lock_temporary(fd) &&
        names_own_file(dir, name, st.st_dev, st.st_ino)) {
        return fd;
    }
    ::close(fd);
    return -1;
}

bool StaleTemporaries::sweep(const char* entry, StaleSweep& swept) const {
    std::string_view entry_name(entry);
    if (folder_ < 0 || !entry_name.starts_with(prefix_) ||
        !is_temporary_suffix(entry_name.substr(prefix_.size()))) {
        return false;
    }
    struct stat st;
    MarkReads mark;
    const int fd = open_dead_temporary(folder_, entry, st, mark);
    if (fd < 0) return false;
    bool swept_it = false;
    if (mark == MarkReads::WrittenSince) {
        // Someone wrote into it after its save marked it (the old sheet, written in place
        // while the save swapped the new one in): their work, so it stays, named.
        const std::string kept = move_to_free_name(folder_, entry, leaf_);
        swept_it = !kept.empty();
        if (swept_it) swept.kept.push_back(beside(save_target(name_), kept));
    } else {
        swept_it = ::unlinkat(folder_, entry, 0) == 0;
        if (swept_it) ++swept.removed;
    }
    ::close(fd);
    return swept_it;
}

StaleSweep StaleTemporaries::sweep_all() const {
    StaleSweep swept;
    if (folder_ < 0) return swept;
    FolderEntries entries(folder_, ".");
    while (const char* entry = entries.next()) sweep(entry, swept);
    return swept;
}

StaleSweep remove_stale_temporaries(const std::string& name) {
    return StaleTemporaries(name).sweep_all();
}

bool mark_temporary(int fd, std::string_view leaf) {
    return ::fsetxattr(fd, TEMPORARY_ATTRIBUTE, leaf.data(), leaf.size(), 0) == 0;
}

bool mark_as_it_stands(int fd, std::string_view leaf) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    char value[MARK_MAX];
    const int size = std::snprintf(value, sizeof value, "%.*s%c%lld%c%lld.%ld",
                                   static_cast<int>(leaf.size()), leaf.data(), STAMP_SEPARATOR,
                                   static_cast<long long>(st.st_size), STAMP_SEPARATOR,
                                   static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    if (size < 0 || static_cast<std::size_t>(size) >= sizeof value) return false;
    return ::fsetxattr(fd, TEMPORARY_ATTRIBUTE, value, static_cast<std::size_t>(size), 0) == 0;
}

MarkReads read_mark(int fd, std::string_view leaf) {
    char value[MARK_MAX];
    const ssize_t size = ::fgetxattr(fd, TEMPORARY_ATTRIBUTE, value, sizeof value);
    if (size < 0) return MarkReads::None;
    const std::string_view mark(value, static_cast<std::size_t>(size));
    const std::size_t separator = mark.find(STAMP_SEPARATOR);
    if (mark.substr(0, separator) != leaf) return MarkReads::None;
    if (separator == std::string_view::npos) return MarkReads::NameOnly;
    struct stat st;
    return ::fstat(fd, &st) == 0 && stamp_matches(mark.substr(separator + 1), st)
               ? MarkReads::AsMarked
               : MarkReads::WrittenSince;
}
