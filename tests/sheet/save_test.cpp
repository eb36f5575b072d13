// Saving: a new file, a replaced file, links (and links others planted in shared folders),
// hooks, in-place rewrites, the hang-up copy, leftover temporaries, paths as long as the
// system takes, and every way a save can fail leaving the old file byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "files/temporaries.h"
#include "sheet/sheet_file.h"
#include "tests/sheet/file_support.h"
#include "tests/support/held_names.h"
#include "tests/support/left_temporary.h"
#include "tests/support/rename_call.h"

using test_files::mode_of;
using test_files::read_file;
using test_files::TempDir;
using test_files::write_file;
using test_support::HeldNames;
using test_support::NameChange;
using test_support::RenameCall;

namespace {

ExpenseSheet filled_sheet(const std::string& name) {
    ExpenseSheet sheet;
    sheet.file_name = name;
    make_blank_sheet(sheet);
    std::strcpy(sheet.records[0].date, "01/02/03");
    std::strcpy(sheet.records[0].description, "Hotel");
    sheet.records[0].total = 123.45;
    sheet.odometer_start = 1000.5f;
    return sheet;
}

// An outcome as a child's exit status.
int encode(const SaveOutcome& o) {
    return static_cast<int>(o.result) * 64 + (o.error < 64 ? o.error : 63);
}
int encode(SaveResult result, int error) {
    SaveOutcome outcome;
    outcome.result = result;
    outcome.error = error;
    return encode(outcome);
}

class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

  private:
    mode_t old_;
};

// Hooks that count how often on_created ran.
struct CountingHooks {
    int created = 0;
    SaveHooks hooks;
    CountingHooks() {
        hooks.on_created = [this] { ++created; };
    }
    CountingHooks(const CountingHooks&) = delete;
};

const std::string OLD_BYTES = std::string("old sheet\0\n\r\x1a", 13) + std::string(3000, 'z');

// folder/file under dir holding OLD_BYTES with the given mode; gives the file's path.
std::string old_file_in(const TempDir& dir, const std::string& folder, const std::string& file,
                        mode_t mode) {
    std::string path = dir / folder;
    if (::mkdir(path.c_str(), 0755) != 0) return "";
    path += "/" + file;
    write_file(path, OLD_BYTES);
    ::chmod(path.c_str(), mode);
    return path;
}

}  // namespace

TEST(SaveSheet, NewFileIsWholeWithModeFromTheUmask) {
    TempDir dir;
    ScopedUmask mask(022);
    ExpenseSheet sheet = filled_sheet(dir / "NEW.FLW");
    CountingHooks counting;
    SaveOutcome outcome = save_sheet(sheet, counting.hooks);
    ASSERT_EQ(outcome.result, SaveResult::Saved);
    EXPECT_EQ(outcome.fd, -1);
    EXPECT_EQ(counting.created, 1);
    EXPECT_EQ(read_file(sheet.file_name), serialize_sheet(sheet));
    EXPECT_EQ(mode_of(sheet.file_name), 0644u);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"NEW.FLW"});
}

TEST(SaveSheet, ExistingFileIsReplacedWholeAndKeepsItsMode) {
    TempDir dir;
    ScopedUmask mask(022);
    ExpenseSheet sheet = filled_sheet(dir / "OLD.FLW");
    write_file(sheet.file_name, OLD_BYTES);  // longer than a sheet: nothing of it may stay
    // Neither a temporary's own 0600 nor a new file's 0644.
    ASSERT_EQ(::chmod(sheet.file_name.c_str(), 0640), 0);
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    EXPECT_EQ(read_file(sheet.file_name), serialize_sheet(sheet));
    EXPECT_EQ(mode_of(sheet.file_name), 0640u);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"OLD.FLW"});
}

