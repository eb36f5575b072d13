// A file to remove is first moved to a name of its own and looked at there, so a file put
// under the name meanwhile is never the one removed.
#include "files/remove_if_unchanged.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/save_steps.h"

using namespace save_steps;

namespace {

// A file moved aside to be removed carries this in its name instead: no start-up takes it
// for a temporary, so a run killed while another's file stands there never removes it.
constexpr const char* ASIDE_MARK = ".flowe-aside-";

// Whether `leaf` in `dir`, through a final link, is the file `stamp` describes, unchanged.
bool names_file(int dir, const char* leaf, const FileStamp& stamp) {
    struct stat st;
    return ::fstatat(dir, leaf, &st, 0) == 0 && stamp_of(st) == stamp;
}

}  // namespace

bool remove_if_unchanged(const std::string& name, const FileStamp& stamp) {
    Place place;
    return place_of(name, place) && remove_if_unchanged_in(place.dir(), place.leaf, stamp);
}

std::optional<std::string_view> aside_leaf(std::string_view name) {
    const std::size_t mark = name.rfind(ASIDE_MARK);
    if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2 ||
        !is_temporary_suffix(name.substr(mark + std::strlen(ASIDE_MARK)))) {
        return std::nullopt;
    }
    return name.substr(1, mark - 1);
}

bool remove_if_unchanged_in(int dir, const std::string& name, const FileStamp& stamp) {
    const char* leaf = name.c_str();
    if (!names_file(dir, leaf, stamp)) return false;
    std::string aside;
    for (int tries = 0; tries < 100 && aside.empty(); ++tries) {
        std::string candidate =
            "." + name.substr(0, TEMP_STEM_MAX) + ASIDE_MARK + random_suffix();
        if (::renameat2(dir, leaf, dir, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            aside = candidate;
        } else if (swap_unsupported(errno)) {
            // No rename that keeps a name's file: the look just made is the last one.
            return ::unlinkat(dir, leaf, 0) == 0;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (aside.empty()) return false;
    if (names_file(dir, aside.c_str(), stamp)) return ::unlinkat(dir, aside.c_str(), 0) == 0;
    // Another file was renamed over the name between the look and the move: it goes back.
    if (::renameat2(dir, aside.c_str(), dir, leaf, RENAME_NOREPLACE) != 0) {
        move_to_free_name(dir, aside, name);
    }
    return false;
}
