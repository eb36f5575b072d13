// The temporaries of saves that died midway: the mark a temporary carries and the removal
// of those no living save holds.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

// What a start did with the temporaries dead saves left: how many it removed, and the names
// it gave those written since their save marked them (the next free NAME.1, NAME.2 ...
// beside the file, spelt as the caller's name is), which hold someone's work and stay.
struct StaleSweep {
    int removed = 0;
    std::vector<std::string> kept;
};

// Removes the temporaries that saves of `name` left behind (a killed save leaves one) and
// that no process holds now: each temporary is locked while it is written, and marked
// (mark_temporary) as the file it is, so that a file another program left under such a
// name is never taken for one.
StaleSweep remove_stale_temporaries(const std::string& name);
// The same rule for a caller that goes through that folder's names itself, so a start lists
// the sheet's folder once: made for `name`, it holds the folder the temporaries lie in
// (`name`'s links followed; -1 when there is none) and removes a name of it that is one.
// in_named_folder: `name` is no link, so that folder is the one `name` itself names.
class StaleTemporaries {
  public:
    explicit StaleTemporaries(const std::string& name);
    ~StaleTemporaries();
    StaleTemporaries(const StaleTemporaries&) = delete;
    StaleTemporaries& operator=(const StaleTemporaries&) = delete;

    int folder() const { return folder_; }
    bool in_named_folder() const { return in_named_folder_; }
    // True when `entry`, a name in folder(), was one of them: it is gone now, or noted in
    // `swept` under the name it was given.
    bool sweep(const char* entry, StaleSweep& swept) const;
    // Lists folder() and sweeps every one.
    StaleSweep sweep_all() const;

  private:
    int folder_ = -1;
    bool in_named_folder_ = false;
    std::string name_;
    std::string leaf_;  // the file's own name in folder()
    std::string prefix_;
};
// Whether `name` is one a temporary written for `leaf` takes (.LEAF.flowe-XXXXXX, LEAF cut
// to the room a name has).
bool is_temporary_name(std::string_view name, std::string_view leaf);
// Marks the open file `fd` as the temporary named `leaf`: an extended attribute holding
// that name. False where the file system keeps no such attributes (its temporaries are
// then never removed by a later start).
bool mark_temporary(int fd, std::string_view leaf);
// The same mark with the file's size and modification time as it stands now, for a file
// whose bytes are all there: a later look tells it from the same file written since.
bool mark_as_it_stands(int fd, std::string_view leaf);
// What the mark on the open file `fd` says of it as the temporary named `leaf`.
enum class MarkReads {
    None,          // no mark, or another temporary's
    NameOnly,      // its name alone: made while it was written, or by an older Fernlowe
    AsMarked,      // its size and modification time are still those marked
    WrittenSince,  // its size or modification time changed since it was marked
};
MarkReads read_mark(int fd, std::string_view leaf);
// Opens `name` in the open folder `dir` when it is a temporary that a run of this user's
// marked as that very name, that no run holds now (its lock is taken, so none can start
// to), and still the file under the name: the descriptor, which the caller closes, with its
// fstat in `st` and what its mark says in `mark`; else -1.
int open_dead_temporary(int dir, const char* name, struct stat& st, MarkReads& mark);
