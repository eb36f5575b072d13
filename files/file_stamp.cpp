// A file's stamp, from a name or from what fstat gave.
#include "files/file_stamp.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

// Nanoseconds are kept beside the seconds, so two writes within one second can still give unequal
// stamps.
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
    // With EACCES, say, exists stays true, so the stamp never equals that of a missing file.
    stamp.exists = errno != ENOENT && errno != ENOTDIR;
    return stamp;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_file(const std::string& a, const std::string& b) {
    // Equal names match without a look, even when no file is there; different names match only
    // when both can be looked at.
    if (a == b) return true;
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && same_file(sa, sb);
}

std::vector<std::size_t> first_names_of_files(std::span<const std::string> names) {
    std::vector<std::optional<struct stat>> looked(names.size());
    std::vector<std::size_t> first(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        first[i] = i;
        struct stat st;
        // Its place in `looked` stays empty, so a missing name given twice keeps two places.
        if (::stat(names[i].c_str(), &st) != 0) continue;
        looked[i] = st;
        for (std::size_t j = 0; j < i; ++j) {
            if (looked[j] && same_file(*looked[j], st)) {
                // The scan starts at the front: for a, b and a link to a, the result is 0, 1, 0.
                first[i] = first[j];
                break;
            }
        }
    }
    return first;
}
