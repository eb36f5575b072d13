// The folder's file, judged step by step on what was opened: the folder (reached as a save
// reaches it), then the file opened from it with O_NOFOLLOW and fstat on that descriptor.
// A link there is followed by hand, so that the folder it leads to is judged as well.
#include "files/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files/file_path.h"
#include "files/regular_file.h"
#include "files/save_steps.h"

using namespace save_steps;

namespace {

// Someone other than this user may write in what `st` describes: its group or the world,
// or an owner who is neither this user nor root.
bool others_may_write(const struct stat& st) {
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
    return st.st_uid != ::geteuid() && st.st_uid != 0 && (st.st_mode & S_IWUSR) != 0;
}

FolderFileRead ended(FolderFileRead::Result result, const std::string& path, int error = 0,
                     FolderFileRead::Refusal refusal = FolderFileRead::None) {
    FolderFileRead read;
    read.result = result;
    read.refusal = refusal;
    read.error = error;
    read.path = path;
    return read;
}

FolderFileRead read_in(const std::string& path, std::string& bytes, std::size_t limit, int hops) {
    Place place;
    // A folder that cannot be reached holds no file of this user's: a sheet there cannot
    // be opened either, and says why itself.
    if (!place_of(path, place)) return ended(FolderFileRead::Missing, path);
    struct stat folder;
    if (::fstat(place.dir(), &folder) != 0) return ended(FolderFileRead::CannotRead, path, errno);
    // A folder others may write holds no file of theirs until one is there: only then is
    // it refused.
    const bool open_to_others = others_may_write(folder) && (folder.st_mode & S_ISVTX) == 0;
    const int fd = open_for_reading_in(place.dir(), place.leaf.c_str(), false);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return ended(FolderFileRead::Missing, path);
        if (open_to_others) {
            return ended(FolderFileRead::Refused, path, 0, FolderFileRead::OthersMayWriteFolder);
        }
        struct stat link;
        if (error != ELOOP ||
            ::fstatat(place.dir(), place.leaf.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode)) {
            return ended(FolderFileRead::CannotRead, path, error);
        }
        if (!link_may_be_followed(folder, link)) {
            return ended(FolderFileRead::Refused, path, 0, FolderFileRead::OthersLink);
        }
        std::string to;
        if (!read_link(place.dir(), place.leaf, link.st_size, to)) {
            return ended(FolderFileRead::CannotRead, path, errno);
        }
        if (to.empty() || to.size() >= PATH_MAX) {
            return ended(FolderFileRead::CannotRead, path, to.empty() ? ENOENT : ENAMETOOLONG);
        }
        if (hops >= LINK_HOPS_MAX) return ended(FolderFileRead::CannotRead, path, ELOOP);
        return read_in(to.starts_with('/') ? to : beside(path, to), bytes, limit, hops + 1);
    }
    if (open_to_others) {
        ::close(fd);
        return ended(FolderFileRead::Refused, path, 0, FolderFileRead::OthersMayWriteFolder);
    }
    RegularRead read = read_open_file(fd, bytes, limit);
    ::close(fd);
    switch (read.result) {
        case RegularRead::NotRegular:
            return ended(FolderFileRead::NotRegular, path);
        case RegularRead::CannotOpen:
        case RegularRead::CannotRead:
            return ended(FolderFileRead::CannotRead, path, read.error);
        case RegularRead::Read:
            break;
    }
    if (read.st.st_uid != ::geteuid() && read.st.st_uid != 0) {
        bytes.clear();
        return ended(FolderFileRead::Refused, path, 0, FolderFileRead::OthersFile);
    }
    if ((read.st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        bytes.clear();
        return ended(FolderFileRead::Refused, path, 0, FolderFileRead::OthersMayWrite);
    }
    return ended(FolderFileRead::Read, path);
}

}  // namespace

FolderFileRead read_folder_file(const std::string& folder, const std::string& leaf,
                                std::string& bytes, std::size_t limit) {
    bytes.clear();
    return read_in(path_in(folder, leaf), bytes, limit, 0);
}