TEST(SaveSheet, ExistingFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "THEIRS.FLW");
    write_file(sheet.file_name, OLD_BYTES);
    ASSERT_EQ(::chown(sheet.file_name.c_str(), test_files::NOBODY, test_files::NOBODY), 0);
    ASSERT_EQ(::chmod(sheet.file_name.c_str(), 0640), 0);
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    struct stat st {};
    ASSERT_EQ(::stat(sheet.file_name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, test_files::NOBODY);
    EXPECT_EQ(st.st_gid, test_files::NOBODY);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SaveSheet, SymbolicLinkStaysAndItsTargetIsReplaced) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "links").c_str(), 0700), 0);
    write_file(dir / "real/TRIP.FLW", OLD_BYTES);
    // A relative link, and a link to that link.
    ASSERT_EQ(::symlink("../real/TRIP.FLW", (dir / "links/ONE.FLW").c_str()), 0);
    ASSERT_EQ(::symlink("ONE.FLW", (dir / "links/TWO.FLW").c_str()), 0);
    ExpenseSheet sheet = filled_sheet(dir / "links/TWO.FLW");
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);

    EXPECT_EQ(read_file(dir / "real/TRIP.FLW"), serialize_sheet(sheet));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "links/TWO.FLW").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.names("links"), (std::vector<std::string>{"ONE.FLW", "TWO.FLW"}));
    EXPECT_EQ(dir.names("real"), std::vector<std::string>{"TRIP.FLW"});

    // A link whose target does not exist yet: the target is created.
    ASSERT_EQ(::symlink("../real/LATER.FLW", (dir / "links/LATER.FLW").c_str()), 0);
    sheet.file_name = dir / "links/LATER.FLW";
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    EXPECT_EQ(read_file(dir / "real/LATER.FLW"), serialize_sheet(sheet));
}

TEST(SaveSheet, RefusedNamesFailAtOnceAndTouchNothing) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "FOLDER.FLW").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir / "PIPE.FLW").c_str(), 0600), 0);  // opening it would block
    ASSERT_EQ(::symlink("LOOP.FLW", (dir / "LOOP.FLW").c_str()), 0);
    struct Case {
        std::string name;
        int error;
    };
    const Case cases[] = {
        {dir / "missing/TRIP.FLW", ENOENT}, {dir / "FOLDER.FLW", EISDIR},
        {dir / "PIPE.FLW", EINVAL},         {"/dev/null", EINVAL},
        {dir / "LOOP.FLW", ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingHooks counting;
        SaveOutcome outcome = save_sheet(filled_sheet(c.name), counting.hooks);
        EXPECT_EQ(outcome.result, SaveResult::CannotCreate);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(counting.created, 0);
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"FOLDER.FLW", "LOOP.FLW", "PIPE.FLW"}));
    EXPECT_TRUE(dir.names("FOLDER.FLW").empty());
}

TEST(SaveSheet, WriteFailingPartWayLeavesTheOldFile) {
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "FULL.FLW");
    write_file(sheet.file_name, OLD_BYTES);
    // A file-size limit below a sheet's size stands in for a full disk.
    int status = test_files::run_in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 250;
        return encode(save_sheet(sheet, {}));
    });
    EXPECT_EQ(status, encode(SaveResult::WriteFailed, EFBIG));
    EXPECT_EQ(read_file(sheet.file_name), OLD_BYTES);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"FULL.FLW"});
}

TEST(SaveSheet, ReadOnlyFolder) {
    TempDir dir;
    std::string folder = dir / "ro";
    std::string existing = old_file_in(dir, "ro", "HAVE.FLW", 0644);
    ExpenseSheet have = filled_sheet(existing);
    ExpenseSheet lack = filled_sheet(folder + "/LACK.FLW");
    // Root writes in any folder, so the saves run as an ordinary user.
    int status = test_files::run_as_user(
        [&] {
            if (::chmod(folder.c_str(), 0555) != 0) return 250;
            SaveOutcome no_file = save_sheet(lack, {});
            if (encode(no_file) != encode(SaveResult::CannotCreate, EACCES)) return 1;
            // With a writable file the save goes in place, its steps checked as usual.
            CountingHooks counting;
            SaveOutcome in_place = save_sheet(have, counting.hooks);
            if (in_place.result != SaveResult::Saved) return 2;
            return counting.created == 1 ? 0 : 3;
        },
        {dir.path(), folder, existing});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(existing), serialize_sheet(have));
    EXPECT_EQ(dir.names("ro"), std::vector<std::string>{"HAVE.FLW"});
}

