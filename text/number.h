// The one reader of decimal numbers: an optional sign, digits with an optional point and
// fraction, an optional exponent (E, e, D or d). Locale-independent (a locale that writes
// its decimals with a comma hands that in as a value); no nan, inf or hex. Beside it, a
// writer of a value with a fixed number of decimals.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

enum class NumberPrecision { Single, Double };

struct NumberScan {
    bool found = false;      // false: the text does not begin with a number (or it is out of range)
    double value = 0;        // already rounded to the requested precision
    std::size_t length = 0;  // bytes the number took from the start of the text
};

// A number no longer than this is read without allocation (async-signal-safe).
inline constexpr std::size_t SHORT_NUMBER_MAX = 64;

// Reads the longest leading number of `text` (no white space is skipped). A value beyond
// the range of the requested precision counts as no number, so no infinity is ever read.
// `separator` is read as the point too, as '.' always is: a ',' there takes "12,50" as
// 12.5 for the user whose locale writes it so. Files and settings keep the '.' alone.
NumberScan scan_number(std::string_view text, NumberPrecision precision, char separator = '.');

// The number `text` holds when the whole of it, blanks and tabs around it aside, is one
// number as scan_number reads it; nothing otherwise. For values that must be numbers
// through and through (an option's, a setting's).
std::optional<double> whole_number(std::string_view text, NumberPrecision precision,
                                   char separator = '.');

// `value` with `decimals` (0 to 9) decimals and a point, exactly as printf's %.*f writes it
// in the C locale (the binary value rounded half to even, "-0.00" for a negative value that
// rounds to zero), into `out`; gives the length. 0 when it does not fit in `room`, or when
// the value is not finite or its digits would pass 2^64: the caller writes those another
// way. No allocation, no locale and no printf, so a signal handler may call it and a start
// that shows amounts maps none of printf's code.
std::size_t write_fixed(double value, int decimals, char* out, std::size_t room);
