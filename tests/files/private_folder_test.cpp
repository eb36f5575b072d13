// The folder rule for the state folder: every folder on the way and the folder itself as the
// rule judges them, the folders made when missing, links on the way, and the descriptor
// that is given being the folder judged, whatever is put under the name afterwards.
#include "files/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace {

using test_support::TempDir;

using test_support::OTHER_USER;

// By the time a test sees fd it is already closed, so its sign alone has meaning: 0 or more says
// the folder was opened, negative that it was refused.
struct Judged {
    int fd;
    FolderVerdict verdict;
    std::string words;
};

// The words are asked for whatever the verdict, so the tests also pin that a folder without fault
// gives an empty text. The buffer leaves 128 bytes beyond PATH_MAX because some faults put a whole
// path into the sentence.
Judged judge(const std::string& path, bool make_missing = false) {
    Judged judged{};
    judged.fd = open_private_folder(path.c_str(), make_missing, judged.verdict);
    char words[PATH_MAX + 128];
    folder_fault_words(judged.verdict, true, words, sizeof words);
    judged.words = words;
    if (judged.fd >= 0) ::close(judged.fd);
    return judged;
}

// The mode given to mkdir is cut by the umask, so chmod sets it exactly: 0777 and 01777 would
// otherwise usually lose their write bits for others. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void make_folder(const std::string& path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

TEST(PrivateFolder, OwnFoldersPassAndFoldersOthersMayWriteDoNot) {
    struct Case {
        const char* what;
        mode_t above;  // the folder on the way
        mode_t folder;
        FolderFault fault;
        bool on_the_way;
        const char* words;  // after the temporary folder's path, when on the way
    };
    // The sticky bit counts on the way but not at the end. In a sticky folder others cannot rename
    // or remove an entry they do not own, so the next folder stays in place, yet they can still
    // add files of their own, which the last folder must not allow.
    const Case cases[] = {
        {"owner only", 0700, 0700, FolderFault::None, false, ""},
        {"others may read", 0755, 0755, FolderFault::None, false, ""},
        {"a sticky folder open to all on the way", 01777, 0700, FolderFault::None, false, ""},
        {"the folder open to its group", 0755, 0770, FolderFault::OthersMayWrite, false,
         "others may write in it"},
        {"the folder open to all, even sticky", 0755, 01777, FolderFault::OthersMayWrite, false,
         "others may write in it"},
        {"a folder on the way open to all", 0777, 0700, FolderFault::OthersMayWrite, true,
         "others may write in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        make_folder(dir / "above", c.above);
        make_folder(dir / "above/flowe", c.folder);
        Judged judged = judge(dir / "above/flowe");
        EXPECT_EQ(judged.verdict.fault, c.fault);
        EXPECT_EQ(judged.fd >= 0, c.fault == FolderFault::None);
        EXPECT_EQ(judged.verdict.on_the_way, c.on_the_way);
        if (c.on_the_way) {
            // The / binds before the +, so the text expected is "others may write in " followed by
            // the full path of "above".
            EXPECT_EQ(judged.words, c.words + dir / "above");
        } else {
            EXPECT_EQ(judged.words, c.words);
        }
    }
}

TEST(PrivateFolder, FoldersOfAnotherUserAreRefusedOnTheWayAndAtTheEnd) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    TempDir dir;
    make_folder(dir / "hers", 0755);
    make_folder(dir / "hers/flowe", 0700);
    // Only the upper folder changes hands, and neither mode lets others write, so ownership on the
    // way is the one thing left to refuse.
    ASSERT_EQ(::chown((dir / "hers").c_str(), OTHER_USER, OTHER_USER), 0);
    Judged on_the_way = judge(dir / "hers/flowe");
    EXPECT_EQ(on_the_way.verdict.fault, FolderFault::OthersFolder);
    EXPECT_EQ(on_the_way.words, dir / "hers" + " belongs to another user");

    make_folder(dir / "mine", 0755);
    make_folder(dir / "mine/flowe", 0700);
    ASSERT_EQ(::chown((dir / "mine/flowe").c_str(), OTHER_USER, OTHER_USER), 0);
    Judged at_the_end = judge(dir / "mine/flowe");
    EXPECT_EQ(at_the_end.verdict.fault, FolderFault::OthersFolder);
    EXPECT_EQ(at_the_end.words, "it belongs to another user");
}

