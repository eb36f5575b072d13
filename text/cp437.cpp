// Code page 437 and Unicode: the one table that every byte shown and every character typed
// goes through, so no byte of a data file can reach the terminal as a control.
#include "text/cp437.h"

#include <algorithm>
#include <array>

namespace {

struct Reverse {
    char16_t code_point;
    uint8_t byte;
};

// The glyph table sorted by code point, for typed characters. Bytes 0x00 and 32-126 are
// left out: ASCII maps to itself, and U+0000 is a control, not a glyph.
constexpr auto REVERSE = [] {
    std::array<Reverse, 256 - 95 - 1> r{};
    size_t n = 0;
    for (int b = 1; b < 256; ++b) {
        if (b >= 32 && b < 127) continue;
        r[n++] = {CP437_GLYPHS[static_cast<std::size_t>(b)], static_cast<uint8_t>(b)};
    }
    std::sort(r.begin(), r.end(),
              [](const Reverse& a, const Reverse& b) { return a.code_point < b.code_point; });
    return r;
}();

}  // namespace

int unicode_to_cp437(char32_t code_point) {
    if (code_point >= 32 && code_point < 127) return static_cast<int>(code_point);
    auto it = std::lower_bound(
        REVERSE.begin(), REVERSE.end(), code_point,
        [](const Reverse& r, char32_t cp) { return static_cast<char32_t>(r.code_point) < cp; });
    if (it == REVERSE.end() || it->code_point != code_point) return -1;
    return it->byte;
}

void append_utf8(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, encode_utf8(cp, bytes));
}

std::string utf8_to_cp437_lossy(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        Utf8Step step = next_utf8(utf8);
        int byte = step.kind == Utf8Step::Character ? unicode_to_cp437(step.code_point) : -1;
        out += byte < 0 ? '?' : static_cast<char>(byte);
        utf8.remove_prefix(step.length);
    }
    return out;
}

Utf8Step next_utf8(std::string_view bytes) {
    auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    uint8_t lead = at(0);
    if (lead < 0x80) return {Utf8Step::Character, lead, 1};
    size_t need;
    char32_t cp;
    char32_t least;  // below this the form is overlong
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return {Utf8Step::Invalid, 0, 1};
    }
    for (size_t i = 1; i < need; ++i) {
        if (i == bytes.size()) return {Utf8Step::Incomplete, 0, i};
        if ((at(i) & 0xC0) != 0x80) return {Utf8Step::Invalid, 0, i};
        cp = (cp << 6) | (at(i) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {Utf8Step::Invalid, 0, need};
    }
    return {Utf8Step::Character, cp, need};
}
