// The key decoder in the forms its tests are written in: the keys it gives, named
// (KEY_UP, 'a', a PC combination by its code) and printed by name in failure messages; or
// the raw codes a PC keyboard gives for them, a refused sequence as DECODED_BELL and
// Ctrl+C as DECODED_BREAK, the form for checks that run over every code.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/keys.h"
#include "tests/support/key_names.h"

inline void PrintTo(const DecodedKey& decoded, std::ostream* out) {
    switch (decoded.kind) {
        case DecodedKey::Kind::Bell:
            *out << "Bell";
            break;
        case DecodedKey::Kind::Break:
            *out << "Break";
            break;
        case DecodedKey::Kind::Key:
            *out << test_support::key_name(decoded.key);
            break;
    }
}

namespace test_support {

// One key a table expects of the decoder: a character code as a keyboard gives it (so 13
// is KEY_ENTER), a KeyCode, or DECODED_KEY_BELL or DECODED_KEY_BREAK.
struct ExpectedKey {
    ExpectedKey(int code)
        : decoded{DecodedKey::Kind::Key, code > 0 ? character_key(static_cast<uint8_t>(code))
                                                  : static_cast<KeyCode>(code)} {}
    ExpectedKey(DecodedKey::Kind kind) : decoded{kind} {}
    DecodedKey decoded;
};
inline constexpr DecodedKey::Kind DECODED_KEY_BELL = DecodedKey::Kind::Bell;
inline constexpr DecodedKey::Kind DECODED_KEY_BREAK = DecodedKey::Kind::Break;

inline std::vector<DecodedKey> decoded_keys(const std::vector<ExpectedKey>& expected) {
    std::vector<DecodedKey> keys;
    for (const ExpectedKey& key : expected) keys.push_back(key.decoded);
    return keys;
}

}  // namespace test_support

inline constexpr int DECODED_BELL = -1;
inline constexpr int DECODED_BREAK = -2;

class RawCodeDecoder {
  public:
    explicit RawCodeDecoder(const Charset& charset) : decoder_(charset) {}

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
