// The terminal's character set as two tables made once: the glyph each code page byte shows
// as, and the code page byte each typed character stands for. Sets other than UTF-8 and
// ASCII are read from the C library's iconv while the tables are made, never per key.
#include "text/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The stand-in for a glyph on a terminal that lacks it: the byte itself when it is ASCII,
// + - | for line characters and '?' for the rest.
constexpr char ascii_stand_in(uint8_t byte) {
    if (byte >= 32 && byte < 127) return static_cast<char>(byte);
    char32_t cp = cp437_to_unicode(byte);
    if (cp == 0x2500 || cp == 0x2550) return '-';
    if (cp == 0x2502 || cp == 0x2551) return '|';
    if (cp > 0x2500 && cp <= 0x256C) return '+';  // corners, tees and crosses
    return '?';
}

// One iconv conversion, closed with the object.
class Converter {
  public:
    Converter(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole of `in` (a character or two) afresh: 0, or EILSEQ when a byte is no
    // part of a character the other set has, EINVAL when `in` ends inside a character.
    int convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[32];
        char* from = const_cast<char*>(in.data());
        std::size_t from_left = in.size();
        char* to = buffer;
        std::size_t to_left = sizeof buffer;
        std::size_t done = iconv(cd_, &from, &from_left, &to, &to_left);
        int error = done == static_cast<std::size_t>(-1) ? errno : done != 0 ? EILSEQ : 0;
        if (error == 0 &&
            iconv(cd_, nullptr, nullptr, &to, &to_left) == static_cast<std::size_t>(-1))
            error = EILSEQ;
        out.assign(buffer, static_cast<std::size_t>(to - buffer));
        return error;
    }

  private:
    iconv_t cd_;
};

// How many bytes a character of the set that begins with `prefix` takes, by trying the
// trail bytes the East Asian sets use; 0 when no trial makes a character.
std::size_t probe_length(Converter& from_set, const std::string& prefix) {
    std::string out;
    for (unsigned char trail : {0xA1, 0x81, 0x40, 0x30, 0xFE}) {
        std::string bytes = prefix + static_cast<char>(trail);
        int error = from_set.convert(bytes, out);
        if (error == 0) return bytes.size();
        if (error == EINVAL && bytes.size() < 4) {
            if (std::size_t length = probe_length(from_set, bytes)) return length;
        }
    }
    return 0;
}

std::string canonical(std::string_view codeset) {
    std::string name;
    for (char c : codeset) {
        if (c == '-' || c == '_') continue;
        name += c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
    }
    return name;
}

int code_page_byte(std::string_view utf8) {
    if (utf8.empty()) return -1;
    Utf8Step step = next_utf8(utf8);
    if (step.kind != Utf8Step::Character || step.length != utf8.size()) return -1;
    return unicode_to_cp437(step.code_point);
}

}  // namespace

// Both sets are constants, made when the program is built: a start neither computes nor
// writes their tables.
constexpr Charset::Charset(Kind kind) : kind_(kind) {
    for (int b = 0; b < 256; ++b) {
        Glyph& g = glyphs_[static_cast<std::size_t>(b)];
        const auto byte = static_cast<uint8_t>(b);
        if (kind == Kind::Utf8 && b != 0) {
            g.length = static_cast<uint8_t>(encode_utf8(cp437_to_unicode(byte), g.bytes));
        } else {
            g.bytes[0] = b == 0 ? ' ' : ascii_stand_in(byte);
            g.length = 1;
        }
    }
}

constinit const Charset Charset::Utf8{Charset::Kind::Utf8};
constinit const Charset Charset::Ascii{Charset::Kind::Ascii};

