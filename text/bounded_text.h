// Text put together in a buffer of fixed size, with no allocation: the messages a signal
// handler writes, and the words they share with the rest of the program. What does not fit
// is cut; the buffer always ends in a zero byte.
#pragma once

#include <cstddef>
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
    std::size_t size() const { return size_; }

  private:
    char* out_;
    std::size_t room_;
    std::size_t size_ = 0;
};
