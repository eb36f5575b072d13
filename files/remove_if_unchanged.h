// Removing a file only while it is the very file that was looked at.
#pragma once

#include <string>

#include "files/file_stamp.h"

// Removes `name` only while it is the very file `stamp` describes, unchanged (through a
// final link, whose link then goes): it is first moved to a name of its own beside it and
// looked at there, so a file renamed over the name meanwhile is never the one removed; such
// a file goes back under the name, or under a free numbered name when that was taken again.
// True: removed.
bool remove_if_unchanged(const std::string& name, const FileStamp& stamp);
