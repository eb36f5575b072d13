// Finding the copies kept of a sheet and offering the newest. A copy is read with every
// check a sheet gets, so opening one is no shortcut past them, and saving it goes through
// every check a save makes.
#include "app/recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/kept_copy.h"
#include "editor/dialogue.h"
#include "files/file_path.h"
#include "files/file_stamp.h"
#include "files/folder_entries.h"
#include "files/private_folder.h"
#include "files/regular_file.h"
#include "files/remove_if_unchanged.h"
#include "files/temporaries.h"
#include "sheet/sheet_file.h"
#include "sheet/sheet_name.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {
// Far more than a sheet and its copies hold.
constexpr std::size_t COMPARE_READ_MAX = 1 << 20;

struct Candidate {
    std::string name;
    timespec modified{};
    bool is_link = false;  // opened through its link, which the protected rule let through
    bool regular = true;   // else a folder or a FIFO: not a sheet, named as such
};

// Whether the copy `leaf` in the open folder `dir` may be opened at all: a link
// (`is_link`) only as the safe writer would follow it in that folder.
bool may_be_opened(int dir, const char* leaf, bool& is_link) {
    struct stat link, folder;
    if (::fstatat(dir, leaf, &link, AT_SYMLINK_NOFOLLOW) != 0) return false;
    is_link = S_ISLNK(link.st_mode);
    return !is_link || (::fstat(dir, &folder) == 0 && link_may_be_followed(folder, link));
}

