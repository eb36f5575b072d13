// What the files of the safe writer share: the owners of a descriptor, a folder with a
// name in it and a save's temporary, and the steps every save takes. Only files/*.cpp
// include it; callers include the header of what they use.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "files/replace_file.h"
#include "files/save_outcome.h"

namespace save_steps {

// Copies tried after base: base.1 up to this.
constexpr int COPY_SUFFIX_MAX = 9999;
// The temporary's name keeps this much of the target's name, so it stays a valid name.
constexpr std::size_t TEMP_STEM_MAX = 200;

SaveOutcome failure(SaveResult result, int error);

// A descriptor with one owner: closed when the owner goes, unless handed on.
class Descriptor {
  public:
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(-1); }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Closes now; false with errno set when close reports the data lost. Linux releases
    // the descriptor even when close reports EINTR, and the data is synced by then.
    bool close() { return ::close(release()) == 0 || errno == EINTR; }

  private:
    int fd_ = -1;
};

// An open folder and a name inside it; closes the folder when it goes.
struct Place {
    void reset(int dir) { folder.reset(dir); }
    int dir() const { return folder.get(); }
    Descriptor folder;
    std::string leaf;
    bool followed_link = false;  // by resolve_links: the folder is a link's target's
};

// The umask without leaving it changed: the process's status file has it; setting and
// restoring it is the fallback.
mode_t current_umask();
bool sync_fd(int fd);
// Best effort: makes a rename or link durable; a folder that cannot be synced does not
// undo a file that is already whole under its name.
void sync_directory(int dir);

// A whole, synced file: its stamp, once the hook before its rename has let it go on.
SaveOutcome stamp_whole_file(int fd, const SaveHooks& hooks);
// Writes and syncs all the bytes, stamps the file and runs the hook before its rename.
SaveOutcome finish(int fd, std::string_view bytes, const SaveHooks& hooks);
// The descriptor of a finished file goes to the caller or is closed now, its close checked.
bool hand_over(Descriptor& file, const SaveHooks& hooks, SaveOutcome& outcome);
SaveOutcome changed_meanwhile();
// Whether renameat2 failed only because this file system offers no such rename.
bool swap_unsupported(int error);

// The folder walk, in file_path.cpp.

// `path` as its folder (opened) and its final component; false with errno set.
bool place_of(const std::string& path, Place& place);
// Follows `name` through symbolic links to the file that a write should replace: its
// folder, opened, and its name there.
bool resolve_links(const std::string& name, Place& place, int& error);
// The file `leaf` in the folder of `path`, that folder spelt as in `path`.
std::string beside(const std::string& path, const std::string& leaf);

// The numbered names, in numbered_name.cpp.

// Moves `from` in `dir` to the first free name of base.1, base.2 ... (from base itself when
// `first_suffix` is 0), never over a file: the name it took, or "" when it could take none.
std::string move_to_free_name(int dir, const std::string& from, const std::string& base,
                              int first_suffix = 1);

// The temporaries, in temporaries.cpp.

// TEMP_SUFFIX_SIZE letters and digits no one can guess.
std::string random_suffix();
// Whether `text` is one such suffix.
bool is_temporary_suffix(std::string_view text);
// A new file in the folder with an unpredictable name, never through a link, marked and
// locked. Returns the descriptor, or -1 with errno set. Where the file system allows it,
// the file is made without a name, marked and locked, and only then named, so no moment
// shows an unmarked temporary (which no later start would remove) or an unlocked one
// (which a start at that moment would).
int create_temporary(int dir, const std::string& stem, std::string& temp_name);
// Whether `leaf` in `dir` is the file of `device` and `inode` itself, not a link to it.
bool names_own_file(int dir, const char* leaf, dev_t device, ino_t inode);

// The file a save writes before it has its name, with one owner: unless it took its name
// (placed), it is closed and removed when the owner goes, whichever step failed. Removed
// only while its name still holds that very file: another file put there meanwhile stays.
class PendingTemporary {
  public:
    explicit PendingTemporary(int dir) : dir_(dir) {}
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;
    ~PendingTemporary() {
        file.reset(-1);
        if (holds_own()) ::unlinkat(dir_, name_.c_str(), 0);
    }
    // A new temporary beside the target, named after `stem`, locked; false with errno set.
    bool create(const std::string& stem) {
        std::string name;
        int fd = create_temporary(dir_, stem, name);
        if (fd < 0) return false;
        take(fd, name);
        return true;
    }
    // A file this save has just created exclusively under `name`.
    void take(int fd, const std::string& name) {
        file.reset(fd);
        name_ = name;
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
    }
    const std::string& name() const { return name_; }
    // Whether its name still holds the file this save wrote.
    bool holds_own() const {
        return !name_.empty() && inode_ != 0 &&
               names_own_file(dir_, name_.c_str(), device_, inode_);
    }
    // The temporary took the target's name: nothing of it is left to remove.
    void placed() { name_.clear(); }

    Descriptor file;

  private:
    int dir_;
    std::string name_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace save_steps
