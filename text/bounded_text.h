// Text put together in a buffer of fixed size, with no allocation: the messages a signal
// handler writes, and the words they share with the rest of the program. What does not fit
// is cut; the buffer always ends in a zero byte.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "text/charset.h"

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
    // A format of the wording table (text/wording.h) that takes only %s: each given the
    // next of `values`.
    void add_filled(std::string_view format, std::initializer_list<std::string_view> values) {
        for (std::string_view value : values) {
            add_to_value(format);
            add(value);
        }
        add(format);
    }
    // The same with its one %s given a name, as add_name shows it.
    void add_with_name(std::string_view format, std::string_view name, bool utf8) {
        add_to_value(format);
        add_name(name, utf8);
        add(format);
    }
    std::size_t size() const { return size_; }

  private:
    // Adds `format` up to its next %s (all of it when it has none) and leaves in `format`
    // what follows that %s.
    void add_to_value(std::string_view& format) {
        const std::size_t at = format.find("%s");
        add(format.substr(0, at));
        format.remove_prefix(at == std::string_view::npos ? format.size() : at + 2);
    }

    char* out_;
    std::size_t room_;
    std::size_t size_ = 0;
};
