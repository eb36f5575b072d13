// Reading a whole file that a user or another program names: opened without blocking (a
// FIFO under the name answers at once) and without taking a controlling terminal, held to
// a regular file by the descriptor that is read, and read up to a limit. The sheet, its
// kept copies and the settings file are all read so.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

struct RegularRead {
    enum Result {
        Read,        // `bytes` holds the file, cut at the limit
        CannotOpen,  // `error` says why
        NotRegular,  // a folder, FIFO, device or socket
        CannotRead,  // fstat or read failed; `error` says why
    } result = CannotOpen;
    int error = 0;
    struct stat st {};  // the file read, once it is open
};

// Reads the file `name` into `bytes`: all of it up to `limit` bytes.
RegularRead read_regular_file(const std::string& name, std::string& bytes, std::size_t limit);

// Opens `name` for reading as read_regular_file does (not through a final link unless
// `follow_link`): the descriptor, or -1 with errno set.
int open_for_reading(const std::string& name, bool follow_link = true);
// The same for `leaf` in the open folder `dir`.
int open_for_reading_in(int dir, const char* leaf, bool follow_link);
// Reads the open file `fd` into `bytes` from its start, as read_regular_file reads a named
// one; the descriptor stays open, so the same file can be read again later whatever has
// been renamed over its name meanwhile.
RegularRead read_open_file(int fd, std::string& bytes, std::size_t limit);
