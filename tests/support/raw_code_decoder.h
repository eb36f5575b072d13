// The key decoder with its keys written out as the raw codes a PC keyboard gives for them,
// a refused sequence as DECODED_BELL and Ctrl+C as DECODED_BREAK: the form in which the
// tables of what terminals send are written.
#pragma once

#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/keys.h"

inline constexpr int DECODED_BELL = -1;
inline constexpr int DECODED_BREAK = -2;

class RawCodeDecoder {
  public:
    explicit RawCodeDecoder(Charset charset) : decoder_(charset) {}

    void feed(std::string_view bytes, std::vector<int>& out) {
        decoded_.clear();
        decoder_.feed(bytes, decoded_);
        write_out(out);
    }
    void expire(std::vector<int>& out) {
        decoded_.clear();
        decoder_.expire(decoded_);
        write_out(out);
    }
    bool holding() const { return decoder_.holding(); }

  private:
    void write_out(std::vector<int>& out) const {
        for (const DecodedKey& decoded : decoded_) {
            switch (decoded.kind) {
                case DecodedKey::Kind::Bell:
                    out.push_back(DECODED_BELL);
                    break;
                case DecodedKey::Kind::Break:
                    out.push_back(DECODED_BREAK);
                    break;
                case DecodedKey::Kind::Key: {
                    RawKey raw = raw_for(decoded.key);
                    out.insert(out.end(), raw.codes, raw.codes + raw.count);
                    break;
                }
            }
        }
    }

    KeyDecoder decoder_;
    std::vector<DecodedKey> decoded_;
};
