// A temporary as a save killed midway leaves it beside the file it was to replace: its
// bytes under its name, with the mark its save gave it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "files/temporaries.h"
#include "tests/support/files.h"

namespace test_support {

inline void write_left_temporary(const std::string& folder, const std::string& leaf,
                                 const std::string& bytes) {
    const std::string name = folder + "/" + leaf;
    write_file(name, bytes);
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    mark_temporary(fd, leaf);
    ::close(fd);
}

}  // namespace test_support
