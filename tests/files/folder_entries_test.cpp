// Listing a folder from its descriptor: every name once however many buffers the folder
// takes, "." and ".." left out, and no names from a folder that cannot be opened.
#include "files/folder_entries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

using test_support::TempDir;
using test_support::write_file;

std::vector<std::string> listed(FolderEntries& entries) {
    std::vector<std::string> names;
    while (const char* name = entries.next()) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FolderEntries, GivesEveryNameOnceThroughManyBuffersFromThePathOrTheFoldersDescriptor) {
    TempDir dir;
    // Names of every length up to the longest a name may have: many times one buffer.
    for (std::size_t length = 1; length <= 255; ++length)
        write_file(dir / std::string(length, 'n'), "");
    write_file(dir / ".hidden", "");
    const std::vector<std::string> expected = dir.names();
    ASSERT_EQ(expected.size(), 256u);

    FolderEntries by_path(AT_FDCWD, dir.path().c_str());
    EXPECT_GE(by_path.folder(), 0);
    EXPECT_EQ(listed(by_path), expected);
    // As the state folder is listed: "." of the descriptor its judge opened.
    const int judged = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(judged, 0);
    FolderEntries by_descriptor(judged, ".");
    ::close(judged);
    EXPECT_EQ(listed(by_descriptor), expected);
    EXPECT_EQ(by_descriptor.next(), nullptr);  // and stays done
}

TEST(FolderEntries, NoNamesFromAnEmptyFolderOrOneThatCannotBeOpened) {
    TempDir dir;
    write_file(dir / "FILE", "");
    ASSERT_EQ(::mkdir((dir / "EMPTY").c_str(), 0700), 0);
    struct Case {
        std::string path;
        bool opens;
    };
    for (const Case& c :
         {Case{dir / "EMPTY", true}, Case{dir / "MISSING", false}, Case{dir / "FILE", false}}) {
        SCOPED_TRACE(c.path);
        FolderEntries entries(AT_FDCWD, c.path.c_str());
        EXPECT_EQ(entries.folder() >= 0, c.opens);
        EXPECT_EQ(entries.next(), nullptr);
    }
}

}  // namespace
