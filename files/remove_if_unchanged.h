// Removing a file only while it is the very file that was looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/file_stamp.h"

// Removes `name` only while it is the very file `stamp` describes, unchanged (through a
// final link, whose link then goes): it is first moved to a name of its own beside it and
// looked at there, so a file renamed over the name meanwhile is never the one removed; such
// a file goes back under the name, or under a free numbered name when that was taken again.
// True: removed.
bool remove_if_unchanged(const std::string& name, const FileStamp& stamp);
// The same for `leaf` in the open folder `dir`.
bool remove_if_unchanged_in(int dir, const std::string& leaf, const FileStamp& stamp);
// For the name a file took while it was moved aside to be removed
// (.LEAF.flowe-aside-XXXXXX, LEAF cut to the room a name has), that LEAF as cut; for any
// other name nothing. A run killed in between leaves the file there.
std::optional<std::string_view> aside_leaf(std::string_view name);
