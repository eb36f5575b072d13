// The walk behind open_private_folder: one folder at a time, each judged by the descriptor
// it was opened as. Only openat, fstat, fstatat, mkdirat, readlinkat and close, into
// buffers of fixed size, so the crash handler walks by it too.
#include "files/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/fd_io.h"
#include "files/file_path.h"
#include "text/bounded_text.h"
#include "text/charset.h"
#include "text/wording.h"

namespace {
// Symbolic links followed before giving up, as the kernel does.
constexpr int LINK_HOPS_MAX = 40;

// What is left to walk, and the folders walked so far as a path for the messages. What a
// walk writes lies at the front, so a short path touches as few pages of the stack as it can.
struct Walk {
    std::size_t next = 0;  // where the next component of `rest` starts
    std::size_t walked_size = 0;
    char name[NAME_MAX + 1];  // the component at hand
    char rest[PATH_MAX];
    char walked[PATH_MAX];
};

// The next component of the walk other than "." into walk.name; false when none is left
// (or one is too long: then errno is ENAMETOOLONG).
bool next_component(Walk& walk, bool& too_long) {
    too_long = false;
    for (;;) {
        while (walk.rest[walk.next] == '/') ++walk.next;
        if (walk.rest[walk.next] == '\0') return false;
        std::size_t end = walk.next;
        while (walk.rest[end] != '/' && walk.rest[end] != '\0') ++end;
        const std::size_t length = end - walk.next;
        if (length > NAME_MAX) {
            too_long = true;
            return false;
        }
        std::memcpy(walk.name, walk.rest + walk.next, length);
        walk.name[length] = '\0';
        walk.next = end;
        if (std::strcmp(walk.name, ".") != 0) return true;
    }
}

// Whether a component other than "." is left after the one at hand.
bool components_left(const Walk& walk) {
    for (std::size_t at = walk.next; walk.rest[at] != '\0'; ++at) {
        if (walk.rest[at] == '/') continue;
        if (walk.rest[at] == '.' && (walk.rest[at + 1] == '/' || walk.rest[at + 1] == '\0')) {
            continue;
        }
        return true;
    }
    return false;
}

// Starts the path the messages name afresh at the root or the working folder.
void walk_from(Walk& walk, bool absolute) {
    walk.walked[0] = absolute ? '/' : '.';
    walk.walked[1] = '\0';
    walk.walked_size = 1;
}

void walk_into(Walk& walk, const char* name) {
    const std::size_t length = std::strlen(name);
    const bool at_root = walk.walked_size == 1 && walk.walked[0] == '/';
    if (walk.walked_size + length + 2 > sizeof walk.walked) return;  // the walk fails anyway
    if (!at_root) walk.walked[walk.walked_size++] = '/';
    std::memcpy(walk.walked + walk.walked_size, name, length + 1);
    walk.walked_size += length;
}

// `target` in place of what was walked of `walk.rest`, before what is left of it.
bool splice_link(Walk& walk, const char* target, std::size_t length) {
    const std::size_t left = std::strlen(walk.rest + walk.next);
    if (length + 1 + left + 1 > sizeof walk.rest) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memmove(walk.rest + length + 1, walk.rest + walk.next, left + 1);
    std::memcpy(walk.rest, target, length);
    walk.rest[length] = '/';
    walk.next = 0;
    return true;
}

// The rule: the folder judged belongs to this user and no one else may write in it; a
// folder on the way to it belongs to this user or to root, and no one else may write in it
// unless it is sticky (where no one may move another's entry, as in /tmp).
FolderFault judge(const struct stat& st, bool last) {
    const uid_t me = ::geteuid();
    const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (last) {
        if (st.st_uid != me) return FolderFault::OthersFolder;
        return others_write ? FolderFault::OthersMayWrite : FolderFault::None;
    }
    if (st.st_uid != me && st.st_uid != 0) return FolderFault::OthersFolder;
    if (others_write && !(st.st_mode & S_ISVTX)) return FolderFault::OthersMayWrite;
    return FolderFault::None;
}

// Ends the walk with `fault` about the folder walked last; -1.
int refuse(FolderVerdict& verdict, const Walk& walk, FolderFault fault, int error, bool last,
           int open_fd) {
    if (open_fd >= 0) ::close(open_fd);
    verdict.fault = fault;
    verdict.error = error;
    verdict.on_the_way = !last;
    std::memcpy(verdict.at, walk.walked, walk.walked_size + 1);
    return -1;
}

// Opens the folder the walk starts from and judges it; -1 when it fails.
int open_start(Walk& walk, bool absolute, FolderVerdict& verdict) {
    walk_from(walk, absolute);
    const bool last = !components_left(walk);
    int fd = open_folder_component(AT_FDCWD, absolute ? "/" : ".");
    if (fd < 0) return refuse(verdict, walk, FolderFault::Error, errno, last, -1);
    struct stat st;
    if (::fstat(fd, &st) != 0) return refuse(verdict, walk, FolderFault::Error, errno, last, fd);
    FolderFault fault = judge(st, last);
    if (fault != FolderFault::None) return refuse(verdict, walk, fault, 0, last, fd);
    return fd;
}

// The link walk.name in the open folder `at`, as the protected rule allows: its target put
// in its place in the walk. Gives the folder to go on from (a fresh start for an absolute
// target, else `at` itself), or -1 when the walk ends here.
// Out of line: its room for the link's target is on the stack only while a link is followed.
[[gnu::noinline]] int follow_link(Walk& walk, int at, const struct stat& link, int& hops,
                                  FolderVerdict& verdict) {
    const bool last = !components_left(walk);
    struct stat folder;
    if (::fstat(at, &folder) != 0)
        return refuse(verdict, walk, FolderFault::Error, errno, last, at);
    if (!link_may_be_followed(folder, link)) {
        walk_into(walk, walk.name);
        return refuse(verdict, walk, FolderFault::OthersLink, 0, last, at);
    }
    if (++hops > LINK_HOPS_MAX) return refuse(verdict, walk, FolderFault::Error, ELOOP, last, at);
    char target[PATH_MAX];
    ssize_t length = ::readlinkat(at, walk.name, target, sizeof target - 1);
    if (length <= 0) {
        return refuse(verdict, walk, FolderFault::Error, length == 0 ? ENOENT : errno, last, at);
    }
    target[length] = '\0';
    if (!splice_link(walk, target, static_cast<std::size_t>(length))) {
        return refuse(verdict, walk, FolderFault::Error, errno, last, at);
    }
    if (target[0] != '/') return at;
    ::close(at);
    return open_start(walk, true, verdict);
}
}  // namespace

