// Replacing a file: a temporary beside the target, written whole, synced, then renamed
// over the name, with every system call checked; where the folder takes no temporary, the
// file rewritten in place. Everything works relative to the target's folder, opened once,
// so a temporary never needs a longer path than the file's own.
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "files/fd_io.h"
#include "files/file_path.h"
#include "files/save_steps.h"
#include "files/temporaries.h"

using namespace save_steps;

namespace {

// An in-place rewrite of a file this short is one page: a kill cannot split it.
constexpr std::size_t IN_PLACE_PAGE = 4096;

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

// Whether `leaf` holds what the caller expected: the very file it looked at, a regular
// file and not a link, unchanged; or, for a stamp of no file, nothing at all.
bool holds_expected(int dir, const char* leaf, const FileStamp& expected) {
    struct stat st;
    if (::fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return !expected.exists && errno == ENOENT;
    }
    return expected.exists && S_ISREG(st.st_mode) && stamp_of(st) == expected;
}

// Gives the file under `leaf`, when it is the very file expected there, the mark the
// temporary `temp_leaf` carries, as the file stands, just before the two are swapped: a run
// killed after the swap then leaves a temporary the next start removes, unless someone
// wrote into it meanwhile. Any other file is never marked.
void mark_expected(int dir, const char* leaf, const FileStamp& expected,
                   const std::string& temp_leaf) {
    int fd = ::openat(dir, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && stamp_of(st) == expected) {
        mark_as_it_stands(fd, temp_leaf);
    }
    ::close(fd);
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

bool truncate_fd(int fd, off_t size) {
    while (::ftruncate(fd, size) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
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

}  // namespace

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
