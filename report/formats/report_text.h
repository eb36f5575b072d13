// What both reports share: lines built as code page 437 bytes with their fixed-width fields
// filled, then turned into the file's character set and ended with carriage return and
// line feed.
#pragma once

#include <string>
#include <string_view>

#include "text/charset.h"

// Formatted text, numbers always with a decimal point (LC_NUMERIC is never set).
std::string report_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// `value` as "%.2f" writes it; printf, whose expansion of a large value is slow, only for
// one past 1.8e17 or not finite.
std::string two_decimals(double value);

// Appends `text` as a quoted CSV field, each double quote in it written twice.
void append_quoted(std::string& out, std::string_view text);

// Appends `text` in the file's character set: a control byte in a typed text becomes its
// glyph (or '?' in plain ASCII), so it can neither break a line nor steer a terminal.
void append_report_text(std::string& out, std::string_view text, const Charset& charset);
// The same, then the line end.
void append_report_line(std::string& out, std::string_view text, const Charset& charset);
