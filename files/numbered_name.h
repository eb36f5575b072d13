// The numbered names of a copy: NAME, NAME.1, NAME.2 ... in one rule for the kept copies,
// the crash copy and a file put aside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The names a copy of `base` takes in turn: base itself for suffix 0, then base.1, base.2
// ... into `out` of `room` bytes with its zero byte; false when it does not fit (or the
// suffix is negative). Async-signal-safe, so the crash handler numbers its copy by it too.
bool numbered_name(std::string_view base, int suffix, char* out, std::size_t room);
std::string numbered_name(const std::string& base, int suffix);
