// What a run that was killed or crashed may leave of a kept copy under a name no start
// looks for: the hang-up copy's temporary (.COPY.flowe-XXXXXX), and a copy moved aside to
// be removed (.COPY.flowe-aside-XXXXXX). Each holds the user's work until it is known not
// to, so a start puts it back under a copy's name, where it is offered like any other.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Whether `name` could be one for the copies `base`, `base`.1 ... by its name alone.
bool may_be_left_copy(std::string_view name, std::string_view base);

struct LeftCopy {
    enum What {
        None,     // no such name, or a file it is not this start's to touch
        PutBack,  // now under the first free name of base, base.1 ...: `leaf`
        Removed,  // a temporary whose bytes were never all written
    } what = None;
    std::string leaf;
};
// Looks at `name` in the open folder `dir` for the copies `base`, `base`.1 ... A temporary
// of this user's that its run marked (mark_temporary) and that no run holds now is put
// back when it is whole (marked again once its bytes were all there, or holding what
// `whole` accepts), and removed, while it is the file looked at, when it is not. A file
// moved aside is put back whatever it is: a file that took a copy's name meanwhile is moved
// aside so too, and it is someone's.
LeftCopy take_back_left_copy(int dir, const char* name, const std::string& base,
                             const std::function<bool(std::string_view bytes)>& whole);
