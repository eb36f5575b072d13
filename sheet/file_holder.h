// Who holds a sheet: the lock an editor keeps on the file it edits, as others see it. The
// holder locks byte 0 and, as a marker, one byte at offset 1 + its process id.
#pragma once

#include <sys/types.h>

#include <string>

// Whether another open file description locks the file open as `fd` from `start` on; the
// lock's start in *found.
bool lock_taken_from(int fd, off_t start, off_t* found);
// The process id the holder of the file open as `fd` shows in its marker lock, or 0 when
// none shows within a moment.
long marked_holder(int fd);
// The process holding the file `name` names: 0 when nothing holds it (or there is no
// file), -1 when it is held by a process that shows no id.
long file_holder(const std::string& name);
