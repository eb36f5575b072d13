// Where the unsaved work goes: first beside the sheet, where the user looks for it; when
// that folder is read-only, full, or the name would be too long, into the user's own state
// folder under a name that says which sheet it was. A copy is never more open than the
// sheet, and a state folder someone else could read into or write is never used.
#include "app/kept_copy.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <iterator>

#include "app/xdg_folder.h"
#include "console/crash_copy.h"
#include "editor/field_entry.h"
#include "files/fd_io.h"
#include "files/private_folder.h"
#include "sheet/sheet_file.h"
#include "text/message_words.h"
#include "text/shown_name.h"

namespace {
constexpr std::size_t STEM_MAX = 200;
constexpr std::size_t HASH_DIGITS = 16;

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string escaped_byte(char c, bool first) {
    if (c == '/') return "%2F";
    if (c == '%') return "%25";
    if (c == '.' && first) return "%2E";
    return std::string(1, c);
}

// The sheet's path from the root: its folder resolved when it can be, else joined to the
// working folder as given.
std::string full_path_of(const std::string& name) {
    std::size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
    if (folder.empty()) folder = "/";
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (char* resolved = realpath(folder.c_str(), nullptr)) {
        std::string path = resolved;
        free(resolved);
        return (path == "/" ? "" : path) + "/" + base;
    }
    if (!name.empty() && name[0] == '/') return name;
    std::string path;
    if (char* cwd = getcwd(nullptr, 0)) {
        path = cwd;
        free(cwd);
    }
    return path + "/" + name;
}

std::string state_copy_stem_of(const std::string& sheet_name) {
    return state_copy_stem(full_path_of(sheet_name));
}
}  // namespace

std::string state_copy_folder(const char* xdg_state_home, const char* home) {
    std::string state = xdg_folder(xdg_state_home, home, ".local/state");
    return state.empty() ? "" : state + "/flowe";
}

std::string state_copy_stem(std::string_view full_path) {
    std::string_view path = full_path;
    if (!path.empty() && path[0] == '/') path.remove_prefix(1);
    std::string whole;
    for (std::size_t i = 0; i < path.size(); ++i) whole += escaped_byte(path[i], i == 0);
    if (whole.size() <= STEM_MAX) return whole;

    // The end of the path says most about which sheet it was: keep whole escapes from it.
    const std::size_t budget = STEM_MAX - HASH_DIGITS - 1;
    std::string tail;
    std::size_t start = path.size();
    while (start > 0) {
        std::string chunk = escaped_byte(path[start - 1], false);
        if (tail.size() + chunk.size() > budget) break;
        tail.insert(0, chunk);
        --start;
    }
    // Never begin inside a UTF-8 character.
    std::size_t skip = 0;
    while (skip < tail.size() && (static_cast<unsigned char>(tail[skip]) & 0xC0) == 0x80) ++skip;
    tail.erase(0, skip);

    // Lower-case hex, as %016llx; without printf, whose code the start would map only for it.
    std::string hash(HASH_DIGITS, '0');
    std::uint64_t value = fnv1a(full_path);
    for (std::size_t i = HASH_DIGITS; i-- > 0; value >>= 4)
        hash[i] = "0123456789abcdef"[value & 15];
    return hash + "-" + tail;
}

std::string state_copy_base(const std::string& folder, const std::string& sheet_name) {
    return folder + "/" + state_copy_stem_of(sheet_name);
}

std::vector<std::string> state_copy_folders(const char* xdg_state_home, const char* home) {
    std::vector<std::string> folders;
    for (const std::string& folder :
         {state_copy_folder(xdg_state_home, home), state_copy_folder(nullptr, home)}) {
        if (!folder.empty() && (folders.empty() || folders.back() != folder)) {
            folders.push_back(folder);
        }
    }
    return folders;
}

mode_t copy_mode_for(const std::string& sheet_name) {
    struct stat st;
    if (::stat(sheet_name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0600;
    return st.st_mode & 0666;
}

KeptCopy keep_sheet_copy(const ExpenseSheet& sheet, const std::vector<std::string>& folders,
                         Language language, const RunSeams& seams) {
    KeptCopy kept;
    // Whoever may not read the sheet may not read its copy either.
    const mode_t mode = copy_mode_for(sheet.file_name);
    // A crash while the copy is written keeps the work itself and removes the half copy.
    const TemporaryNote under_way = [&seams](int folder, const char* temporary, bool whole) {
        note_copy_under_way(folder, temporary);
        if (temporary) seams.hold_at(whole ? "whole" : "temporary");
    };
    SaveOutcome beside = save_sheet_copy(sheet, kept.name, mode, under_way);
    if (beside.result == SaveResult::Saved) {
        kept.kept = true;
        return kept;
    }
    kept.error_beside = beside.error;
    // Without XDG_STATE_HOME or a home folder there is no state folder to name.
    if (folders.empty()) {
        const Charset locale = charset_from_locale();
        kept.refused.push_back({message_words(Wording::NoStateFolder, language, locale),
                                message_words(Wording::NoStateFolderWhy, language, locale)});
    }
    const std::string stem = state_copy_stem_of(sheet.file_name);
    for (const std::string& folder : folders) {
        // Judged by the descriptor the copy is then made in: nothing can be swapped in
        // under the name between the two.
        FolderVerdict verdict;
        int fd = open_private_folder(folder.c_str(), true, verdict);
        if (fd < 0) {
            kept.refused.push_back({folder, folder_fault_message(verdict, language)});
            continue;
        }
        seams.hold_at("judged");
        std::string leaf;
        SaveOutcome there = save_sheet_copy_in(sheet, fd, stem, leaf, mode, under_way);
        ::close(fd);
        if (there.result == SaveResult::Saved) {
            kept.kept = true;
            // Named where it is: the folder judged, whatever its name leads to by now.
            kept.name = std::string(verdict.at) + "/" + leaf;
            return kept;
        }
        kept.refused.push_back({folder, error_text(there.error)});
    }
    return kept;
}

namespace {
std::size_t write_image_of(const void* work, char* out, std::size_t room) {
    return write_image_as_shown(*static_cast<const ShownWork*>(work), out, room);
}
}  // namespace

void prepare_crash_copy_of(const ShownWork& work, const std::vector<std::string>& folders,
                           Language language, const RunSeams& seams) {
    const ExpenseSheet& sheet = work.session->sheet;
    CrashCopyPlan plan;
    plan.beside = sheet.file_name + ".save";
    // Judged when the crash comes, as the hang-up copy judges them when it is written.
    for (std::size_t i = 0; i < folders.size() && i < std::size(plan.state_folders); ++i) {
        plan.state_folders[i] = folders[i];
    }
    plan.state_leaf = state_copy_stem_of(sheet.file_name) + ".save";
    plan.mode = copy_mode_for(sheet.file_name);
    plan.write_image = seams.image_writer ? seams.image_writer(write_image_of) : write_image_of;
    plan.source = &work;
    plan.sync_file = seams.sync ? seams.sync(::fsync) : ::fsync;
    const Charset locale = charset_from_locale();
    plan.shown_name = shown_name(sheet.file_name, in_message(locale));
    plan.utf8 = locale.is_utf8();
    plan.language = language;
    plan.glyphs = WordGlyphs::of(locale);
    prepare_crash_copy(plan);
}
