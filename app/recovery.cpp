// Finding the copies kept of a sheet and offering the newest. A copy is read with every
// check a sheet gets, so opening one is no shortcut past them, and saving it goes through
// every check a save makes.
#include "app/recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "app/kept_copy.h"
#include "editor/dialogue.h"
#include "files/file_path.h"
#include "files/file_stamp.h"
#include "files/folder_entries.h"
#include "files/left_copies.h"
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
    FoundCopy copy;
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

// Whether `bytes` are a sheet written whole: they load, and write back to the very same
// bytes (a sheet cut short loads as far as it goes, but never writes back so).
bool whole_sheet(std::string_view bytes) {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    return load_sheet_image(bytes, sheet).result == LoadResult::Loaded &&
           serialize_sheet(sheet) == bytes;
}

// The name the copies of the sheet named `base` start from (then .1, .2 ...).
std::string copies_of(const std::string& base) {
    return base + ".save";
}

// Whether `entry` could be a copy of the sheet named `base`, or what a killed run left of
// one, by its name alone.
bool may_be_copy(std::string_view entry, const std::string& base) {
    return kept_copy_base(entry) == base || may_be_left_copy(entry, copies_of(base));
}

// The copies of the sheet named `base` in the held folder `held`, with their modification
// times (links held to the protected rule), named as in `folder`. Each is looked at and read
// through that folder's descriptor; what a killed run left of one is put back under a copy's
// name first, or removed when it was never written whole. The temporaries of `removing`,
// which lie in this very folder, are swept into `swept` as they are met.
void collect(const std::shared_ptr<const HeldFolder>& held, const std::string& folder,
             const std::string& base, std::vector<Candidate>& out,
             const StaleTemporaries* removing = nullptr, StaleSweep* swept = nullptr) {
    const int dir = held->fd();
    const std::string copies = copies_of(base);
    FolderEntries listed(dir, ".");
    while (const char* entry = listed.next()) {
        if (removing && removing->sweep(entry, *swept)) continue;
        std::string leaf = entry;
        if (may_be_left_copy(leaf, copies)) {
            LeftCopy left = take_back_left_copy(dir, entry, copies, whole_sheet);
            if (left.what != LeftCopy::PutBack) continue;
            leaf = std::move(left.leaf);
        }
        if (kept_copy_base(leaf) != base) continue;
        // A copy put back may be listed again under its new name, in this folder; another
        // state folder holds a copy by the same name that is a copy of its own.
        if (std::any_of(out.begin(), out.end(), [&](const Candidate& seen) {
                return seen.copy.folder == held && seen.copy.leaf == leaf;
            })) {
            continue;
        }
        bool is_link = false;
        struct stat st;
        if (!may_be_opened(dir, leaf.c_str(), is_link) ||
            ::fstatat(dir, leaf.c_str(), &st, 0) != 0) {
            continue;
        }
        if (!S_ISREG(st.st_mode) && is_link) continue;
        if (S_ISREG(st.st_mode) && st.st_uid != ::geteuid()) continue;  // never another's
        std::string name = path_in(folder, leaf);
        out.push_back({{std::move(name), held, std::move(leaf)}, st.st_mtim, is_link,
                       S_ISREG(st.st_mode)});
    }
}

// The folder `path` of the open folder `at`, held open: the descriptor its copies are read
// through. Empty when it cannot be opened.
std::shared_ptr<const HeldFolder> hold_folder(int at, const char* path) {
    const int fd = ::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_shared<const HeldFolder>(fd);
}

// Opens the copy `found` as `copy` through the folder it was found in, a link only as the
// safe writer would follow it there.
template <typename Opened>
bool open_found(const FoundCopy& found, Opened& copy) {
    bool is_link = false;
    return may_be_opened(found.folder->fd(), found.leaf.c_str(), is_link) &&
           copy.open(found.folder->fd(), found.leaf.c_str(), is_link);
}

// Removes the copy `found` while it is the very file `stamp` describes, through the folder it
// was found in.
bool remove_found(const FoundCopy& found, const FileStamp& stamp) {
    return remove_if_unchanged_in(found.folder->fd(), found.leaf, stamp);
}

