// The lock an editor keeps on the file it works on, in one place for every layer that
// takes it, looks for it or tests for it. Byte 0 is the lock; the holder also locks one
// byte at offset 1 + its process id, past any data, as a marker that names it, because
// open-file-description locks carry no process id. Both are write locks: only a process
// that may write the file can take one, so a read lock is never a holder's. Such locks
// conflict between any two open descriptions, even in one process, and live as long as
// the description does, whichever descriptors of the file are closed meanwhile.
#pragma once

#include <sys/types.h>

inline constexpr off_t LOCK_BYTE = 0;
inline constexpr off_t HOLDER_MARKS_FROM = 1;

// Where the holder `pid` puts its marker.
inline constexpr off_t holder_mark_offset(long pid) {
    return HOLDER_MARKS_FROM + static_cast<off_t>(pid);
}

// Takes a write lock on one byte at `offset` of the file open (for writing) as `fd`; false
// with errno set when another description holds a lock there or the descriptor may not
// write.
bool lock_byte(int fd, off_t offset);
// Whether another open description holds a write lock from `start` to the end of the
// file; the first such lock's start in *found. A read lock is not seen.
bool write_lock_from(int fd, off_t start, off_t* found);