TEST(SaveSheet, WriteProtectedFileIsNotReplaced) {
    TempDir dir;
    std::string folder = dir / "mine";
    std::string name = old_file_in(dir, "mine", "KEEP.FLW", 0444);
    // Root may write a 0444 file, so the save runs as the (ordinary) owner of the folder,
    // who could rename over the file but must not.
    int status = test_files::run_as_user(
        [&] {
            if (::access(folder.c_str(), W_OK) != 0) return 99;  // else the test proves nothing
            CountingHooks counting;
            SaveOutcome outcome = save_sheet(filled_sheet(name), counting.hooks);
            return counting.created == 0 ? encode(outcome) : 100;
        },
        {dir.path(), folder, name});
    EXPECT_EQ(status, encode(SaveResult::CannotCreate, EACCES));
    EXPECT_EQ(read_file(name), OLD_BYTES);
    EXPECT_EQ(mode_of(name), 0444u);
    EXPECT_EQ(dir.names("mine"), std::vector<std::string>{"KEEP.FLW"});
}

TEST(SaveSheet, BeforeRenameSeesTheFinishedFileAndMayAbandon) {
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "HOOK.FLW");
    write_file(sheet.file_name, OLD_BYTES);
    std::string seen;
    RenameCall abandon([&](int fd) {
        seen.resize(4096);
        ssize_t n = ::pread(fd, seen.data(), seen.size(), 0);
        seen.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return false;
    });
    SaveHooks hooks;
    hooks.rename_watch = &abandon;
    SaveOutcome outcome = save_sheet(sheet, hooks);
    EXPECT_EQ(outcome.result, SaveResult::WriteFailed);
    EXPECT_EQ(seen, serialize_sheet(sheet));
    EXPECT_EQ(read_file(sheet.file_name), OLD_BYTES);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"HOOK.FLW"});
}

TEST(SaveSheet, KeptDescriptorIsTheFileNowUnderTheName) {
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "KEPT.FLW");
    write_file(sheet.file_name, OLD_BYTES);
    SaveHooks hooks;
    hooks.keep_descriptor = true;
    SaveOutcome outcome = save_sheet(sheet, hooks);
    ASSERT_EQ(outcome.result, SaveResult::Saved);
    ASSERT_GE(outcome.fd, 0);
    struct stat by_fd {
    }, by_name{};
    ASSERT_EQ(::fstat(outcome.fd, &by_fd), 0);
    ASSERT_EQ(::stat(sheet.file_name.c_str(), &by_name), 0);
    EXPECT_EQ(by_fd.st_ino, by_name.st_ino);
    EXPECT_EQ(by_fd.st_nlink, 1u);
    ::close(outcome.fd);
}

// What another program does between the caller's look at the name and the rename: the
// save's own hook runs there, so the race is certain. Only the file that was looked at,
// unchanged, is ever replaced; whatever else stands there then stays as it is.
struct MeanwhileCase {
    const char* what;
    bool sheet_existed;
    std::function<void(const TempDir&)> meanwhile;  // nullptr: nothing happens
    SaveResult result;
    const char* sheet_bytes;  // what SHEET.FLW holds afterwards: "old", "new", "other"
};

