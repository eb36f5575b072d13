// The write-all loop over a descriptor another program handed over non-blocking: a pipe
// read slowly gets every byte, in order, as a blocking one would. The read-up-to loop takes
// a file whole up to its limit, however its buffer grows on the way.
#include "files/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/support/files.h"

namespace {

TEST(WriteAll, NonBlockingPipeReadSlowlyGetsEveryByte) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);

    bool wrote = false;
    std::thread writer([&] {
        wrote = write_all(ends[1], bytes);
        ::close(ends[1]);
    });
    std::string got;
    char piece[4096];
    for (ssize_t n; (n = ::read(ends[0], piece, sizeof piece)) > 0;) {
        got.append(piece, static_cast<std::size_t>(n));
        if (got.size() % (64 * 1024) < sizeof piece) ::usleep(2000);  // a slow reader
    }
    writer.join();
    ::close(ends[0]);
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(got == bytes) << got.size() << " of " << bytes.size() << " bytes";
}

TEST(ReadUpTo, TakesTheFileWholeOrItsFirstLimitBytes) {
    constexpr std::size_t LIMIT = 20000;
    test_support::TempDir dir;
    for (std::size_t size : {0, 1, 4095, 4096, 4097, 8193, 19999, 20000, 20001, 70000}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + i / 509);
        test_support::write_file(dir / "f", bytes);
        int fd = ::open((dir / "f").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string got = "left from before";
        EXPECT_TRUE(read_up_to(fd, got, LIMIT));
        ::close(fd);
        EXPECT_TRUE(got == bytes.substr(0, LIMIT)) << got.size() << " bytes";
    }
}

}  // namespace
