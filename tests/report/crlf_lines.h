// A report's lines: the text between carriage return and line feed pairs, the piece after
// the last pair included (the claim form's last line has no line end).
#pragma once

#include <string>
#include <vector>

namespace report_test {

inline std::vector<std::string> crlf_lines(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = file.find("\r\n", start);
        lines.push_back(file.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

}  // namespace report_test
