// A folder's own file: read only when no one but its owner (this user or root) may write
// it and no one else may write its folder unless it is sticky, links followed by that
// rule too; and a file written once under its own name, never over anything, whole or
// not at all.
#include "files/folder_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "files/new_file.h"
#include "tests/support/files.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

using test_support::OTHER_USER;

struct FolderCase {
    const char* what;
    std::function<bool(const TempDir&)> make;  // false: the case cannot be made here
    FolderFileRead::Result result;
    FolderFileRead::Refusal refusal;
    const char* path;  // the file looked at, below the test's folder
};

bool made(const std::string& folder, mode_t mode) {
    return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), mode) == 0;
}

bool file_with(const std::string& name, mode_t mode) {
    write_file(name, "gst-rate = 5\n");
    return ::chmod(name.c_str(), mode) == 0;
}

bool as_root() {
    return ::geteuid() == 0;
}

TEST(FolderFile, ReadOnlyWhenNoOneElseMayWriteItOrItsFolder) {
    const FolderCase cases[] = {
        {"no file", [](const TempDir& d) { return made(d / "f", 0755); }, FolderFileRead::Missing,
         FolderFileRead::None, "f/flowe.conf"},
        {"no folder", [](const TempDir&) { return true; }, FolderFileRead::Missing,
         FolderFileRead::None, "f/flowe.conf"},
        {"the user's own",
         [](const TempDir& d) {
             return made(d / "f", 0755) && file_with(d / "f/flowe.conf", 0644);
         },
         FolderFileRead::Read, FolderFileRead::None, "f/flowe.conf"},
        {"open to its group",
         [](const TempDir& d) {
             return made(d / "f", 0755) && file_with(d / "f/flowe.conf", 0664);
         },
         FolderFileRead::Refused, FolderFileRead::OthersMayWrite, "f/flowe.conf"},
        {"open to all",
         [](const TempDir& d) {
             return made(d / "f", 0755) && file_with(d / "f/flowe.conf", 0646);
         },
         FolderFileRead::Refused, FolderFileRead::OthersMayWrite, "f/flowe.conf"},
        {"in a folder its group may write",
         [](const TempDir& d) {
             return made(d / "f", 0775) && file_with(d / "f/flowe.conf", 0644);
         },
         FolderFileRead::Refused, FolderFileRead::OthersMayWriteFolder, "f/flowe.conf"},
        // No file yet: a folder open to others refuses nothing.
        {"a folder all may write, without one",
         [](const TempDir& d) { return made(d / "f", 0777); }, FolderFileRead::Missing,
         FolderFileRead::None, "f/flowe.conf"},
        {"in a sticky folder all may write",
         [](const TempDir& d) {
             return made(d / "f", 01777) && file_with(d / "f/flowe.conf", 0644);
         },
         FolderFileRead::Read, FolderFileRead::None, "f/flowe.conf"},
        {"a folder, not a file",
         [](const TempDir& d) { return made(d / "f", 0755) && made(d / "f/flowe.conf", 0755); },
         FolderFileRead::NotRegular, FolderFileRead::None, "f/flowe.conf"},
        {"a FIFO",
         [](const TempDir& d) {
             return made(d / "f", 0755) && ::mkfifo((d / "f/flowe.conf").c_str(), 0600) == 0;
         },
         FolderFileRead::NotRegular, FolderFileRead::None, "f/flowe.conf"},
        // A link is followed, and the folder it leads to is judged as its own is.
        {"a link to the user's file elsewhere",
         [](const TempDir& d) {
             return made(d / "f", 0755) && made(d / "p", 0755) &&
                    file_with(d / "p/bc.conf", 0644) &&
                    ::symlink("../p/bc.conf", (d / "f/flowe.conf").c_str()) == 0;
         },
         FolderFileRead::Read, FolderFileRead::None, "f/../p/bc.conf"},
        {"a link into a folder others may write",
         [](const TempDir& d) {
             return made(d / "f", 0755) && made(d / "p", 0777) &&
                    file_with(d / "p/bc.conf", 0644) &&
                    ::symlink("../p/bc.conf", (d / "f/flowe.conf").c_str()) == 0;
         },
         FolderFileRead::Refused, FolderFileRead::OthersMayWriteFolder, "f/../p/bc.conf"},
        // Root may make what belongs to another user.
        {"another user's file",
         [](const TempDir& d) {
             return as_root() && made(d / "f", 0755) && file_with(d / "f/flowe.conf", 0644) &&
                    ::chown((d / "f/flowe.conf").c_str(), OTHER_USER, OTHER_USER) == 0;
         },
         FolderFileRead::Refused, FolderFileRead::OthersFile, "f/flowe.conf"},
        {"the user's file in another user's folder",
         [](const TempDir& d) {
             return as_root() && made(d / "f", 0755) && file_with(d / "f/flowe.conf", 0644) &&
                    ::chown((d / "f").c_str(), OTHER_USER, OTHER_USER) == 0;
         },
         FolderFileRead::Refused, FolderFileRead::OthersMayWriteFolder, "f/flowe.conf"},
        {"another user's link in a sticky folder",
         [](const TempDir& d) {
             return as_root() && made(d / "f", 01777) && file_with(d / "mine.conf", 0644) &&
                    ::symlink("../mine.conf", (d / "f/flowe.conf").c_str()) == 0 &&
                    ::lchown((d / "f/flowe.conf").c_str(), OTHER_USER, OTHER_USER) == 0;
         },
         FolderFileRead::Refused, FolderFileRead::OthersLink, "f/flowe.conf"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.make(dir)) {
            ASSERT_FALSE(as_root()) << "could not make the case";
            continue;
        }
        std::string bytes = "left over";
        FolderFileRead read = read_folder_file(dir / "f", "flowe.conf", bytes, 1000);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_EQ(read.path, dir / c.path);
        EXPECT_EQ(bytes, c.result == FolderFileRead::Read ? "gst-rate = 5\n" : "");
    }
}

