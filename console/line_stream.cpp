// Lines cut from the bytes of a redirected standard input.
#include "console/line_stream.h"

void LineStream::feed(std::string_view bytes) {
    if (dropping_line_rest_) {
        std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) return;
        // The '\n' goes too, or next_line() would give an extra empty line.
        bytes.remove_prefix(end + 1);
        dropping_line_rest_ = false;
    }
    taken_.append(bytes);
}

std::optional<std::string> LineStream::next_line() {
    if (std::size_t end = taken_.find('\n'); end != std::string::npos) {
        std::string line(taken_, 0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        taken_.erase(0, end + 1);
        return line;
    }
    // No '\n' is held here, so all of taken_ is one line: of 5000 bytes, 4096 are given, 904
    // cleared, and feed() drops the rest through its '\n'.
    if (taken_.size() >= LONGEST_LINE) {
        std::string line(taken_, 0, LONGEST_LINE);
        taken_.clear();
        dropping_line_rest_ = true;
        return line;
    }
    if (ended_ && !taken_.empty()) {
        std::string line = std::move(taken_);
        // A moved-from string has unspecified contents, and finished() needs it empty.
        taken_.clear();
        return line;
    }
    return std::nullopt;
}