// Whether the folder `path`, looked at by its name only, holds a name that a copy of the
// sheet could have there (`base()` names it). Most state folders hold none, or are not
// there at all: then the walk the folder rule takes, and the listing through the folder it
// judged that alone counts, are left out.
template <typename Base>
bool may_hold_copy(const std::string& path, Base&& base) {
    FolderEntries listed(AT_FDCWD, path.c_str());
    while (const char* entry = listed.next()) {
        if (may_be_copy(entry, base())) return true;
    }
    return false;
}

bool newer(const Candidate& a, const Candidate& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    return a.modified.tv_nsec > b.modified.tv_nsec;
}

// When a copy was made (its modification time), in local time: "2027-01-04 14:32".
std::string made_on(const struct stat& st) {
    std::tm local{};
    char when[32] = "";
    if (::localtime_r(&st.st_mtim.tv_sec, &local)) {
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    }
    return when;
}

// Recovery's question in `language` about the copy shown as `shown`, read as `st`, with
// `others` copies more, each part on a line of its own.
std::string copy_question(Language language, const std::string& shown, const struct stat& st,
                          std::size_t others) {
    std::string question = "\n" + words_in(language, Wording::WorkKeptIn, shown.c_str());
    question += "\n" + words_in(language, Wording::KeptOn, made_on(st).c_str());
    if (others == 1) question += "\n" + std::string(words(Wording::OneOtherCopy, language));
    if (others > 1) question += "\n" + words_in(language, Wording::OtherCopies, others);
    return question + "\n" + std::string(words(Wording::OpenCopy, language));
}

// The letters that answer it, in either case: the language's own (in French O for ouvrir,
// S for supprimer), and Y and D wherever, as yes_no_letters takes Y; keys as it judges them.
struct CopyLetters {
    std::string_view all;  // every one that answers: those not to open or leave delete
    std::string_view open, leave;
    ChoiceKeys keys;
};
CopyLetters copy_letters(Language language) {
    const ChoiceKeys keys = yes_no_letters(language).keys;
    if (language == Language::English) return {"YND", "Y", "N", keys};
    return {"OYNSD", "OY", "N", keys};
}

// A file opened once and read from that descriptor: what is compared, asked about and
// loaded is that file, whatever is renamed over its name meanwhile.
class OpenedFile {
  public:
    OpenedFile() = default;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile() { close(); }

    // Opens `leaf` in the open folder `dir` (through a final link only when `follow_link`)
    // and reads it.
    bool open(int dir, const char* leaf, bool follow_link) {
        close();
        fd_ = open_for_reading_in(dir, leaf, follow_link);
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

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);
}

FoundCopies find_kept_copies(const std::string& sheet_name,
                             const std::vector<std::string>& state_folders, const RunSeams& seams) {
    std::vector<Candidate> candidates;
    // A copy is written beside the name given (not beside a link's target).
    const std::string beside = directory_of(sheet_name);
    const StaleTemporaries temporaries(sheet_name);
    StaleSweep swept;
    if (temporaries.in_named_folder()) {
        // Listed once for both, through the folder the temporaries' rule opened.
        if (auto held = hold_folder(temporaries.folder(), ".")) {
            collect(held, beside, base_of(sheet_name), candidates, &temporaries, &swept);
        }
    } else {
        if (auto held = hold_folder(AT_FDCWD, beside.c_str())) {
            collect(held, beside, base_of(sheet_name), candidates);
        }
        swept = temporaries.sweep_all();  // they lie where the name leads, or nowhere
    }
    FoundCopies found;
    found.written_during_save = std::move(swept.kept);
    // A copy's name in a state folder comes from the sheet's full path, so it is worked out
    // (from the working folder) only once a state folder holds a name at all.
    std::string state_base;
    auto base = [&]() -> const std::string& {
        if (state_base.empty()) state_base = base_of(state_copy_base(".", sheet_name));
        return state_base;
    };
    for (const std::string& state : state_folders) {
        if (!may_hold_copy(state, base)) continue;
        // Listed and read through the very descriptor the folder rule judged.
        FolderVerdict verdict;
        const int judged = open_private_folder(state.c_str(), false, verdict);
        if (judged < 0) continue;
        seams.hold_at("listing");
        collect(std::make_shared<const HeldFolder>(judged), state, base(), candidates);
    }
    std::sort(candidates.begin(), candidates.end(), newer);
    if (candidates.empty()) return found;  // the usual start: nothing kept, nothing to read

    OpenedFile on_disk;
    const bool sheet_read = on_disk.open(AT_FDCWD, sheet_name.c_str(), true);
    std::vector<std::string> offered_bytes;
    for (Candidate& candidate : candidates) {
        OpenedFile copy;
        ExpenseSheet kept;
        if (!candidate.regular) {
            found.not_sheets.push_back(candidate.copy.name);
            continue;
        }
        // Judged by the file opened, not by the name looked at: the two may differ by now.
        const bool opened = copy.open(candidate.copy.folder->fd(), candidate.copy.leaf.c_str(),
                                      candidate.is_link);
        // The sheet's own file under a copy's name (the sheet a link to it, or one of its
        // hard links) is no copy: removing it would take the sheet.
        if (opened && sheet_read && same_file(copy.st, on_disk.st)) continue;
        if (opened && copy.st.st_uid != ::geteuid()) continue;
        if (!opened || !copy.users_sheet(kept)) {
            found.not_sheets.push_back(candidate.copy.name);
            continue;
        }
        // Nothing in it that the sheet lacks, or that a newer copy offered lacks (one run's
        // work kept twice, by a crash just after the hang-up's copy was whole): only the very
        // file compared goes.
        if ((sheet_read && copy.bytes == on_disk.bytes) ||
            std::find(offered_bytes.begin(), offered_bytes.end(), copy.bytes) !=
                offered_bytes.end()) {
            remove_found(candidate.copy, stamp_of(copy.st));
            continue;
        }
        found.offered.push_back(std::move(candidate.copy));
        offered_bytes.push_back(std::move(copy.bytes));
    }
    return found;
}