TEST(SaveSheet, OnlyTheFileThatWasLookedAtIsReplaced) {
    const std::string OTHER = "another program's work";
    const MeanwhileCase cases[] = {
        {"unchanged", true, nullptr, SaveResult::Saved, "new"},
        {"new sheet, name still free", false, nullptr, SaveResult::Saved, "new"},
        {"new sheet, another saved it first", false,
         [&](const TempDir& d) { write_file(d / "SHEET.FLW", OTHER); }, SaveResult::Changed,
         "other"},
        {"renamed over from outside", true,
         [&](const TempDir& d) {
             write_file(d / "ELSE", OTHER);
             ::rename((d / "ELSE").c_str(), (d / "SHEET.FLW").c_str());
         },
         SaveResult::Changed, "other"},
        {"rewritten in place", true,
         [&](const TempDir& d) {
             std::ofstream(d / "SHEET.FLW", std::ios::binary | std::ios::app) << "x";
         },
         SaveResult::Changed, "old+x"},
        {"made a link to another file", true,
         [&](const TempDir& d) {
             write_file(d / "NOTES.TXT", OTHER);
             ::unlink((d / "SHEET.FLW").c_str());
             ::symlink("NOTES.TXT", (d / "SHEET.FLW").c_str());
         },
         SaveResult::Changed, "other"},
        {"removed", true, [&](const TempDir& d) { ::unlink((d / "SHEET.FLW").c_str()); },
         SaveResult::Changed, "none"},
    };
    for (const MeanwhileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ExpenseSheet sheet = filled_sheet(dir / "SHEET.FLW");
        if (c.sheet_existed) write_file(sheet.file_name, OLD_BYTES);
        RenameCall meanwhile([&](int) {
            if (c.meanwhile) c.meanwhile(dir);
            return true;
        });
        SaveHooks hooks;
        hooks.expected = file_stamp(sheet.file_name);
        hooks.rename_watch = &meanwhile;
        EXPECT_EQ(save_sheet(sheet, hooks).result, c.result);
        const std::string now = read_file(sheet.file_name);
        const std::string want = c.sheet_bytes;
        if (want == "new") {
            EXPECT_EQ(now, serialize_sheet(sheet));
        } else if (want == "other") {
            EXPECT_EQ(now, OTHER);
        } else if (want == "old+x") {
            EXPECT_EQ(now, OLD_BYTES + "x");
        } else {
            EXPECT_FALSE(std::filesystem::exists(sheet.file_name));
        }
        if (std::filesystem::exists(dir / "NOTES.TXT")) {
            EXPECT_EQ(read_file(dir / "NOTES.TXT"), OTHER);
        }
        // No temporary is left, and no file but the ones the case made.
        for (const std::string& name : dir.names()) {
            EXPECT_TRUE(name == "SHEET.FLW" || name == "NOTES.TXT") << name;
        }
    }
}

TEST(SaveSheet, ThroughALinkTheTargetIsTheFileLookedAt) {
    // The look follows the link as the save does: the target is replaced, the link stays.
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "LINK.FLW");
    write_file(dir / "TARGET.FLW", OLD_BYTES);
    ASSERT_EQ(::symlink("TARGET.FLW", sheet.file_name.c_str()), 0);
    SaveHooks hooks;
    hooks.expected = file_stamp(sheet.file_name);
    EXPECT_EQ(save_sheet(sheet, hooks).result, SaveResult::Saved);
    EXPECT_EQ(read_file(dir / "TARGET.FLW"), serialize_sheet(sheet));
    struct stat st {};
    ASSERT_EQ(::lstat(sheet.file_name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"LINK.FLW", "TARGET.FLW"}));
}

TEST(SaveSheet, InPlaceRewriteWritesOnlyTheFileThatWasLookedAt) {
    // A file with two names is rewritten in place: a file that replaced it meanwhile is
    // not written, and the in-place path checks what it opened.
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "LINKED.FLW");
    write_file(sheet.file_name, OLD_BYTES);
    ASSERT_EQ(::link(sheet.file_name.c_str(), (dir / "ALSO.FLW").c_str()), 0);
    SaveHooks hooks;
    hooks.expected = file_stamp(sheet.file_name);
    std::ofstream(sheet.file_name, std::ios::binary | std::ios::app) << "x";
    EXPECT_EQ(save_sheet(sheet, hooks).result, SaveResult::Changed);
    EXPECT_EQ(read_file(dir / "ALSO.FLW"), OLD_BYTES + "x");
    hooks.expected = file_stamp(sheet.file_name);
    EXPECT_EQ(save_sheet(sheet, hooks).result, SaveResult::Saved);
    EXPECT_EQ(read_file(dir / "ALSO.FLW"), serialize_sheet(sheet));
}

