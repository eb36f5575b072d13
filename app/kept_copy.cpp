// Where the unsaved work goes: first beside the sheet, where the user looks for it; when
// that folder is read-only, full, or the name would be too long, into the user's own state
// folder under a name that says which sheet it was.
#include "app/kept_copy.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "sheet/sheet_file.h"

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

// Makes `path` and the folders above it that are missing, each with mode 0700.
bool make_folders(const std::string& path, int& error) {
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') continue;
        std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}
}  // namespace

std::string state_copy_folder(const char* xdg_state_home, const char* home) {
    if (xdg_state_home && xdg_state_home[0] == '/') return std::string(xdg_state_home) + "/flowe";
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) base = user->pw_dir;
    }
    if (base.empty() || base[0] != '/') return "";
    return base + "/.local/state/flowe";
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

    char hash[HASH_DIGITS + 1];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(full_path)));
    return std::string(hash) + "-" + tail;
}

KeptCopy keep_sheet_copy(const ExpenseSheet& sheet, const std::string& folder) {
    KeptCopy kept;
    SaveOutcome beside = save_sheet_copy(sheet, kept.name);
    if (beside.result == SaveResult::Saved) {
        kept.kept = true;
        return kept;
    }
    kept.error_beside = beside.error;
    kept.folder = folder;
    if (folder.empty()) {
        kept.error_in_folder = ENOENT;
        return kept;
    }
    if (!make_folders(folder, kept.error_in_folder)) return kept;
    std::string base = folder + "/" + state_copy_stem(full_path_of(sheet.file_name));
    SaveOutcome there = save_sheet_copy(sheet, base, kept.name);
    if (there.result == SaveResult::Saved) {
        kept.kept = true;
    } else {
        kept.error_in_folder = there.error;
    }
    return kept;
}
