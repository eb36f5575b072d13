// Lines of the reports in the file's character set.
#include "report/formats/report_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {
// Longer than any line of the reports: a double's "%.2f" form has at most 313 characters
// (309 digits, a sign and ".00"), a line at most four of them and 42 characters of text.
constexpr std::size_t LINE_ROOM = 4096;
}  // namespace

std::string report_format(const char* format, ...) {
    char line[LINE_ROOM];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) return {};
    return std::string(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
}

void append_report_text(std::string& out, std::string_view text, const Charset& charset) {
    for (char c : text) append_glyph(out, static_cast<uint8_t>(c), charset);
}

void append_report_line(std::string& out, std::string_view text, const Charset& charset) {
    append_report_text(out, text, charset);
    out += "\r\n";
}