TEST(SaveSheetCopy, TakesTheFirstFreeNameAndNeverReplacesOrFollows) {
    TempDir dir;
    ScopedUmask mask(022);
    ExpenseSheet sheet = filled_sheet(dir / "TRIP.FLW");
    write_file(sheet.file_name, OLD_BYTES);

    std::string copy;
    ASSERT_EQ(save_sheet_copy(sheet, copy).result, SaveResult::Saved);
    EXPECT_EQ(copy, dir / "TRIP.FLW.save");
    EXPECT_EQ(read_file(copy), serialize_sheet(sheet));
    EXPECT_EQ(mode_of(copy), 0644u);

    // .save is taken and .save.1 is a dangling link: neither is written through.
    ASSERT_EQ(::symlink("ELSEWHERE", (dir / "TRIP.FLW.save.1").c_str()), 0);
    sheet.records[1].total = 9.0;
    ASSERT_EQ(save_sheet_copy(sheet, copy).result, SaveResult::Saved);
    EXPECT_EQ(copy, dir / "TRIP.FLW.save.2");
    EXPECT_EQ(read_file(copy), serialize_sheet(sheet));

    EXPECT_EQ(read_file(sheet.file_name), OLD_BYTES);
    EXPECT_NE(read_file(dir / "TRIP.FLW.save"), serialize_sheet(sheet));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"TRIP.FLW", "TRIP.FLW.save", "TRIP.FLW.save.1",
                                                     "TRIP.FLW.save.2"}));
}

TEST(SaveSheetCopy, NoFolderToWriteInFails) {
    TempDir dir;
    std::string copy = "unset";
    SaveOutcome outcome = save_sheet_copy(filled_sheet(dir / "gone/TRIP.FLW"), copy);
    EXPECT_EQ(outcome.result, SaveResult::CannotCreate);
    EXPECT_EQ(outcome.error, ENOENT);
    EXPECT_EQ(copy, "unset");
}

namespace {

// A sticky folder that everybody may write, like /tmp, owned by root, with a victim's
// folder beside it. As root the links get their owners; the saves run as the victim.
class SharedFolder : public ::testing::Test {
  protected:
    static constexpr uid_t OTHER = test_files::NOBODY - 1;  // the user who plants links
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "links of another user need root to plant";
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(shared().c_str(), 0777), 0);
        ASSERT_EQ(::chmod(shared().c_str(), 01777), 0);
        ASSERT_EQ(::mkdir(home().c_str(), 0700), 0);
        write_file(home() + "/.bashrc", OLD_BYTES);
        ASSERT_EQ(::chown(home().c_str(), test_files::NOBODY, test_files::NOBODY), 0);
        ASSERT_EQ(::chown((home() + "/.bashrc").c_str(), test_files::NOBODY, test_files::NOBODY),
                  0);
    }
    std::string shared() const { return dir_ / "shared"; }
    std::string home() const { return dir_ / "home"; }
    void plant(const std::string& name, const std::string& target, uid_t owner) {
        std::string link = shared() + "/" + name;
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    }
    // The victim's save through shared/name, as an exit status (0: saved).
    int save_as_victim(const std::string& name) {
        ExpenseSheet sheet = filled_sheet(shared() + "/" + name);
        return test_files::run_as_user([&] { return encode(save_sheet(sheet, {})); }, {});
    }
    TempDir dir_;
};

TEST_F(SharedFolder, AnotherUsersLinkIsNeverWrittenThrough) {
    struct Case {
        const char* name;
        const char* target;  // under home
        uid_t owner;
        bool followed;
    };
    const Case cases[] = {
        {"TRIP.TXT", "/.bashrc", OTHER, false},             // an existing file of the victim's
        {"LATER.TXT", "/.profile", OTHER, false},           // a dangling link would create it
        {"OWN.FLW", "/OWN.FLW", test_files::NOBODY, true},  // the victim's own link
        {"ROOTS.FLW", "/ROOTS.FLW", 0, true},               // the folder owner's link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plant(c.name, home() + c.target, c.owner);
        int status = save_as_victim(c.name);
        if (c.followed) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(read_file(home() + c.target).substr(0, 3), "FLW");
        } else {
            EXPECT_EQ(status, encode(SaveResult::CannotCreate, EACCES));
        }
    }
    EXPECT_EQ(read_file(home() + "/.bashrc"), OLD_BYTES);
    EXPECT_EQ(::access((home() + "/.profile").c_str(), F_OK), -1);
    // Nothing was written beside the links either, and every link stays a link.
    EXPECT_EQ(dir_.names("shared"),
              (std::vector<std::string>{"LATER.TXT", "OWN.FLW", "ROOTS.FLW", "TRIP.TXT"}));
}

