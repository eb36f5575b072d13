// One way to read a named file whole, for the sheet, its copies and the settings.
#include "files/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/fd_io.h"

namespace {
// Reads are sized by the file as it stands, so a small file takes no large buffer.
constexpr std::size_t FIRST_READ_LEAST = 4096;

RegularRead failed(RegularRead::Result result, int error) {
    RegularRead read;
    read.result = result;
    read.error = error;
    return read;
}

// The rest of the file after what `bytes` holds, up to `limit` in all; a file that grew
// since it was looked at is read on, room doubling each time.
bool read_rest(int fd, std::string& bytes, std::size_t room, std::size_t limit) {
    for (;;) {
        std::string more;
        const std::size_t had = bytes.size();
        if (!read_up_to(fd, more, room - had)) return false;
        bytes += more;
        if (bytes.size() < room || room == limit) return true;
        room = std::min(limit, room * 2);
    }
}
}  // namespace

RegularRead read_regular_file(const std::string& name, std::string& bytes, std::size_t limit) {
    bytes.clear();
    int fd = open_for_reading(name);
    if (fd < 0) return failed(RegularRead::CannotOpen, errno);
    RegularRead read = read_open_file(fd, bytes, limit);
    ::close(fd);
    return read;
}

int open_for_reading(const std::string& name, bool follow_link) {
    return open_for_reading_in(AT_FDCWD, name.c_str(), follow_link);
}

int open_for_reading_in(int dir, const char* leaf, bool follow_link) {
    int fd;
    do {
        fd = ::openat(dir, leaf, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                     (follow_link ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

RegularRead read_open_file(int fd, std::string& bytes, std::size_t limit) {
    bytes.clear();
    RegularRead read;
    read.result = RegularRead::Read;
    if (::fstat(fd, &read.st) != 0) return failed(RegularRead::CannotRead, errno);
    if (!S_ISREG(read.st.st_mode)) {
        read.result = RegularRead::NotRegular;
        return read;
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) return failed(RegularRead::CannotRead, errno);
    const std::size_t size = read.st.st_size > 0 ? static_cast<std::size_t>(read.st.st_size) : 0;
    // What the file holds now and one byte more, so a file that grew shows it.
    const std::size_t room = std::min(limit, std::max(size + 1, FIRST_READ_LEAST));
    if (!read_rest(fd, bytes, room, limit)) {
        const int error = errno;
        read.result = RegularRead::CannotRead;
        read.error = error;
    }
    return read;
}
