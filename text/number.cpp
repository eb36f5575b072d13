// The number grammar shared by the data file's odometer text, typed answers and amount
// entry, converted without the locale so a decimal point is always '.'.
#include "text/number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Where the grammar's match ends, and what the conversion needs to know about it.
struct Match {
    std::size_t length = 0;        // 0: no number
    std::size_t mantissa_end = 0;  // the exponent letter's position, or length
    bool all_zero = true;          // every mantissa digit is 0
    // Decimal exponent of the first non-zero mantissa digit, ignoring the exponent part.
    long long leading_exponent = 0;
    long long exponent = 0;  // the exponent part, saturated far beyond any range
};

bool is_point(char c, char separator) {
    return c == '.' || c == separator;
}

Match match_number(std::string_view text, char separator) {
    Match m;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t int_digits = 0, frac_digits = 0;
    long long first_nonzero = 0;  // position among all mantissa digits, counted from 1
    long long digit_count = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++digit_count;
        if (m.all_zero && text[i] != '0') first_nonzero = digit_count, m.all_zero = false;
        ++i, ++int_digits;
    }
    if (i < text.size() && is_point(text[i], separator)) {
        std::size_t j = i + 1;
        while (j < text.size() && is_digit(text[j])) {
            ++digit_count;
            if (m.all_zero && text[j] != '0') first_nonzero = digit_count, m.all_zero = false;
            ++j, ++frac_digits;
        }
        // A point belongs to the number only with a digit on either side of it.
        if (int_digits + frac_digits > 0) i = j;
    }
    if (int_digits + frac_digits == 0) return Match{};
    m.length = m.mantissa_end = i;
    m.leading_exponent = static_cast<long long>(int_digits) - first_nonzero;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        bool negative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
        if (j < text.size() && is_digit(text[j])) {
            long long e = 0;
            for (; j < text.size() && is_digit(text[j]); ++j) {
                if (e < 1'000'000'000) e = e * 10 + (text[j] - '0');
            }
            m.exponent = negative ? -e : e;
            m.length = j;
        }
    }
    return m;
}

template <typename T>
NumberScan convert(std::string_view text, const Match& m) {
    // from_chars takes no '+', no D exponent and no point but '.'; the copy is as long as
    // the number. A number as short as any typed into a field is copied on the stack, so a
    // signal handler may read one.
    char small[SHORT_NUMBER_MAX];
    std::string large;
    char* buffer = small;
    if (m.length > sizeof small) {
        large.resize(m.length);
        buffer = large.data();
    }
    std::size_t size = 0;
    for (std::size_t k = 0; k < m.length; ++k) {
        char c = text[k];
        if (k == 0 && c == '+') continue;
        if (k == m.mantissa_end) c = 'e';
        if (k < m.mantissa_end && !is_digit(c) && c != '-') c = '.';
        buffer[size++] = c;
    }
    T value{};
    auto [ptr, ec] = std::from_chars(buffer, buffer + size, value, std::chars_format::general);
    NumberScan scan;
    scan.length = m.length;
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero and is still a number; too large is no number at all.
        if (m.all_zero || m.leading_exponent + m.exponent < 0) {
            scan.found = true;
            scan.value = text[0] == '-' ? -0.0 : 0.0;
            return scan;
        }
        return NumberScan{};
    }
    if (ec != std::errc() || ptr != buffer + size) return NumberScan{};
    scan.found = true;
    scan.value = static_cast<double>(value);
    return scan;
}

}  // namespace

NumberScan scan_number(std::string_view text, NumberPrecision precision, char separator) {
    Match m = match_number(text, separator);
    if (m.length == 0) return NumberScan{};
    return precision == NumberPrecision::Single ? convert<float>(text, m)
                                                : convert<double>(text, m);
}

std::optional<double> whole_number(std::string_view text, NumberPrecision precision,
                                   char separator) {
    constexpr std::string_view BLANKS = " \t";
    const std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
    NumberScan scan = scan_number(text, precision, separator);
    if (!scan.found || scan.length != text.size()) return std::nullopt;
    return scan.value;
}

std::size_t write_fixed(double value, int decimals, char* out, std::size_t room) {
    constexpr std::uint64_t POWERS_OF_TEN[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    if (decimals < 0 || decimals > 9) return 0;
    // value = mantissa * 2^exponent, exactly.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0x7FF) return 0;  // infinite or not a number
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int exponent = (biased == 0 ? 1 : biased) - 1075;

    // value * 10^decimals, rounded to the nearest whole number, a tie to the even one.
    using Wide = unsigned __int128;
    const Wide scaled = static_cast<Wide>(mantissa) * POWERS_OF_TEN[decimals];  // < 2^83
    Wide whole;
    if (exponent >= 0) {
        if (exponent > 44) return 0;
        whole = scaled << exponent;
    } else if (exponent <= -127) {
        whole = 0;  // below half of the last decimal, however many there are
    } else {
        const int shift = -exponent;
        whole = scaled >> shift;
        const Wide rest = scaled - (whole << shift);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    }
    if (whole >> 64 != 0) return 0;
    const std::uint64_t units = static_cast<std::uint64_t>(whole) / POWERS_OF_TEN[decimals];
    std::uint64_t decimal_digits = static_cast<std::uint64_t>(whole) % POWERS_OF_TEN[decimals];

    char text[1 + 20 + 1 + 9];
    char* at = text;
    if (bits >> 63) *at++ = '-';
    at = std::to_chars(at, text + sizeof text, units).ptr;
    if (decimals > 0) {
        *at++ = '.';
        for (int i = decimals - 1; i >= 0; --i, decimal_digits /= 10) {
            at[i] = static_cast<char>('0' + decimal_digits % 10);
        }
        at += decimals;
    }
    const std::size_t length = static_cast<std::size_t>(at - text);
    if (length > room) return 0;
    std::copy(text, at, out);
    return length;
}