Answer<bool> Recovery::offer(Console& console, const FoundCopies& found, ExpenseSheet& sheet) {
    const NameView shown_as = on_screen(console.charset());
    for (const std::string& name : found.written_during_save) {
        show_at_cursor(console, "\n" + words_in(console.language(), Wording::WrittenDuringSave,
                                                shown_name(sheet.file_name, shown_as).c_str(),
                                                shown_name(name, shown_as).c_str()));
    }
    for (const std::string& name : found.not_sheets) {
        const std::string shown = shown_name(name, shown_as);
        show_at_cursor(console,
                       "\n" + words_in(console.language(), Wording::NotASheetLeft, shown.c_str()));
    }
    // The copy asked about is opened now and held: Y loads what that descriptor reads.
    OpenedFile copy;
    ExpenseSheet kept;
    std::size_t index = 0;
    for (; index < found.offered.size(); ++index) {
        if (open_found(found.offered[index], copy) && copy.users_sheet(kept)) break;
    }
    if (index == found.offered.size()) {
        if (!found.not_sheets.empty() || !found.written_during_save.empty()) end_line(console);
        return KEPT;
    }
    const FoundCopy& newest = found.offered[index];
    const std::string shown = shown_name(newest.name, shown_as);
    const std::size_t others = found.offered.size() - 1 - index;
    const CopyLetters letters = copy_letters(console.language());
    for (;;) {
        show_at_cursor(console, copy_question(console.language(), shown, copy.st, others));
        Answer<char> answer = choose_letter(console, letters.all, letters.keys);
        if (answer.ended()) return ENDED;
        // The question stays on the user's normal screen: its line ends here.
        end_line(console);
        if (letters.leave.find(*answer) != std::string_view::npos) return false;
        const std::string asked_about = copy.bytes;
        if (!copy.read() || !copy.users_sheet(kept)) return false;
        // It changed while the question waited: what it holds now is asked about afresh.
        if (copy.bytes != asked_about) continue;
        if (letters.open.find(*answer) != std::string_view::npos) break;
        // Deleted as the removal after a save removes it: only while its name holds the
        // very file asked about, unchanged.
        remove_found(newest, stamp_of(copy.st));
        return false;
    }
    sheet.records = kept.records;
    sheet.odometer_start = kept.odometer_start;
    opened_ = newest.name;
    opened_stamp_ = stamp_of(copy.st);
    return true;
}

void Recovery::forget_opened() {
    if (opened_.empty()) return;
    remove_if_unchanged(opened_, opened_stamp_);
    opened_.clear();
}
