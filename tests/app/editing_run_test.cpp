// The editing run takes what a command's outcome moves: a save updates what was last saved,
// the crash copy's image on disk and the kept copy opened at the start; a new name moves the
// lock and the crash copy's names, whether it comes before the first wait for a key or after.
#include "app/editing_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/settings.h"
#include "console/crash_copy.h"
#include "console/memory_terminal.h"
#include "sheet/sheet_file.h"
#include "tests/support/files.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

bool exists(const std::string& name) {
    return access(name.c_str(), F_OK) == 0;
}

// A sheet saved blank as `leaf` in a folder of its own, loaded and held as start-up leaves
// it, and the run on it over the in-memory terminal.
class RunOnSheet {
  public:
    explicit RunOnSheet(const std::string& leaf) : name(dir / leaf) {
        make_blank_sheet(session.sheet);
        session.sheet.file_name = name;
        save_sheet(session.sheet, {});
        blank = read_file(name);
        loaded = file_stamp(name);
        SheetLock lock;
        lock.acquire(name);
        run = std::make_unique<EditingRun>(session, std::move(lock), loaded,
                                           std::vector<std::string>{}, '.');
    }
    // The sheet opened as the program opens it, `before` done, then the editor with the
    // program's table until `keys` run out (as a hang-up ends it) or a command ends it.
    void edit(std::initializer_list<KeyCode> keys, const std::function<void()>& before = {}) {
        terminal.press(keys);
        EXPECT_TRUE(run->open_sheet(console, false).given());
        if (before) before();
        run->edit(console, editor_commands(*run, Settings{}));
    }

    TempDir dir;
    const std::string name;
    std::string blank;  // the sheet's bytes as loaded
    FileStamp loaded;
    Session session;
    MemoryTerminal terminal;
    Console console{terminal};
    std::unique_ptr<EditingRun> run;
};

TEST(EditingRun, ASaveIsTakenOnEveryPathThatSavedAndOnNoOther) {
    struct Case {
        const char* what;
        std::initializer_list<KeyCode> keys;      // after Y to the kept copy and 7 in a date
        void (*before)(const std::string& name);  // once the sheet is open
        bool saved;
    };
    const Case cases[] = {
        {"F2", {KEY_F2}, nullptr, true},
        {"Esc Y, the input ending at the exit question", {KEY_ESC, 'Y'}, nullptr, true},
        {"Esc Y Y", {KEY_ESC, 'Y', 'Y'}, nullptr, true},
        {"F2 failing: a folder under the sheet's name",
         {KEY_F2, 'x'},
         [](const std::string& name) {
             unlink(name.c_str());
             mkdir(name.c_str(), 0700);
         },
         false},
        {"F2, and no to replacing another program's file",
         {KEY_F2, 'N'},
         [](const std::string& name) {
             write_file(name + ".theirs", "theirs");
             std::rename((name + ".theirs").c_str(), name.c_str());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOnSheet r("TRIP.FLW");
        // A kept copy that differs from the sheet, opened at the start.
        ExpenseSheet kept = r.session.sheet;
        std::strcpy(kept.records[3].description, "kept");
        write_file(r.name + ".save", serialize_sheet(kept));
        r.terminal.press({'y', '7', KEY_ENTER});
        r.edit(c.keys, [&] {
            if (c.before) c.before(r.name);
        });

        const SavedFile& last = r.run->last_saved();
        if (c.saved) {
            EXPECT_EQ(last.image, read_file(r.name));
            EXPECT_EQ(last.file, file_stamp(r.name));
            EXPECT_FALSE(exists(r.name + ".save")) << "the copy opened has nothing more in it";
            EXPECT_EQ(r.run->keep_unsaved_work(), "") << "a hang-up has nothing to keep";
        } else {
            EXPECT_EQ(last.image, r.blank);
            EXPECT_EQ(last.file, r.loaded);
            EXPECT_TRUE(exists(r.name + ".save"));
        }
        // A crash keeps the work only when it differs from what was last saved.
        keep_crash_copy();
        EXPECT_EQ(exists(r.name + ".save.1"), !c.saved);
        EXPECT_EQ(exists(r.name + ".save"), !c.saved);
    }
}

TEST(EditingRun, TheLockAndTheCrashCopyFollowANewNameBeforeTheFirstWaitOrAfter) {
    struct Case {
        const char* what;
        bool before_first_wait;  // else F4 gives the name
    };
    for (const Case& c : {Case{"before the first wait", true}, Case{"F4, after it", false}}) {
        SCOPED_TRACE(c.what);
        RunOnSheet r("TRIP.DAT");
        const std::string renamed = r.dir / "TRIP.FLW";
        write_file(renamed, r.blank);  // someone's sheet under the new name, to be held
        if (c.before_first_wait) {
            r.run->take_new_name(renamed);
            r.edit({'7', KEY_ENTER});
        } else {
            r.edit({KEY_F4, 'b', '7', KEY_ENTER});
        }
        EXPECT_EQ(r.session.sheet.file_name, renamed);
        EXPECT_EQ(SheetLock().acquire(renamed).result, LockResult::HeldByOther);
        EXPECT_EQ(SheetLock().acquire(r.name).result, LockResult::Locked);
        keep_crash_copy();
        EXPECT_TRUE(exists(renamed + ".save"));
        EXPECT_FALSE(exists(r.name + ".save"));
    }
}

}  // namespace
