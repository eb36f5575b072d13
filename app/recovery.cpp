// Finding the copies kept of a sheet and offering the newest. A copy is read with every
// check a sheet gets, so opening one is no shortcut past them, and saving it goes through
// every check a save makes.
#include "app/recovery.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/kept_copy.h"
#include "editor/dialogue.h"
#include "sheet/sheet_file.h"
#include "sheet/sheet_name.h"
#include "text/regular_file.h"
#include "text/safe_file.h"
#include "text/shown_name.h"

namespace {
// Far more than a sheet and its copies hold.
constexpr std::size_t COMPARE_READ_MAX = 1 << 20;

struct Candidate {
    std::string name;
    timespec modified{};
};

// A link in `folder` as the safe writer would treat it.
bool link_may_be_followed(const std::string& folder, const struct stat& link) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && link_may_be_followed(st, link);
}

// The whole file, or "" when it cannot be read (then nothing compares equal to it).
bool read_whole(const std::string& name, std::string& bytes) {
    return read_regular_file(name, bytes, COMPARE_READ_MAX).result == RegularRead::Read;
}

// The copies of the sheet named `base` in `folder`, with their modification times, as this
// user's regular files (links held to the protected rule).
void collect(const std::string& folder, const std::string& base, std::vector<Candidate>& out) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    while (struct dirent* entry = ::readdir(listing)) {
        if (kept_copy_base(entry->d_name) != base) continue;
        std::string name = folder == "." ? entry->d_name : folder + "/" + entry->d_name;
        struct stat link, st;
        if (::lstat(name.c_str(), &link) != 0) continue;
        if (S_ISLNK(link.st_mode) && !link_may_be_followed(folder, link)) continue;
        if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (::lstat(name.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
                out.push_back({name, st.st_mtim});  // a folder or a FIFO: not a sheet
            }
            continue;
        }
        if (st.st_uid != ::geteuid()) continue;  // another user's is never offered
        out.push_back({name, st.st_mtim});
    }
    ::closedir(listing);
}

bool newer(const Candidate& a, const Candidate& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    return a.modified.tv_nsec > b.modified.tv_nsec;
}
}  // namespace

FoundCopies find_kept_copies(const std::string& sheet_name,
                             const std::vector<std::string>& state_folders) {
    std::vector<Candidate> candidates;
    // A copy is written beside the name given (not beside a link's target).
    collect(directory_of(sheet_name), base_of(sheet_name), candidates);
    for (const std::string& state : state_folders) {
        std::string why;
        if (!private_folder(state, why)) continue;
        collect(state, base_of(state_copy_base(state, sheet_name)), candidates);
    }
    std::sort(candidates.begin(), candidates.end(), newer);
    if (candidates.empty()) return {};  // the usual start: nothing kept, nothing to read

    std::string on_disk;
    bool sheet_read = read_whole(sheet_name, on_disk);
    FoundCopies found;
    for (const Candidate& candidate : candidates) {
        ExpenseSheet copy;
        copy.file_name = candidate.name;
        LoadOutcome loaded = load_sheet(copy);
        if (loaded.result != LoadResult::Loaded) {
            found.not_sheets.push_back(candidate.name);
            continue;
        }
        std::string bytes;
        if (sheet_read && read_whole(candidate.name, bytes) && bytes == on_disk) {
            ::unlink(candidate.name.c_str());  // nothing in it that the sheet lacks
            continue;
        }
        found.offered.push_back(candidate.name);
    }
    return found;
}

Answer<bool> Recovery::offer(Console& console, const FoundCopies& found, ExpenseSheet& sheet) {
    for (const std::string& name : found.not_sheets) {
        show_prompt(console, at_cursor("\nNot a Fernlowe file, left as it is: " +
                                       shown_name(name, on_screen(console.charset()))));
    }
    if (found.offered.empty()) {
        if (!found.not_sheets.empty()) end_line(console);
        return KEPT;
    }
    const std::string& newest = found.offered.front();
    std::string question =
        "\nUnsaved work was kept in " + shown_name(newest, on_screen(console.charset()));
    std::size_t others = found.offered.size() - 1;
    if (others == 1) question += "\n1 other copy is kept too";
    if (others > 1) question += "\n" + std::to_string(others) + " other copies are kept too";
    question += "\nOpen it? (Y/N)";
    Answer<bool> yes = ask_yes_no(console, at_cursor(question));
    if (yes.ended()) return ENDED;
    // The question stays on the user's normal screen: its line ends here.
    end_line(console);
    if (!*yes) return false;
    ExpenseSheet copy;
    copy.file_name = newest;
    make_blank_sheet(copy);
    LoadOutcome loaded = load_sheet(copy);
    if (loaded.result != LoadResult::Loaded) return false;
    sheet.records = copy.records;
    sheet.odometer_start = copy.odometer_start;
    opened_ = newest;
    opened_stamp_ = loaded.stamp;
    return true;
}

void Recovery::forget_opened() {
    if (opened_.empty()) return;
    if (file_stamp(opened_) == opened_stamp_) ::unlink(opened_.c_str());
    opened_.clear();
}
