// Going through the names in a folder without a directory stream: the C library's takes a
// 32 kB buffer from the heap, which at start-up is more than the heap holds, so it grows it
// and touches fresh pages for a folder of a few names. The kernel's records are read into a
// buffer of the lister's own instead, on the caller's stack.
#pragma once

#include <cstddef>

class FolderEntries {
  public:
    // Lists the folder `path` relative to the open folder `at` (AT_FDCWD for the working
    // folder; "." for `at` itself, which may be an O_PATH descriptor, so the names come from
    // that very folder whatever its name leads to by now).
    FolderEntries(int at, const char* path);
    ~FolderEntries();
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;

    // The folder listed, for the *at calls on its names; -1 when it could not be opened
    // (then there are no names).
    int folder() const { return folder_; }
    // The next name, "." and ".." left out; it lasts until the next call. nullptr once every
    // name has been given, or when the folder cannot be read further.
    const char* next();

  private:
    int folder_ = -1;
    std::size_t size_ = 0;  // bytes of records in `records_`
    std::size_t at_ = 0;    // where the next record starts
    alignas(8) char records_[4096];
};