TEST(PrivateFolder, MissingFoldersAreMadeOwnerOnlyOnlyWhenAsked) {
    TempDir dir;
    Judged not_asked = judge(dir / "state/flowe");
    EXPECT_EQ(not_asked.verdict.fault, FolderFault::Error);
    EXPECT_EQ(not_asked.verdict.error, ENOENT);
    EXPECT_EQ(not_asked.words, "No such file or directory");
    // Not even the first missing folder of the path may appear when making was not asked for.
    EXPECT_FALSE(std::filesystem::exists(dir / "state"));

    EXPECT_GE(judge(dir / "state/flowe", true).fd, 0);
    for (const char* made : {"state", "state/flowe"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / made).c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
        // The mask 07777 takes in the sticky and set-id bits, so the mode must be 0700 exactly,
        // for the parent as well as the last folder.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
    }
    // A file where a folder should be is no folder to make.
    test_support::write_file(dir / "file", "x");
    Judged file = judge(dir / "file/flowe", true);
    EXPECT_EQ(file.verdict.error, ENOTDIR);
}

TEST(PrivateFolder, LinksAreFollowedOnlyWhereNoOneElseCouldHavePlantedThem) {
    TempDir dir;
    make_folder(dir / "real", 0700);
    make_folder(dir / "real/flowe", 0700);
    ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "absolute").c_str()), 0);
    // A relative target is resolved from the folder holding the link, and here the link is the
    // last name of the path, where "absolute" above is used in the middle of one.
    ASSERT_EQ(::symlink("real/flowe", (dir / "relative").c_str()), 0);
    EXPECT_GE(judge(dir / "absolute/flowe").fd, 0);
    EXPECT_GE(judge(dir / "relative").fd, 0);
    // The folder a link leads to is judged as any other.
    make_folder(dir / "open", 0777);
    ASSERT_EQ(::symlink((dir / "open").c_str(), (dir / "to-open").c_str()), 0);
    EXPECT_EQ(judge(dir / "to-open").verdict.fault, FolderFault::OthersMayWrite);

    if (::geteuid() != 0) return;  // the rest plants another user's link
    make_folder(dir / "shared", 01777);
    const std::string planted = dir / "shared/flowe";
    ASSERT_EQ(::symlink((dir / "real/flowe").c_str(), planted.c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away real/flowe, and the
    // fault would then be the folder's owner instead of the link's.
    ASSERT_EQ(::lchown(planted.c_str(), OTHER_USER, OTHER_USER), 0);
    Judged judged = judge(planted);
    EXPECT_EQ(judged.verdict.fault, FolderFault::OthersLink);
    EXPECT_EQ(judged.words, planted + " is another user's link in a folder others may write in");
}

TEST(PrivateFolder, TheDescriptorIsTheFolderJudgedWhateverTheNameHoldsLater) {
    TempDir dir;
    make_folder(dir / "flowe", 0700);
    struct stat judged_st {};
    ASSERT_EQ(::stat((dir / "flowe").c_str(), &judged_st), 0);
    FolderVerdict verdict;
    // Called directly because judge closes the descriptor, which has to outlive the rename here.
    int fd = open_private_folder((dir / "flowe").c_str(), false, verdict);
    ASSERT_GE(fd, 0);
    // Renamed, not removed, so the first folder keeps its inode and the new one cannot be given
    // the same number. Had the name been looked up again, both the inode and the mode, 0777
    // against 0700, would differ.
    std::filesystem::rename(dir / "flowe", dir / "moved");
    make_folder(dir / "flowe", 0777);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_ino, judged_st.st_ino);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::close(fd);
}

}  // namespace
