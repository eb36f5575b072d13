// Text put together in a buffer of fixed size, with no allocation: the messages a signal
// handler writes, and the words they share with the rest of the program. What does not fit
// is cut; the buffer always ends in a zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "text/charset.h"

// How the table's words (code page 437) are written in a plain message in the terminal's
// set: ASCII as it is, each byte above it as its glyph there. A plain value, filled
// before any signal can come, so a handler writes words of any language with it.
struct WordGlyphs {
    char bytes[128][Charset::GLYPH_BYTES_MAX] = {};
    uint8_t length[128] = {};

    static WordGlyphs of(const Charset& charset) {
        WordGlyphs glyphs;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const std::string_view glyph = charset.glyph(static_cast<uint8_t>(byte));
            std::memcpy(glyphs.bytes[byte - 0x80], glyph.data(), glyph.size());
            glyphs.length[byte - 0x80] = static_cast<uint8_t>(glyph.size());
        }
        return glyphs;
    }
};

class BoundedText {
  public:
    BoundedText(char* out, std::size_t room) : out_(out), room_(room) {
        if (room_ > 0) out_[0] = '\0';
    }
    void add(std::string_view text) {
        for (char c : text) {
            if (size_ + 1 >= room_) break;
            out_[size_++] = c;
        }
        if (room_ > 0) out_[size_] = '\0';
    }
    // A name as printable_name shows it in a set that is UTF-8 (`utf8`) or not.
    void add_name(std::string_view name, bool utf8) {
        char shown[256];
        while (!name.empty()) {
            // Whole characters at a time, never more than the piece holds.
            std::size_t piece = name.size() < sizeof shown - 4 ? name.size() : sizeof shown - 4;
            while (piece < name.size() && piece > 0 &&
                   (static_cast<unsigned char>(name[piece]) & 0xC0) == 0x80) {
                --piece;
            }
            if (piece == 0) piece = name.size() < sizeof shown ? name.size() : sizeof shown;
            add(std::string_view(shown, printable_name_into(name.substr(0, piece), utf8, shown)));
            name.remove_prefix(piece);
        }
    }
    // Words of the table, each byte above ASCII as `glyphs` writes it (as it is without).
    void add_words(std::string_view words, const WordGlyphs* glyphs) {
        if (!glyphs) {
            add(words);
            return;
        }
        for (char c : words) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                add(std::string_view(&c, 1));
            } else {
                add(std::string_view(glyphs->bytes[byte - 0x80], glyphs->length[byte - 0x80]));
            }
        }
    }
    // A format of the wording table (text/wording.h) that takes only %s: each given the
    // next of `values`; its words as add_words writes them.
    void add_filled(std::string_view format, std::initializer_list<std::string_view> values,
                    const WordGlyphs* glyphs = nullptr) {
        for (std::string_view value : values) {
            add_to_value(format, glyphs);
            add(value);
        }
        add_words(format, glyphs);
    }
    // The same with its one %s given a name, as add_name shows it.
    void add_with_name(std::string_view format, std::string_view name, bool utf8,
                       const WordGlyphs* glyphs = nullptr) {
        add_to_value(format, glyphs);
        add_name(name, utf8);
        add_words(format, glyphs);
    }
    std::size_t size() const { return size_; }

  private:
    // Adds `format` up to its next %s (all of it when it has none) and leaves in `format`
    // what follows that %s.
    void add_to_value(std::string_view& format, const WordGlyphs* glyphs) {
        const std::size_t at = format.find("%s");
        add_words(format.substr(0, at), glyphs);
        format.remove_prefix(at == std::string_view::npos ? format.size() : at + 2);
    }

    char* out_;
    std::size_t room_;
    std::size_t size_ = 0;
};
