// Lines of the reports in the file's character set.
#include "report/formats/report_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "text/number.h"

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

std::string two_decimals(double value) {
    char fixed[32];
    const std::size_t length = write_fixed(value, 2, fixed, sizeof fixed);
    return length > 0 ? std::string(fixed, length) : report_format("%.2f", value);
}

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos;
         text.remove_prefix(quote + 1)) {
        out.append(text.substr(0, quote + 1));
        out += '"';
    }
    out.append(text);
    out += '"';
}

void append_report_text(std::string& out, std::string_view text, const Charset& charset) {
    charset.append_glyphs(out, text);
}

void append_report_line(std::string& out, std::string_view text, const Charset& charset) {
    append_report_text(out, text, charset);
    out += "\r\n";
}