// The same for the copy `name`, by its name.
bool may_be_opened(const std::string& name, bool& is_link) {
    const int dir = ::open(directory_of(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool may = may_be_opened(dir, base_of(name).c_str(), is_link);
    ::close(dir);
    return may;
}

// The copies of the sheet named `base` in the folder `path` of the open folder `at`, with
// their modification times (links held to the protected rule), named as in `folder`. Each
// is looked at in the folder listed, through its descriptor. The temporaries of `removing`,
// which lie in this very folder, go as they are met.
void collect(int at, const char* path, const std::string& folder, const std::string& base,
             std::vector<Candidate>& out, const StaleTemporaries* removing = nullptr) {
    FolderEntries listed(at, path);
    const int dir = listed.folder();
    while (const char* entry = listed.next()) {
        if (removing && removing->remove_if_one(entry)) continue;
        if (kept_copy_base(entry) != base) continue;
        std::string name = folder == "." ? entry : folder + "/" + entry;
        bool is_link = false;
        struct stat st;
        if (!may_be_opened(dir, entry, is_link) || ::fstatat(dir, entry, &st, 0) != 0) continue;
        if (!S_ISREG(st.st_mode)) {
            if (!is_link) out.push_back({name, st.st_mtim, false, false});
            continue;
        }
        if (st.st_uid != ::geteuid()) continue;  // another user's is never offered
        out.push_back({name, st.st_mtim, is_link, true});
    }
}

// Whether the folder `path`, looked at by its name only, holds a name that a copy of the
// sheet could have there (`base()` names it). Most state folders hold none, or are not
// there at all: then the walk the folder rule takes, and the listing through the folder it
// judged that alone counts, are left out.
template <typename Base>
bool may_hold_copy(const std::string& path, Base&& base) {
    FolderEntries listed(AT_FDCWD, path.c_str());
    while (const char* entry = listed.next()) {
        if (kept_copy_base(entry) == base()) return true;
    }
    return false;
}

bool newer(const Candidate& a, const Candidate& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    return a.modified.tv_nsec > b.modified.tv_nsec;
}

// A file opened once and read from that descriptor: what is compared, asked about and
// loaded is that file, whatever is renamed over its name meanwhile.
class OpenedFile {
  public:
    OpenedFile() = default;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile() { close(); }

    // Opens `name` (through a final link only when `follow_link`) and reads it.
    bool open(const std::string& name, bool follow_link) {
        close();
        fd_ = open_for_reading(name, follow_link);
        return fd_ >= 0 && read();
    }
    // Reads it again from its start: true when it is a regular file, read whole.
    bool read() {
        return fd_ >= 0 &&
               read_open_file(fd_, bytes, COMPARE_READ_MAX).result == RegularRead::Read &&
               ::fstat(fd_, &st) == 0;
    }
    // A regular file of this user's that holds a sheet, as last read: `sheet` gets it.
    bool users_sheet(ExpenseSheet& sheet) const {
        make_blank_sheet(sheet);
        return st.st_uid == ::geteuid() &&
               load_sheet_image(bytes, sheet).result == LoadResult::Loaded;
    }

    std::string bytes;
    struct stat st {};

  private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};
}  // namespace

FoundCopies find_kept_copies(const std::string& sheet_name,
                             const std::vector<std::string>& state_folders) {
    std::vector<Candidate> candidates;
    // A copy is written beside the name given (not beside a link's target).
    const std::string beside = directory_of(sheet_name);
    const StaleTemporaries temporaries(sheet_name);
    if (temporaries.in_named_folder()) {
        // Listed once for both, through the folder the temporaries' rule opened.
        collect(temporaries.folder(), ".", beside, base_of(sheet_name), candidates, &temporaries);
    } else {
        collect(AT_FDCWD, beside.c_str(), beside, base_of(sheet_name), candidates);
        temporaries.remove_all();  // they lie where the name leads, or nowhere
    }
    // A copy's name in a state folder comes from the sheet's full path, so it is worked out
    // (from the working folder) only once a state folder holds a name at all.
    std::string state_base;
    auto base = [&]() -> const std::string& {
        if (state_base.empty()) state_base = base_of(state_copy_base(".", sheet_name));
        return state_base;
    };
    for (const std::string& state : state_folders) {
        if (!may_hold_copy(state, base)) continue;
        // Listed through the very descriptor the folder rule judged.
        FolderVerdict verdict;
        const int judged = open_private_folder(state.c_str(), false, verdict);
        if (judged < 0) continue;
        collect(judged, ".", state, base(), candidates);
        ::close(judged);
    }
    std::sort(candidates.begin(), candidates.end(), newer);
    if (candidates.empty()) return {};  // the usual start: nothing kept, nothing to read

    OpenedFile on_disk;
    const bool sheet_read = on_disk.open(sheet_name, true);
    FoundCopies found;
    for (const Candidate& candidate : candidates) {
        OpenedFile copy;
        ExpenseSheet kept;
        if (!candidate.regular) {
            found.not_sheets.push_back(candidate.name);
            continue;
        }
        // Judged by the file opened, not by the name looked at: the two may differ by now.
        const bool opened = copy.open(candidate.name, candidate.is_link);
        // The sheet's own file under a copy's name (the sheet a link to it, or one of its
        // hard links) is no copy: removing it would take the sheet.
        if (opened && sheet_read && same_file(copy.st, on_disk.st)) continue;
        if (opened && copy.st.st_uid != ::geteuid()) continue;
        if (!opened || !copy.users_sheet(kept)) {
            found.not_sheets.push_back(candidate.name);
            continue;
        }
        if (sheet_read && copy.bytes == on_disk.bytes) {
            // Nothing in it that the sheet lacks; only the very file compared goes.
            remove_if_unchanged(candidate.name, stamp_of(copy.st));
            continue;
        }
        found.offered.push_back(candidate.name);
    }
    return found;
}

Answer<bool> Recovery::offer(Console& console, const FoundCopies& found, ExpenseSheet& sheet) {
    for (const std::string& name : found.not_sheets) {
        const std::string shown = shown_name(name, on_screen(console.charset()));
        show_at_cursor(console, "\n" + words_with(Wording::NotASheetLeft, shown.c_str()));
    }
    // The copy asked about is opened now and held: Y loads what that descriptor reads.
    OpenedFile copy;
    ExpenseSheet kept;
    std::size_t index = 0;
    for (bool is_link = false; index < found.offered.size(); ++index) {
        const std::string& name = found.offered[index];
        if (may_be_opened(name, is_link) && copy.open(name, is_link) && copy.users_sheet(kept)) {
            break;
        }
    }
    if (index == found.offered.size()) {
        if (!found.not_sheets.empty()) end_line(console);
        return KEPT;
    }
    const std::string& newest = found.offered[index];
    const std::string shown = shown_name(newest, on_screen(console.charset()));
    std::string question = "\n" + words_with(Wording::WorkKeptIn, shown.c_str());
    std::size_t others = found.offered.size() - 1 - index;
    if (others == 1) question += "\n" + std::string(words(Wording::OneOtherCopy));
    if (others > 1) question += "\n" + words_with(Wording::OtherCopies, others);
    question += "\n" + std::string(words(Wording::OpenCopy));
    for (;;) {
        show_at_cursor(console, question);
        Answer<bool> yes = ask_yes_no(console);
        if (yes.ended()) return ENDED;
        // The question stays on the user's normal screen: its line ends here.
        end_line(console);
        if (!*yes) return false;
        const std::string asked_about = copy.bytes;
        if (!copy.read() || !copy.users_sheet(kept)) return false;
        if (copy.bytes == asked_about) break;
        // It changed while the question waited: what it holds now is asked about afresh.
    }
    sheet.records = kept.records;
    sheet.odometer_start = kept.odometer_start;
    opened_ = newest;
    opened_stamp_ = stamp_of(copy.st);
    return true;
}

void Recovery::forget_opened() {
    if (opened_.empty()) return;
    remove_if_unchanged(opened_, opened_stamp_);
    opened_.clear();
}