int open_private_folder(const char* path, bool make_missing, FolderVerdict& verdict) {
    verdict.fault = FolderFault::None;
    verdict.error = 0;
    verdict.on_the_way = false;
    verdict.at[0] = '\0';
    Walk walk;
    const std::size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof walk.rest) {
        walk_from(walk, false);
        return refuse(verdict, walk, FolderFault::Error, length == 0 ? ENOENT : ENAMETOOLONG, true,
                      -1);
    }
    std::memcpy(walk.rest, path, length + 1);
    int current = open_start(walk, path[0] == '/', verdict);
    int hops = 0;
    bool too_long = false;
    while (current >= 0 && next_component(walk, too_long)) {
        const bool last = !components_left(walk);
        int fd = open_folder_component(current, walk.name);
        if (fd < 0 && errno == ENOENT && make_missing) {
            if (::mkdirat(current, walk.name, 0700) != 0 && errno != EEXIST) {
                walk_into(walk, walk.name);
                return refuse(verdict, walk, FolderFault::Error, errno, last, current);
            }
            fd = open_folder_component(current, walk.name);
        }
        if (fd < 0) {
            const int error = errno;
            struct stat link;
            if (::fstatat(current, walk.name, &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(link.st_mode)) {
                current = follow_link(walk, current, link, hops, verdict);
                continue;
            }
            walk_into(walk, walk.name);
            return refuse(verdict, walk, FolderFault::Error, error, last, current);
        }
        ::close(current);
        walk_into(walk, walk.name);
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return refuse(verdict, walk, FolderFault::Error, errno, last, fd);
        FolderFault fault = judge(st, last);
        if (fault != FolderFault::None) return refuse(verdict, walk, fault, 0, last, fd);
        current = fd;
    }
    if (too_long) return refuse(verdict, walk, FolderFault::Error, ENAMETOOLONG, true, current);
    if (current >= 0) std::memcpy(verdict.at, walk.walked, walk.walked_size + 1);
    return current;
}

std::size_t folder_fault_words(const FolderVerdict& verdict, bool utf8, char* out,
                               std::size_t room, Language language, const WordGlyphs* glyphs) {
    BoundedText reason(out, room);
    switch (verdict.fault) {
        case FolderFault::None:
            break;
        case FolderFault::Error:
            reason.add(error_text(verdict.error));
            break;
        case FolderFault::OthersFolder:
            if (verdict.on_the_way) {
                reason.add_with_name(words(Wording::FolderOnTheWayOthers, language), verdict.at,
                                     utf8, glyphs);
            } else {
                reason.add_words(words(Wording::FolderOthers, language), glyphs);
            }
            break;
        case FolderFault::OthersMayWrite:
            if (verdict.on_the_way) {
                reason.add_with_name(words(Wording::OthersMayWriteIn, language), verdict.at, utf8,
                                     glyphs);
            } else {
                reason.add_words(words(Wording::OthersMayWriteInIt, language), glyphs);
            }
            break;
        case FolderFault::OthersLink:
            reason.add_with_name(words(Wording::OthersLink, language), verdict.at, utf8, glyphs);
            break;
    }
    return reason.size();
}

std::string folder_fault_message(const FolderVerdict& verdict, Language language) {
    // Room for a folder's name, and the words around it in three bytes a character at most.
    char words[PATH_MAX + 512];
    const Charset locale = charset_from_locale();
    const WordGlyphs glyphs = WordGlyphs::of(locale);
    folder_fault_words(verdict, locale.is_utf8(), words, sizeof words, language, &glyphs);
    return words;
}
