// Writing a whole file so that a failure at any step, a full disk or a kill midway never
// leaves a half-written file under the name: the data file and the reports both use it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Changed: the name no longer held the file the caller expected there (SaveHooks::expected);
// nothing was replaced.
enum class SaveResult { Saved, CannotCreate, WriteFailed, Changed };

// What tells one file from another and a file from its later self: device, inode, size
// and modification time. A name with no file has exists false.
struct FileStamp {
    bool exists = false;
    bool regular = false;  // a regular file, the only kind a save replaces
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtime_seconds = 0;
    long mtime_nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `name` names now, through links. A name that cannot be looked at
// for another reason than a missing file counts as a file of its own (exists true, zeros).
FileStamp file_stamp(const std::string& name);
FileStamp stamp_of(const struct stat& st);

struct SaveOutcome {
    SaveResult result = SaveResult::Saved;
    int error = 0;  // errno of the step that failed
    // With SaveHooks::keep_descriptor, the finished file's open descriptor (the caller
    // closes it); -1 otherwise.
    int fd = -1;
    // The finished file as it stands under the name (when Saved).
    FileStamp stamp;
    // When a file put under the name by someone else came out at the rename and could not
    // go back there (a second one had taken the name meanwhile): where it is kept now, the
    // name's folder as the caller spelt it and a free numbered name (Changed).
    std::string kept_aside;
};

struct SaveHooks {
    // Runs once the new file exists and before anything is written to it.
    std::function<void()> on_created;
    // Runs with the finished, synced file's descriptor just before it takes the name;
    // false abandons the save (the old file stays). Used to move the editor's lock.
    // A classic fcntl record lock ends when any descriptor of the file is closed, so a
    // lock taken here lasts only if keep_descriptor hands this descriptor over.
    std::function<bool(int fd)> before_rename;
    // Hand the finished file's descriptor to the caller (SaveOutcome::fd) instead of
    // closing it.
    bool keep_descriptor = false;
    // Where the folder takes no temporary, rewrite a writable file in place (which cannot
    // keep the old bytes if the write fails midway). False: such a write fails instead, so
    // the old file always survives (the reports want that).
    bool rewrite_in_place = true;
    // What stands past the new bytes of an in-place rewrite until the trim: a byte the
    // file's own reader ignores after its data.
    char in_place_fill = '\n';
    // The file the caller looked at under the name (a stamp with exists false: none).
    // When set, only that file, unchanged, is ever replaced, and a name that was free is
    // taken only while it is free; anything else found there, up to the rename itself,
    // gives SaveResult::Changed and the name keeps what it holds.
    std::optional<FileStamp> expected;
};

// The folder part of a path ("." when it has none, "/" for a file in the root) and its
// final component.
std::string directory_of(const std::string& path);
std::string base_of(const std::string& path);

// One folder `name` inside the open folder `at`, never through a link (a link there is the
// caller's to look at): an O_PATH descriptor for the *at calls, or -1 with errno set.
// Async-signal-safe.
int open_folder_component(int at, const char* name);

// The names a copy of `base` takes in turn: base itself for suffix 0, then base.1, base.2
// ... into `out` of `room` bytes with its zero byte; false when it does not fit (or the
// suffix is negative). Async-signal-safe, so the crash handler numbers its copy by it too.
bool numbered_name(std::string_view base, int suffix, char* out, std::size_t room);
std::string numbered_name(const std::string& base, int suffix);

// The rule the kernel applies with fs.protected_symlinks: in a sticky folder that others
// may write, a link is followed only when its owner is this user or the folder's owner.
bool link_may_be_followed(const struct stat& folder, const struct stat& link);

// Replaces the file `name` with `bytes`. The bytes go to a temporary beside the file
// (beside a symbolic link's target; the link stays), synced and renamed over the name. A
// new file gets mode 0666 less the umask; an existing one keeps its mode, owner and group.
// A name that is not a regular file, or a file this process may not write, is refused
// untouched. Where the folder allows no new file, or the file has more hard links than
// one, a writable file is rewritten in place (unless SaveHooks::rewrite_in_place is false).
// Every step works relative to the file's folder, so no name longer than `name` is used.
// In a sticky folder that others may write, a link is followed only when it belongs to
// this user or to the folder's owner; another's link fails with EACCES.
SaveOutcome replace_file(const std::string& name, std::string_view bytes,
                         const SaveHooks& hooks = {});

// Writes `bytes` to a file that did not exist: `base`, or when that is taken base.1,
// base.2 and so on. Never replaces anything and never follows a link; the file appears
// whole or not at all, with `mode` less the umask. `used_name` gets the name written.
// `on_temporary`, when given, hears of the file while it is being written: its folder and
// name once it exists, then nullptr once it has gone or taken its name.
using TemporaryNote = std::function<void(int folder, const char* temporary)>;
SaveOutcome create_new_file(const std::string& base, std::string_view bytes, std::string& used_name,
                            mode_t mode = 0666, const TemporaryNote& on_temporary = nullptr);
// The same in the open folder `folder` (a descriptor the caller opened and judged, as
// open_private_folder gives), under `leaf` (a final component), so nothing but that very
// folder can take the file; `used_leaf` gets the name written there.
SaveOutcome create_new_file_in(int folder, const std::string& leaf, std::string_view bytes,
                               std::string& used_leaf, mode_t mode = 0666,
                               const TemporaryNote& on_temporary = nullptr);

// Removes the temporaries that saves of `name` left behind (a killed save leaves one) and
// that no process holds now: each temporary is locked while it is written, and marked
// (mark_temporary) as the file it is, so that a file another program left under such a
// name is never taken for one. Gives how many were removed.
int remove_stale_temporaries(const std::string& name);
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
    // True when `entry`, a name in folder(), was one of them and is gone now.
    bool remove_if_one(const char* entry) const;
    // Lists folder() and removes every one; gives how many went.
    int remove_all() const;

  private:
    int folder_ = -1;
    bool in_named_folder_ = false;
    std::string prefix_;
};
// Marks the open file `fd` as the temporary named `leaf`: an extended attribute holding
// that name. False where the file system keeps no such attributes (its temporaries are
// then never removed by a later start).
bool mark_temporary(int fd, std::string_view leaf);

// Removes `name` only while it is the very file `stamp` describes, unchanged (through a
// final link, whose link then goes): it is first moved to a name of its own beside it and
// looked at there, so a file renamed over the name meanwhile is never the one removed; such
// a file goes back under the name, or under a free numbered name when that was taken again.
// True: removed.
bool remove_if_unchanged(const std::string& name, const FileStamp& stamp);

// The file a save of `name` replaces: `name`, or where its symbolic links lead, each read
// as the kernel reads it (relative to the link's folder). `name` when it is no link.
std::string save_target(const std::string& name);
