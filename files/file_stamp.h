// File stamps: how a save, a removal and recovery tell that a name still holds the very
// file they looked at.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// What tells one file from another and a file from its later self: device, inode, size
// and modification time. A name with no file has exists false.
struct FileStamp {
    bool exists = false;
    bool regular = false;  // a regular file, the only kind a save replaces
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtime_seconds = 0;
    long mtime_nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `name` names now, through links. A name that cannot be looked at
// for another reason than a missing file counts as a file of its own (exists true, zeros).
FileStamp file_stamp(const std::string& name);
FileStamp stamp_of(const struct stat& st);

// Whether two looks saw one file: the same device and inode.
bool same_file(const struct stat& a, const struct stat& b);
// The same file under two names: the same name, or one a link to the other.
bool same_file(const std::string& a, const std::string& b);
// For each of `names`, the place among them of the first that names the same file (the same
// device and inode, through links), its own place when none before it does. A name with no
// file, or one that cannot be looked at, names no file and so stands alone.
std::vector<std::size_t> first_names_of_files(std::span<const std::string> names);