Charset Charset::for_codeset(std::string_view codeset) {
    const std::string name = canonical(codeset);
    if (name == "UTF8") return Utf8;
    if (name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII" || name == "646") {
        return Ascii;
    }
    Converter to_set{std::string(codeset), "UTF-8"};
    Converter from_set{"UTF-8", std::string(codeset)};
    if (!to_set.ok() || !from_set.ok()) return Ascii;

    Charset set{Kind::SingleByte};
    std::string out;
    for (int b = 1; b < 256; ++b) {
        std::string utf8;
        append_utf8(utf8, cp437_to_unicode(static_cast<uint8_t>(b)));
        if (to_set.convert(utf8, out) != 0 || out.empty()) continue;
        const auto first = static_cast<uint8_t>(out[0]);
        // A glyph takes one cell: in the East Asian sets a character of two bytes or more
        // mostly takes two, so only one-byte forms are shown. A control never goes out.
        if (out.size() == 1 && first >= 32 && first != 127) {
            Glyph& g = set.glyphs_[static_cast<std::size_t>(b)];
            g.bytes[0] = out[0];
            g.length = 1;
        }
        if (first >= 0x80) set.sequences_.push_back({out, static_cast<uint8_t>(b)});
    }
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80) {
            set.typed_[static_cast<std::size_t>(b)] = static_cast<int16_t>(b);
            continue;
        }
        const std::string one(1, static_cast<char>(b));
        int error = from_set.convert(one, out);
        if (error == EINVAL) set.kind_ = Kind::MultiByte;
        set.typed_[static_cast<std::size_t>(b)] =
            static_cast<int16_t>(error == 0 ? code_page_byte(out) : -2);
    }
    if (set.kind_ == Kind::MultiByte) {
        for (int b = 0x80; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            std::size_t length =
                from_set.convert(one, out) == EINVAL ? probe_length(from_set, one) : 1;
            set.typed_[static_cast<std::size_t>(b)] =
                static_cast<int16_t>(std::max<std::size_t>(length, 1));
        }
        std::sort(set.sequences_.begin(), set.sequences_.end(),
                  [](const Sequence& a, const Sequence& b) { return a.bytes < b.bytes; });
    } else {
        set.sequences_.clear();
    }
    return set;
}

Charset Charset::with_decimal_sign(std::string_view sign) const {
    Charset set = *this;
    set.point_sign_length_ = 0;
    if (sign.empty() || sign.size() > sizeof set.point_sign_) return set;
    TypedCharacter typed = next_in_set(sign);
    if (typed.kind == TypedCharacter::Character && typed.byte < 0 && typed.length == sign.size()) {
        std::memcpy(set.point_sign_, sign.data(), sign.size());
        set.point_sign_length_ = static_cast<uint8_t>(sign.size());
    }
    return set;
}

TypedCharacter Charset::next_typed(std::string_view bytes) const {
    if (point_sign_length_ != 0 &&
        bytes.starts_with(std::string_view(point_sign_, point_sign_length_))) {
        return {TypedCharacter::Character, '.', point_sign_length_};
    }
    return next_in_set(bytes);
}

TypedCharacter Charset::next_in_set(std::string_view bytes) const {
    const auto lead = static_cast<uint8_t>(bytes[0]);
    if (lead < 0x80 || kind_ == Kind::Ascii) return {TypedCharacter::Character, lead, 1};
    switch (kind_) {
        case Kind::Utf8: {
            Utf8Step step = next_utf8(bytes);
            if (step.kind == Utf8Step::Incomplete)
                return {TypedCharacter::Incomplete, -1, step.length};
            if (step.kind == Utf8Step::Invalid) return {TypedCharacter::Invalid, -1, step.length};
            return {TypedCharacter::Character, unicode_to_cp437(step.code_point), step.length};
        }
        case Kind::SingleByte: {
            int byte = typed_[lead];
            if (byte == -2) return {TypedCharacter::Invalid, -1, 1};
            return {TypedCharacter::Character, byte, 1};
        }
        default:
            return next_multibyte(bytes);
    }
}

TypedCharacter Charset::next_multibyte(std::string_view bytes) const {
    auto it = std::lower_bound(sequences_.begin(), sequences_.end(), bytes,
                               [](const Sequence& s, std::string_view b) { return s.bytes < b; });
    // A character the code page has: bytes begins with its sequence, which sorts just
    // before bytes (or is bytes itself); or bytes is still the start of one.
    if (it != sequences_.end() && it->bytes == bytes) {
        return {TypedCharacter::Character, it->byte, bytes.size()};
    }
    if (it != sequences_.end() && std::string_view(it->bytes).starts_with(bytes)) {
        return {TypedCharacter::Incomplete, -1, bytes.size()};
    }
    for (auto before = it; before != sequences_.begin();) {
        --before;
        if (bytes.starts_with(before->bytes)) {
            return {TypedCharacter::Character, before->byte, before->bytes.size()};
        }
        if (before->bytes[0] != bytes[0]) break;
    }
    const auto length = static_cast<std::size_t>(typed_[static_cast<uint8_t>(bytes[0])]);
    if (bytes.size() < length) return {TypedCharacter::Incomplete, -1, bytes.size()};
    return {TypedCharacter::Character, -1, length};
}

