// The read-all and write-all loops: only read, write, their positional forms, poll and
// errno, so a signal handler may write with them.
#include "files/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/wording.h"

namespace {
// `write_some(data, size, done)` writes part of what is left once, as write(2) does. A
// descriptor that another program handed over non-blocking (a pipe read slowly) is waited
// for, as a blocking one would be.
template <typename WriteSome>
bool write_in_turn(int fd, std::string_view bytes, WriteSome write_some) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write_some(bytes.data() + done, bytes.size() - done, done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd writable{fd, POLLOUT, 0};
                if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Fills `bytes` as far as the file goes, `read_some(data, size, done)` reading once.
template <typename ReadSome>
bool read_in_turn(std::string& bytes, ReadSome read_some) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = read_some(bytes.data() + done, bytes.size() - done, done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}
}  // namespace

bool write_all(int fd, std::string_view bytes) {
    return write_in_turn(fd, bytes, [fd](const char* data, std::size_t size, std::size_t) {
        return ::write(fd, data, size);
    });
}

bool write_all_at(int fd, std::string_view bytes, off_t offset) {
    return write_in_turn(fd, bytes, [fd, offset](const char* data, std::size_t size, std::size_t done) {
        return ::pwrite(fd, data, size, offset + static_cast<off_t>(done));
    });
}

bool read_up_to(int fd, std::string& bytes, std::size_t limit) {
    bytes.resize(limit);
    return read_in_turn(
        bytes, [fd](char* data, std::size_t size, std::size_t) { return ::read(fd, data, size); });
}

bool read_all_at(int fd, std::string& bytes, off_t offset) {
    return read_in_turn(bytes, [fd, offset](char* data, std::size_t size, std::size_t done) {
        return ::pread(fd, data, size, offset + static_cast<off_t>(done));
    });
}

const char* error_text(int error) {
    const char* words = ::strerrordesc_np(error);
    return words ? words : format_of(Wording::UnknownError);
}
