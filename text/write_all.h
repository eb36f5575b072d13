// Writing every byte to a descriptor, however many calls it takes: the one loop behind the
// terminal's output, the program's plain messages and the safe file writer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

// Writes all of `bytes` to `fd`, going on after a signal interrupts a write. False when a
// write fails (errno says why; EIO when a write took nothing). Async-signal-safe, so a
// signal handler may use it to put the terminal back.
bool write_all(int fd, std::string_view bytes);
// The same at `offset` of the file, leaving the file offset as it was (pwrite).
bool write_all_at(int fd, std::string_view bytes, off_t offset);