TEST(FolderFile, TheWorkingFolderIsNamedWithoutIt) {
    TempDir dir;
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    write_file("flowe.conf", "x");
    std::string bytes;
    FolderFileRead read = read_folder_file(".", "flowe.conf", bytes, 1000);
    EXPECT_EQ(read.result, FolderFileRead::Read);
    EXPECT_EQ(read.path, "flowe.conf");
    EXPECT_EQ(bytes, "x");
    ASSERT_EQ(::chdir("/"), 0);
}

// The status of `work` run in a child, so a file-size limit stays there.
int in_child(const std::function<int()>& work) {
    pid_t child = ::fork();
    if (child == 0) _exit(work());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(CreateFile, UnderItsOwnNameAloneNeverOverAnything) {
    TempDir dir;
    SaveOutcome made = create_file(dir / "flowe.conf", "new\n", 0644);
    EXPECT_EQ(made.result, SaveResult::Saved);
    EXPECT_EQ(read_file(dir / "flowe.conf"), "new\n");
    struct stat st;
    ASSERT_EQ(::stat((dir / "flowe.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 022, 0u);

    // A taken name, by a file or by a link that leads nowhere, is left as it is.
    SaveOutcome again = create_file(dir / "flowe.conf", "other\n", 0644);
    EXPECT_EQ(again.result, SaveResult::CannotCreate);
    EXPECT_EQ(again.error, EEXIST);
    EXPECT_EQ(read_file(dir / "flowe.conf"), "new\n");
    ASSERT_EQ(::symlink("gone.conf", (dir / "link.conf").c_str()), 0);
    EXPECT_EQ(create_file(dir / "link.conf", "x", 0644).error, EEXIST);
    EXPECT_NE(::access((dir / "gone.conf").c_str(), F_OK), 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"flowe.conf", "link.conf"}));

    // A write that fails midway (a file-size limit, as a full disk) leaves no file at all.
    const int status = in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {2, 2};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 250;
        SaveOutcome cut = create_file(dir / "cut.conf", "more than two bytes\n", 0644);
        return cut.result == SaveResult::WriteFailed && cut.error == EFBIG ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"flowe.conf", "link.conf"}));
}

}  // namespace
