// Moving every byte to or from a descriptor, however many calls it takes: the loops behind
// the terminal's output, the program's plain messages, the data file's reader and the safe
// file writer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// Writes all of `bytes` to `fd`, going on after a signal interrupts a write. False when a
// write fails (errno says why; EIO when a write took nothing). Async-signal-safe, so a
// signal handler may use it to put the terminal back.
bool write_all(int fd, std::string_view bytes);
// The same at `offset` of the file, leaving the file offset as it was (pwrite).
bool write_all_at(int fd, std::string_view bytes, off_t offset);

// Reads until `limit` bytes or the end of the file; `bytes` gets what was read. False when
// a read fails (errno says why).
bool read_up_to(int fd, std::string& bytes, std::size_t limit);
// Reads bytes.size() bytes from `offset` of the file (pread), fewer at its end: `bytes`
// keeps what was read.
bool read_all_at(int fd, std::string& bytes, off_t offset);

// The words for an errno value, as strerror gives them in the C locale (the program's
// messages are not translated); async-signal-safe, so the crash handler says them too.
const char* error_text(int error);