TEST_F(SharedFolder, AnotherUsersLinkOnTheWayToTheFolderIsNotFollowedEither) {
    plant("evil", home(), OTHER);
    plant("mine", home(), test_files::NOBODY);
    plant("via", shared() + "/evil", test_files::NOBODY);  // the victim's own link to it
    EXPECT_EQ(save_as_victim("evil/TRIP.FLW"), encode(SaveResult::CannotCreate, EACCES));
    EXPECT_EQ(save_as_victim("via/TRIP.FLW"), encode(SaveResult::CannotCreate, EACCES));
    EXPECT_EQ(::access((home() + "/TRIP.FLW").c_str(), F_OK), -1);
    EXPECT_EQ(save_as_victim("mine/TRIP.FLW"), 0);
    EXPECT_EQ(read_file(home() + "/TRIP.FLW").substr(0, 3), "FLW");
}

TEST_F(SharedFolder, LinksInAFolderThatIsNotSharedKeepWorking) {
    // The same foreign link in a folder without the sticky bit is followed as before.
    ASSERT_EQ(::chmod(shared().c_str(), 0777), 0);
    plant("TRIP.FLW", home() + "/.bashrc", OTHER);
    EXPECT_EQ(save_as_victim("TRIP.FLW"), 0);
    EXPECT_EQ(read_file(home() + "/.bashrc").substr(0, 3), "FLW");
}

// A file with two names, so a save rewrites it in place (as in a read-only folder).
std::string linked_sheet(const TempDir& dir, const std::string& bytes) {
    write_file(dir / "TRIP.FLW", bytes);
    ::link((dir / "TRIP.FLW").c_str(), (dir / "OTHER-NAME.FLW").c_str());
    return dir / "TRIP.FLW";
}

TEST(InPlaceSave, EveryNameSeesTheNewSheetAndNothingOfTheOldStays) {
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(linked_sheet(dir, OLD_BYTES));  // longer than a sheet
    struct stat before {};
    ASSERT_EQ(::stat(sheet.file_name.c_str(), &before), 0);
    CountingHooks counting;
    SaveOutcome outcome = save_sheet(sheet, counting.hooks);
    ASSERT_EQ(outcome.result, SaveResult::Saved);
    EXPECT_EQ(counting.created, 1);
    EXPECT_EQ(read_file(sheet.file_name), serialize_sheet(sheet));
    EXPECT_EQ(read_file(dir / "OTHER-NAME.FLW"), serialize_sheet(sheet));
    struct stat after {};
    ASSERT_EQ(::stat(sheet.file_name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(outcome.stamp, stamp_of(after));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"OTHER-NAME.FLW", "TRIP.FLW"}));
}