Charset charset_from_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset ? Charset::for_codeset(codeset) : Charset::Ascii;
}

// Into room made at once for the longest glyphs, each copied whole (its bytes past its
// length are zeros that the next one covers), then cut to what they took: a report's
// forty lines go through here a character at a time.
void Charset::append_glyphs(std::string& out, std::string_view cp437_text) const {
    const std::size_t start = out.size();
    out.resize(start + cp437_text.size() * GLYPH_BYTES_MAX);
    char* at = out.data() + start;
    for (char c : cp437_text) {
        const Glyph& g = glyphs_[static_cast<uint8_t>(c)];
        std::memcpy(at, g.bytes, GLYPH_BYTES_MAX);
        at += g.length;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

std::string to_terminal_text(std::string_view cp437_text, const Charset& charset) {
    std::string out;
    charset.append_glyphs(out, cp437_text);
    return out;
}

std::string to_code_page_lossy(std::string_view text, const Charset& charset) {
    if (charset.is_utf8()) return utf8_to_cp437_lossy(text);
    std::string out;
    while (!text.empty()) {
        const auto lead = static_cast<uint8_t>(text[0]);
        TypedCharacter typed = charset.next_typed(text);
        int byte = lead < 0x80                               ? unicode_to_cp437(lead)
                   : typed.kind == TypedCharacter::Character ? typed.byte
                                                             : -1;
        out += byte < 0 ? '?' : static_cast<char>(byte);
        text.remove_prefix(typed.length);
    }
    return out;
}

std::string typed_line(std::string_view text, const Charset& charset) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<uint8_t>(text[0]);
        TypedCharacter typed = charset.next_typed(text);
        int byte = typed.kind == TypedCharacter::Character ? typed.byte : -1;
        // The glyph bytes 1-31 would be controls in the line, as typed ones are refused.
        if (lead < 0x80 ? (lead < 32 && lead != '\t') || lead == 127 : byte < 32) byte = -1;
        if (byte >= 0) out += static_cast<char>(byte);
        text.remove_prefix(typed.length);
    }
    return out;
}

std::string argument_line(std::string_view text, const Charset& charset) {
    if (!charset.is_plain_ascii()) return typed_line(text, charset);
    std::string ascii;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x80) ascii += c;
    }
    return typed_line(ascii, charset);
}

std::string with_typed_point(std::string_view text, const Charset& charset) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        TypedCharacter typed = charset.next_typed(text);
        const std::size_t length = std::clamp<std::size_t>(typed.length, 1, text.size());
        if (typed.kind == TypedCharacter::Character && typed.byte == '.') {
            out += '.';
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::size_t printable_name_into(std::string_view name, bool utf8, char* out) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < name.size();) {
        unsigned char byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x80 && utf8) {
            Utf8Step step = next_utf8(name.substr(i));
            if (step.kind == Utf8Step::Character && step.code_point >= 0xA0) {
                std::memcpy(out + size, name.data() + i, step.length);
                size += step.length;
            } else {
                out[size++] = step.kind == Utf8Step::Character || byte <= 0x9F ? '?' : name[i];
            }
            i += step.kind == Utf8Step::Character ? step.length : 1;
            continue;
        }
        out[size++] = byte < 32 || byte == 127 || (byte >= 0x80 && byte <= 0x9F) ? '?' : name[i];
        ++i;
    }
    return size;
}

std::string printable_name(std::string_view name, const Charset& charset) {
    std::string out(name.size(), '\0');
    out.resize(printable_name_into(name, charset.is_utf8(), out.data()));
    return out;
}

std::string message_text(std::string_view cp437_words, const Charset& charset) {
    std::string out;
    out.reserve(cp437_words.size());
    for (char c : cp437_words) {
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
        } else {
            append_glyph(out, static_cast<uint8_t>(c), charset);
        }
    }
    return out;
}
