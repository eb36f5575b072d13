// A temporary as a save killed midway leaves it beside the file it was to replace: its
// bytes under its name, with the mark its save gave it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "files/temporaries.h"
#include "tests/support/files.h"

namespace test_support {

// How the save marked it: by its name alone (a temporary it wrote), or as the file stood
// (the old file it swapped out), and whether someone wrote to it after that.
enum class LeftMark { Name, AsItStood, WrittenSince };

inline void write_left_temporary(const std::string& folder, const std::string& leaf,
                                 const std::string& bytes, LeftMark how = LeftMark::Name) {
    const std::string name = folder + "/" + leaf;
    write_file(name, bytes);
    int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    if (how == LeftMark::Name) {
        mark_temporary(fd, leaf);
    } else {
        mark_as_it_stands(fd, leaf);
    }
    if (how == LeftMark::WrittenSince) (void)!::pwrite(fd, "!", 1, static_cast<off_t>(bytes.size()));
    ::close(fd);
}

}  // namespace test_support
