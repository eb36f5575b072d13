// The kernel's directory records, read with getdents64 a buffer at a time and handed out
// one name at a time.
#include "files/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {
// A record as getdents64 writes it is laid out as glibc's dirent64: the name at d_name,
// with its zero byte, and the record's length at d_reclen.
constexpr std::size_t LENGTH_AT = offsetof(struct dirent64, d_reclen);
constexpr std::size_t NAME_AT = offsetof(struct dirent64, d_name);

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
}  // namespace

FolderEntries::FolderEntries(int at, const char* path)
    : folder_(::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

FolderEntries::~FolderEntries() {
    if (folder_ >= 0) ::close(folder_);
}

const char* FolderEntries::next() {
    for (;;) {
        if (at_ >= size_) {
            if (folder_ < 0) return nullptr;
            const ssize_t got = ::getdents64(folder_, records_, sizeof records_);
            // The end of the folder, or a read that failed: no name comes after either.
            if (got <= 0) return nullptr;
            size_ = static_cast<std::size_t>(got);
            at_ = 0;
        }
        unsigned short length;
        std::memcpy(&length, records_ + at_ + LENGTH_AT, sizeof length);
        const char* name = records_ + at_ + NAME_AT;
        // A record never has less than its name's start; one that did would loop forever.
        at_ += length > NAME_AT ? length : size_;
        if (!is_dot_or_dot_dot(name)) return name;
    }
}