// An in-place save that cannot be whole fails before it changes a byte.
TEST(InPlaceSave, OverTheFileSizeLimitLeavesTheOldBytes) {
    struct Case {
        const char* what;
        std::size_t old_size;
        rlim_t limit;
    };
    const Case cases[] = {
        {"limit below both", 3000, 1000},
        {"old file fits, new one does not", 1000, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string old_bytes = OLD_BYTES.substr(0, c.old_size);
        ExpenseSheet sheet = filled_sheet(linked_sheet(dir, old_bytes));
        int status = test_files::run_in_child([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 250;
            return encode(save_sheet(sheet, {}));
        });
        EXPECT_EQ(status, encode(SaveResult::WriteFailed, EFBIG));
        EXPECT_EQ(read_file(sheet.file_name), old_bytes);
    }
}

TEST(InPlaceSave, ReadOnlyFolderUnderAFileSizeLimitLeavesTheOldSheet) {
    TempDir dir;
    std::string folder = dir / "ro";
    std::string existing = old_file_in(dir, "ro", "HAVE.FLW", 0644);
    ExpenseSheet old_sheet = filled_sheet(existing);
    const std::string old_bytes = serialize_sheet(old_sheet);
    write_file(existing, old_bytes);
    ExpenseSheet sheet = old_sheet;
    for (ExpenseRecord& r : sheet.records) r.total = 5;
    int status = test_files::run_as_user(
        [&] {
            if (::chmod(folder.c_str(), 0555) != 0) return 250;
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {1000, 1000};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 251;
            return encode(save_sheet(sheet, {}));
        },
        {dir.path(), folder, existing});
    EXPECT_EQ(status, encode(SaveResult::WriteFailed, EFBIG));
    EXPECT_EQ(read_file(existing), old_bytes);
}

TEST(Temporaries, StartUpRemovesOnlyTheSheetsUnheldOnes) {
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "TRIP.FLW");
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    const char* const stale = ".TRIP.FLW.flowe-k3Xw9Q";
    const char* const held = ".TRIP.FLW.flowe-Ab12Cd";
    // Names of the same shape without the mark are the user's or another program's.
    const char* const kept[] = {".TRIP.FLW.flowe-toolong", ".OTHER.FLW.flowe-k3Xw9Q",
                                ".TRIP.FLW.backup", ".TRIP.FLW.old001"};
    for (const char* name : {stale, held}) {
        test_support::write_left_temporary(dir.path(), name, "half a sheet");
    }
    for (const char* name : kept) write_file(dir / name, serialize_sheet(sheet));
    // A save in progress holds its temporary (another open file description's lock).
    int fd = ::open((dir / held).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);

    EXPECT_EQ(remove_stale_temporaries(sheet.file_name), 1);
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{".OTHER.FLW.flowe-k3Xw9Q", ".TRIP.FLW.backup",
                                        ".TRIP.FLW.flowe-Ab12Cd", ".TRIP.FLW.flowe-toolong",
                                        ".TRIP.FLW.old001", "TRIP.FLW"}));
    ::close(fd);
    EXPECT_EQ(remove_stale_temporaries(sheet.file_name), 1);
    EXPECT_EQ(read_file(sheet.file_name), serialize_sheet(sheet));
}

TEST(Temporaries, StartUpRemovesEveryStaleOneInAFolderOfManyNames) {
    // Far more names than one read of the folder holds, removed while it is read.
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "TRIP.FLW");
    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    constexpr int STALE = 300;
    for (int i = 0; i < STALE; ++i) {
        const std::string suffix = std::to_string(100000 + i);  // six digits
        test_support::write_left_temporary(dir.path(), ".TRIP.FLW.flowe-" + suffix, "half a sheet");
        write_file(dir / ("OTHER" + std::to_string(i)), "");
    }
    EXPECT_EQ(remove_stale_temporaries(sheet.file_name), STALE);
    std::vector<std::string> names = dir.names();
    EXPECT_EQ(names.size(), STALE + 1u);
    EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                             [](const std::string& name) { return name.starts_with("."); }));
}

// A save of `dir`/SHEET.FLW (which must exist) over the file there now, with another
// program's file holding `bytes` renamed over the name just before the exchange, which
// then brings it out under the temporary's name.
class TheirsRenamedOverFirst final : public RenameWatch {
  public:
    TheirsRenamedOverFirst(const TempDir& dir, std::string bytes)
        : dir_(dir), bytes_(std::move(bytes)) {
        hooks.expected = file_stamp(dir / "SHEET.FLW");
        hooks.rename_watch = this;
    }
    bool before_rename(int) override {
        write_file(dir_ / "THEIRS", bytes_);
        return ::rename((dir_ / "THEIRS").c_str(), (dir_ / "SHEET.FLW").c_str()) == 0;
    }
    SaveHooks hooks;

