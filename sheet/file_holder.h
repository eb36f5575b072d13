// Who holds a sheet: the lock an editor keeps on the file it edits (files/file_lock.h), as
// others see it.
#pragma once

#include <string>

// The process id the holder of the file open as `fd` shows in its marker lock, or 0 when
// none shows within a moment.
long marked_holder(int fd);
// The process holding the file `name` names: 0 when nothing holds it (or there is no
// file), -1 when it is held by a process that shows no id. A read lock holds nothing.
long file_holder(const std::string& name);
// The same, held by another process: the holder's id (-1 when it shows none), or 0 when
// the file is free or this process holds it.
long held_by_other(const std::string& name);
