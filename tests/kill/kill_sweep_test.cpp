// A save killed (SIGKILL) at any moment leaves the data file byte for byte the old sheet or
// the new one, and an editor killed while it holds a sheet leaves no lock behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/sheet_lock.h"
#include "files/temporaries.h"
#include "sheet/sheet_file.h"
#include "tests/sheet/file_support.h"
#include "tests/support/rename_call.h"

namespace {

using Clock = std::chrono::steady_clock;

// How far a saving child has come; it sits in memory shared with the test, so it is still
// readable after the child is killed.
enum Step : int {
    FORKED = -1,
    SAVE_CALLED = 0,
    FILE_CREATED = 1,     // on_created ran
    ABOUT_TO_RENAME = 2,  // the rename watch was told: the new file is whole and synced
    SAVE_RETURNED = 3,
};
constexpr int STEP_COUNT = 4;

struct SharedProgress {
    std::atomic<int> step{FORKED};
};

SharedProgress* map_progress() {
    void* memory = mmap(nullptr, sizeof(SharedProgress), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return new (memory) SharedProgress;
}

ExpenseSheet sheet_a(const std::string& name) {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.file_name = name;
    return sheet;
}

// Differs from A in every record and in length, so a mix or a cut shows.
ExpenseSheet sheet_b(const std::string& name) {
    ExpenseSheet sheet = sheet_a(name);
    for (int i = 0; i < RECORD_COUNT; ++i) {
        ExpenseRecord& r = sheet.records[i];
        std::snprintf(r.date, DATE_SIZE, "%02d/11/93", i + 1);
        std::snprintf(r.description, DESCRIPTION_SIZE, "Taxi \r\n\x1a %d", i);
        r.total = 100.25 * (i + 1);
        r.other = -1.0 / (i + 1);
        r.tax_gst = 7.0;
        r.pst = 1e-300;
    }
    sheet.odometer_start = 98765.4f;
    return sheet;
}

// In a child: hold the sheet as the editor does, then save `next` (the lock moves to the
// new file). With `stop_at`, the child stops at that step until it is killed.
[[noreturn]] void saving_child(const ExpenseSheet& next, SharedProgress& progress, int stop_at) {
    auto reach = [&](int step) {
        progress.step.store(step);
        if (step == stop_at) {
            for (;;) pause();
        }
    };
    SheetLock lock;
    if (lock.acquire(next.file_name).result != LockResult::Locked) _exit(2);
    test_support::RenameCall lock_moves([&](int fd) {
        reach(ABOUT_TO_RENAME);
        return lock.adopt(fd, next.file_name);
    });
    SaveHooks hooks;
    // As the editor saves: only the file looked at is replaced, swapped in at the rename.
    hooks.expected = file_stamp(next.file_name);
    hooks.on_created = [&] { reach(FILE_CREATED); };
    hooks.rename_watch = &lock_moves;
    reach(SAVE_CALLED);
    SaveOutcome outcome = save_sheet(next, hooks);
    reach(SAVE_RETURNED);
    _exit(outcome.result == SaveResult::Saved ? 0 : 3);
}

// Median time from each step to the end of a save, in microseconds, over a few saves.
std::array<double, STEP_COUNT> time_to_end_of_save(ExpenseSheet a, ExpenseSheet b) {
    std::array<std::vector<double>, STEP_COUNT> samples;
    for (int i = 0; i < 21; ++i) {
        std::array<Clock::time_point, STEP_COUNT> at;
        test_support::RenameCall timed([&](int) {
            at[ABOUT_TO_RENAME] = Clock::now();
            return true;
        });
        SaveHooks hooks;
        hooks.expected = file_stamp(a.file_name);
        hooks.on_created = [&] { at[FILE_CREATED] = Clock::now(); };
        hooks.rename_watch = &timed;
        at[SAVE_CALLED] = Clock::now();
        save_sheet(i % 2 ? a : b, hooks);
        at[SAVE_RETURNED] = Clock::now();
        for (int s = SAVE_CALLED; s < SAVE_RETURNED; ++s) {
            samples[s].push_back(
                std::chrono::duration<double, std::micro>(at[SAVE_RETURNED] - at[s]).count());
        }
    }
    std::array<double, STEP_COUNT> median{};
    for (int s = SAVE_CALLED; s < SAVE_RETURNED; ++s) {
        std::sort(samples[s].begin(), samples[s].end());
        median[s] = samples[s][samples[s].size() / 2];
    }
    return median;
}

void spin_for(double microseconds) {
    auto until = Clock::now() + std::chrono::duration<double, std::micro>(microseconds);
    while (Clock::now() < until) {
    }
}

// Waits (without a system call, to keep the kill moment sharp) until the child reaches
// `step`; false when it never does.
bool spin_until(const SharedProgress& progress, int step) {
    auto give_up = Clock::now() + std::chrono::seconds(5);
    while (progress.step.load() < step) {
        if (Clock::now() > give_up) return false;
    }
    return true;
}

// The names in `dir` other than `keep`.
std::vector<std::string> others_in(const test_files::TempDir& dir, const std::string& keep) {
    std::vector<std::string> out = dir.names();
    out.erase(std::remove(out.begin(), out.end(), keep), out.end());
    return out;
}

// The two sheets a sweep saves in turn, in a scratch folder.
struct SweepSheets {
    test_files::TempDir dir;
    std::string name = dir / "TRIP.FLW";
    ExpenseSheet a = sheet_a(name);
    ExpenseSheet b = sheet_b(name);
    std::string a_bytes = serialize_sheet(a);
    std::string b_bytes = serialize_sheet(b);
};

// One save in a child, killed `delay` microseconds after it reached `anchor` (or stopped at
// `stop_at`): whether it reached the anchor, and how it ended.
struct KilledSave {
    bool reached = false;
    int status = 0;
    bool ok() const {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
               (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};
KilledSave kill_a_save(const ExpenseSheet& next, SharedProgress& progress, int stop_at, int anchor,
                       double delay) {
    KilledSave killed;
    progress.step.store(FORKED);
    pid_t pid = fork();
    if (pid < 0) return killed;
    if (pid == 0) saving_child(next, progress, stop_at);
    killed.reached = spin_until(progress, anchor);
    spin_for(delay);
    kill(pid, SIGKILL);
    while (waitpid(pid, &killed.status, 0) < 0) {
    }
    return killed;
}

TEST(KillSweep, EveryKillLeavesTheOldSheetOrTheNewOneAndNoLock) {
    SweepSheets sheets;
    ASSERT_FALSE(sheets.dir.path().empty());
    const auto& [dir, name, a, b, a_bytes, b_bytes] = sheets;
    ASSERT_NE(a_bytes.size(), b_bytes.size());

    ASSERT_EQ(save_sheet(a, {}).result, SaveResult::Saved);
    const std::array<double, STEP_COUNT> remaining = time_to_end_of_save(a, b);
    ASSERT_EQ(save_sheet(a, {}).result, SaveResult::Saved);
    const std::vector<std::string> before_sweep = others_in(dir, "TRIP.FLW");

    SharedProgress* progress = map_progress();
    ASSERT_NE(progress, nullptr);
    std::mt19937 random(20240611);

    // Each kill picks a step to start from and a delay after it that reaches past the end
    // of the save; a few stop the child right at a hook instead.
    constexpr int RANDOM_KILLS = 1200;
    // On a busy machine the delays land less evenly: random kills go on, up to this many,
    // until every part of the save has had its share.
    constexpr int RANDOM_KILLS_MAX = 3 * RANDOM_KILLS;
    constexpr int KILLS_AT_EACH_HOOK = 50;
    std::array<int, STEP_COUNT> killed_at{};  // the random kills, by the step reached
    auto spread_enough = [&] {
        return killed_at[FILE_CREATED] >= RANDOM_KILLS / 100 &&
               killed_at[ABOUT_TO_RENAME] >= RANDOM_KILLS / 100 &&
               killed_at[SAVE_RETURNED] >= RANDOM_KILLS / 100;
    };
    int random_kills = 0;
    int hook_kills = 0;
    bool holds_a = true;
    for (int kill_number = 0; hook_kills < 2 * KILLS_AT_EACH_HOOK; ++kill_number) {
        int stop_at = -2;  // no step
        int anchor = SAVE_CALLED;
        double delay = 0;
        bool random_kill =
            random_kills < RANDOM_KILLS || (random_kills < RANDOM_KILLS_MAX && !spread_enough());
        if (random_kill) {
            ++random_kills;
            anchor = std::uniform_int_distribution<int>(SAVE_CALLED, ABOUT_TO_RENAME)(random);
            delay = std::uniform_real_distribution<double>(0, 1.3 * remaining[anchor])(random);
        } else {
            stop_at = hook_kills < KILLS_AT_EACH_HOOK ? FILE_CREATED : ABOUT_TO_RENAME;
            anchor = stop_at;
            ++hook_kills;
        }
        const ExpenseSheet& next = holds_a ? b : a;
        const std::string& old_bytes = holds_a ? a_bytes : b_bytes;
        const std::string& new_bytes = holds_a ? b_bytes : a_bytes;

        KilledSave killed = kill_a_save(next, *progress, stop_at, anchor, delay);
        ASSERT_TRUE(killed.reached)
            << "kill " << kill_number << ": the child never reached step " << anchor;
        ASSERT_TRUE(killed.ok()) << "kill " << kill_number
                                 << ": the child failed on its own, status " << killed.status;

        int step = progress->step.load();
        if (stop_at < 0) ++killed_at[std::max(step, 0)];
        std::string on_disk = test_files::read_file(name);
        ASSERT_TRUE(on_disk == old_bytes || on_disk == new_bytes)
            << "kill " << kill_number << " at step " << step << " left " << on_disk.size()
            << " bytes that are neither sheet";
        if (step < ABOUT_TO_RENAME) {
            ASSERT_EQ(on_disk, old_bytes)
                << "kill " << kill_number << ": renamed before the file was whole";
        }
        if (step == SAVE_RETURNED) {
            ASSERT_EQ(on_disk, new_bytes)
                << "kill " << kill_number << ": a finished save is not on disk";
        }
        holds_a = on_disk == a_bytes;

        SheetLock after;
        ASSERT_EQ(after.acquire(name).result, LockResult::Locked)
            << "kill " << kill_number << " at step " << step << " left the sheet locked";
    }
    munmap(progress, sizeof(SharedProgress));

    // The sweep means something only if the random kills fell inside the save on both sides
    // of the rename as well as after it.
    std::printf(
        "%d random kills: %d before the file existed, %d while written, %d at the rename, "
        "%d after\n",
        random_kills, killed_at[SAVE_CALLED], killed_at[FILE_CREATED], killed_at[ABOUT_TO_RENAME],
        killed_at[SAVE_RETURNED]);
    EXPECT_GE(killed_at[FILE_CREATED], RANDOM_KILLS / 100);
    EXPECT_GE(killed_at[ABOUT_TO_RENAME], RANDOM_KILLS / 100);
    EXPECT_GE(killed_at[SAVE_RETURNED], RANDOM_KILLS / 100);

    // A kill can leave a temporary beside the file, but never one that passes for a sheet.
    std::vector<std::string> left = others_in(dir, "TRIP.FLW");
    for (const std::string& entry : before_sweep)
        left.erase(std::remove(left.begin(), left.end(), entry), left.end());
    for (const std::string& entry : left) {
        EXPECT_FALSE(entry.ends_with(".FLW"))
            << "a leftover temporary looks like a sheet: " << entry;
    }
    int removed = remove_stale_temporaries(name);
    std::printf("temporaries left by %d kills: %zu, removed at the next start-up: %d\n",
                random_kills + hook_kills, left.size(), removed);
    EXPECT_EQ(static_cast<std::size_t>(removed), left.size());
    EXPECT_EQ(others_in(dir, "TRIP.FLW"), before_sweep);
}

// A sheet with a second name is rewritten in place, as in a folder that takes no new file:
// a kill at any moment still leaves the old sheet or the new one, never an empty or short
// file. Between the write and the trim the new sheet may stand with line ends behind it,
// which loads as the new sheet.
TEST(KillSweep, InPlaceKillsLeaveNoEmptyOrShortSheet) {
    SweepSheets sheets;
    ASSERT_FALSE(sheets.dir.path().empty());
    const auto& [dir, name, a, b, a_bytes, b_bytes] = sheets;
    ASSERT_EQ(save_sheet(a, {}).result, SaveResult::Saved);
    ASSERT_EQ(::link(name.c_str(), (dir / "SAME.FLW").c_str()), 0);
    const std::array<double, STEP_COUNT> remaining = time_to_end_of_save(a, b);
    ASSERT_EQ(save_sheet(a, {}).result, SaveResult::Saved);

    SharedProgress* progress = map_progress();
    ASSERT_NE(progress, nullptr);
    std::mt19937 random(20241222);
    constexpr int KILLS = 200;
    // On a busy machine the delays land less evenly: kills go on, up to this many, until
    // both the old sheet and the new one have had their share.
    constexpr int KILLS_MAX = 5 * KILLS;
    int empty = 0, short_files = 0, old_whole = 0, new_whole = 0, new_before_trim = 0;
    auto spread_enough = [&] { return old_whole >= KILLS / 100 && new_whole >= KILLS / 100; };
    bool holds_a = true;
    int kill_number = 0;
    for (; kill_number < KILLS || (kill_number < KILLS_MAX && !spread_enough()); ++kill_number) {
        int anchor = std::uniform_int_distribution<int>(SAVE_CALLED, FILE_CREATED)(random);
        double delay = std::uniform_real_distribution<double>(0, 1.3 * remaining[anchor])(random);
        const ExpenseSheet& next = holds_a ? b : a;
        const std::string& old_bytes = holds_a ? a_bytes : b_bytes;
        const std::string& new_bytes = holds_a ? b_bytes : a_bytes;

        KilledSave killed = kill_a_save(next, *progress, -2, anchor, delay);
        ASSERT_TRUE(killed.reached && killed.ok()) << "kill " << kill_number;

        std::string on_disk = test_files::read_file(name);
        ASSERT_EQ(test_files::read_file(dir / "SAME.FLW"), on_disk) << "one file, two names";
        if (on_disk.empty()) ++empty;
        if (on_disk.size() < std::min(a_bytes.size(), b_bytes.size())) ++short_files;
        if (on_disk == old_bytes) {
            ++old_whole;
        } else if (on_disk == new_bytes) {
            ++new_whole;
        } else {
            ASSERT_EQ(on_disk.substr(0, new_bytes.size()), new_bytes)
                << "kill " << kill_number << " left " << on_disk.size()
                << " bytes that are neither sheet";
            ASSERT_EQ(on_disk.find_first_not_of('\n', new_bytes.size()), std::string::npos);
            ++new_before_trim;
        }
        ExpenseSheet loaded;
        loaded.file_name = name;
        ASSERT_EQ(load_sheet(loaded).result, LoadResult::Loaded);
        std::string as_loaded = serialize_sheet(loaded);
        ASSERT_TRUE(as_loaded == old_bytes || as_loaded == new_bytes) << "kill " << kill_number;
        holds_a = as_loaded == a_bytes;
        if (on_disk != as_loaded) {
            ASSERT_EQ(save_sheet(holds_a ? a : b, {}).result, SaveResult::Saved);
        }
    }
    munmap(progress, sizeof(SharedProgress));
    std::printf(
        "in-place kills: %d, empty %d, short %d; old sheet %d, new sheet %d, new sheet "
        "before its trim %d\n",
        kill_number, empty, short_files, old_whole, new_whole, new_before_trim);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(short_files, 0);
    EXPECT_GE(old_whole, KILLS / 100);
    EXPECT_GE(new_whole, KILLS / 100);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"SAME.FLW", "TRIP.FLW"}));
}

TEST(KillSweep, KilledHolderLeavesNoLock) {
    test_files::TempDir dir;
    const std::string name = dir / "TRIP.FLW";
    ASSERT_EQ(save_sheet(sheet_a(name), {}).result, SaveResult::Saved);
    for (int round = 0; round < 5; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SheetLock lock;
            char locked = lock.acquire(name).result == LockResult::Locked ? 'L' : 'F';
            if (write(ready[1], &locked, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        char answer = 0;
        ASSERT_EQ(read(ready[0], &answer, 1), 1);
        close(ready[0]);
        ASSERT_EQ(answer, 'L');
        {
            SheetLock second;
            LockOutcome held = second.acquire(name);
            EXPECT_EQ(held.result, LockResult::HeldByOther);
            EXPECT_EQ(held.holder, pid);
        }
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
        SheetLock after;
        EXPECT_EQ(after.acquire(name).result, LockResult::Locked) << "round " << round;
    }
}

}  // namespace