  private:
    const TempDir& dir_;
    const std::string bytes_;
};

// Whether `change` is the second exchange of a save: the swap back.
bool swapping_back(const NameChange& change, int& exchanges) {
    return std::string_view(change.call) == "renameat2" && change.flags == RENAME_EXCHANGE &&
           ++exchanges == 2;
}

TEST(Temporaries, AnotherProgramsFileThatAKilledSaveLeftUnderATemporarysNameStays) {
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "SHEET.FLW");
    write_file(sheet.file_name, OLD_BYTES);
    int status = test_files::run_in_child([&] {
        // Killed between the exchange and the swap back.
        int exchanges = 0;
        HeldNames held([&](const NameChange& change) {
            if (swapping_back(change, exchanges)) ::raise(SIGKILL);
        });
        save_sheet(sheet, TheirsRenamedOverFirst(dir, "their work").hooks);
        return 0;
    });
    ASSERT_EQ(status, 128 + SIGKILL);
    std::vector<std::string> names = dir.names();
    ASSERT_EQ(names.size(), 2u);
    ASSERT_TRUE(names[0].starts_with(".SHEET.FLW.flowe-")) << names[0];
    ASSERT_EQ(read_file(dir / names[0]), "their work");

    // The next start on the sheet takes it for no temporary of a save.
    EXPECT_EQ(remove_stale_temporaries(sheet.file_name), 0);
    EXPECT_EQ(dir.names(), names);
    EXPECT_EQ(read_file(dir / names[0]), "their work");
}

TEST(SaveSheet, ASwapBackThatBringsOutASecondFileKeepsItBesideTheName) {
    TempDir dir;
    ExpenseSheet sheet = filled_sheet(dir / "SHEET.FLW");
    write_file(sheet.file_name, OLD_BYTES);
    // A second program's file lands on the name between the exchange and the swap back.
    int exchanges = 0;
    HeldNames held([&](const NameChange& change) {
        if (!swapping_back(change, exchanges)) return;
        write_file(dir / "SECOND", "second");
        ::rename((dir / "SECOND").c_str(), sheet.file_name.c_str());
    });
    SaveOutcome outcome = save_sheet(sheet, TheirsRenamedOverFirst(dir, "first").hooks);
    EXPECT_EQ(outcome.result, SaveResult::Changed);
    EXPECT_EQ(outcome.kept_aside, dir / "SHEET.FLW.1");
    EXPECT_EQ(read_file(sheet.file_name), "first");
    EXPECT_EQ(read_file(dir / "SHEET.FLW.1"), "second");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"SHEET.FLW", "SHEET.FLW.1"}));
}

// A path as long as the system takes, made of folders short enough to create one by one.
std::string long_relative_path(std::size_t length, const std::string& leaf) {
    std::string path;
    while (path.size() + leaf.size() < length) {
        std::size_t room = length - leaf.size() - path.size() - 1;
        std::size_t part = std::min<std::size_t>(room, 250);
        path += std::string(part, 'd') + "/";
        ::mkdir(path.c_str(), 0700);
    }
    return path + leaf;
}

TEST(LongPath, SavesReportsAndCopiesNeedNoLongerPathThanTheSheets) {
    TempDir dir;
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::string name = long_relative_path(4090, "TRIP.FLW");
    ASSERT_EQ(name.size(), 4090u);
    ExpenseSheet sheet = filled_sheet(name);
    EXPECT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    EXPECT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);  // over the old one
    std::string copy;
    EXPECT_EQ(save_sheet_copy(sheet, copy).result, SaveResult::Saved);
    EXPECT_EQ(copy, name + ".save");
    EXPECT_EQ(remove_stale_temporaries(name), 0);
    ExpenseSheet loaded;
    loaded.file_name = name;
    EXPECT_EQ(load_sheet(loaded).result, LoadResult::Loaded);
    EXPECT_EQ(serialize_sheet(loaded), serialize_sheet(sheet));
    // Removed from inside, where no path of it is too long.
    std::filesystem::remove_all(name.substr(0, name.find('/')));
    std::filesystem::current_path(old);
}

}  // namespace
