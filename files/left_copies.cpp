// Putting back what a killed run left of a kept copy: the marks say which temporaries are
// whole, and a file moved aside goes back under a copy's name.
#include "files/left_copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "files/regular_file.h"
#include "files/remove_if_unchanged.h"
#include "files/save_steps.h"
#include "files/temporaries.h"

using namespace save_steps;

namespace {

// Far more than a copy holds.
constexpr std::size_t COPY_READ_MAX = 1 << 20;

// Whether `leaf`, a name cut to the room a temporary's name keeps of it, is cut from
// `base` or from one of `base`.1, `base`.2 ...
bool cut_from_copy_name(std::string_view leaf, std::string_view base) {
    if (leaf == base.substr(0, std::min(base.size(), TEMP_STEM_MAX))) return true;
    if (!leaf.starts_with(base) || leaf.size() == base.size()) return false;
    const std::string_view number = leaf.substr(base.size());
    return number[0] == '.' && std::all_of(number.begin() + 1, number.end(),
                                           [](char c) { return c >= '0' && c <= '9'; });
}

bool is_aside_of(std::string_view name, std::string_view base) {
    const std::optional<std::string_view> leaf = aside_leaf(name);
    return leaf && cut_from_copy_name(*leaf, base);
}

LeftCopy put_back(int dir, const char* name, const std::string& base) {
    LeftCopy left;
    left.leaf = move_to_free_name(dir, name, base, 0);
    left.what = left.leaf.empty() ? LeftCopy::None : LeftCopy::PutBack;
    return left;
}

// Whether the temporary open as `fd` (`st` its fstat) holds all the bytes its run wrote.
bool is_whole(int fd, const struct stat& st, MarkReads mark,
              const std::function<bool(std::string_view)>& whole) {
    if (mark != MarkReads::NameOnly) return true;  // marked once they were all there
    std::string bytes;
    return read_open_file(fd, bytes, COPY_READ_MAX).result == RegularRead::Read &&
           static_cast<off_t>(bytes.size()) == st.st_size && whole(bytes);
}

}  // namespace

bool may_be_left_copy(std::string_view name, std::string_view base) {
    return is_temporary_name(name, base) || is_aside_of(name, base);
}

LeftCopy take_back_left_copy(int dir, const char* name, const std::string& base,
                             const std::function<bool(std::string_view bytes)>& whole) {
    if (is_aside_of(name, base)) return put_back(dir, name, base);
    if (!is_temporary_name(name, base)) return {};
    struct stat st;
    MarkReads mark;
    const int fd = open_dead_temporary(dir, name, st, mark);
    if (fd < 0) return {};
    LeftCopy left;
    if (is_whole(fd, st, mark, whole)) {
        left = put_back(dir, name, base);
    } else if (remove_if_unchanged_in(dir, name, stamp_of(st))) {
        left.what = LeftCopy::Removed;
    }
    ::close(fd);
    return left;
}
