// The numbering of NAME, NAME.1, NAME.2 ..., and a move to the first free one of them.
#include "files/numbered_name.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/save_steps.h"

bool numbered_name(std::string_view base, int suffix, char* out, std::size_t room) {
    char digits[12];
    std::size_t count = 0;
    for (unsigned n = static_cast<unsigned>(suffix); suffix > 0 && n > 0; n /= 10) {
        // Digits come out lowest first: 120 is stored as '0', '2', '1', so the copy below reads
        // them from the end.
        digits[count++] = static_cast<char>('0' + n % 10);
    }
    // Counts the dot but not the zero byte, so a length equal to `room` is refused: "a.txt" with
    // suffix 12 needs 8 and fits only from 9 up.
    const std::size_t length = base.size() + (count > 0 ? count + 1 : 0);
    if (suffix < 0 || length >= room) return false;
    std::memcpy(out, base.data(), base.size());
    std::size_t at = base.size();
    if (count > 0) out[at++] = '.';
    while (count > 0) out[at++] = digits[--count];
    out[at] = '\0';
    return true;
}

std::string numbered_name(const std::string& base, int suffix) {
    // Twelve spare bytes hold the dot, ten digits of a 32-bit int and the zero byte. A negative
    // suffix leaves the zeros untouched and gives an empty string.
    std::string name(base.size() + 12, '\0');
    numbered_name(base, suffix, name.data(), name.size());
    name.resize(std::strlen(name.c_str()));
    return name;
}

namespace save_steps {

std::string move_to_free_name(int dir, const std::string& from, const std::string& base,
                              int first_suffix) {
    for (int suffix = first_suffix; suffix <= COPY_SUFFIX_MAX; ++suffix) {
        const std::string candidate = numbered_name(base, suffix);
        // The kernel checks and moves in one step, so a file that appears under the candidate is
        // not overwritten.
        if (::renameat2(dir, from.c_str(), dir, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            return candidate;
        }
        // Only a taken name leads to the next number; after another error `from` keeps its name.
        if (errno != EEXIST) return "";
    }
    return "";
}

}  // namespace save_steps
