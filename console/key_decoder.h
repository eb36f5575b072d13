// Turns the bytes a terminal sends into the keys of a PC keyboard. A pure function of bytes
// and time, so it is tested and fuzzed without a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "text/cp437.h"

// What the bytes of one key decode to. A sequence the decoder does not know (or one cut
// short, or a typed character that code page 437 lacks, or bytes that are not UTF-8) was
// dropped whole, none of its bytes a key: it gives Bell. Ctrl+C gives Break.
struct DecodedKey {
    enum class Kind : uint8_t { Key, Bell, Break };
    Kind kind = Kind::Key;
    KeyCode key = 0;  // of a Key

    friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

class KeyDecoder {
  public:
    // escape_delay_ms: how long a lone Esc waits for the rest of a sequence.
    explicit KeyDecoder(Charset charset, int escape_delay_ms = 25);

    // Takes the bytes that arrived and appends the keys they complete to `out`.
    void feed(std::string_view bytes, std::vector<DecodedKey>& out);
    // True while the bytes fed so far end in an unfinished sequence (a lone Esc, say).
    bool holding() const { return !held_.empty() || skipping_; }
    // How long to wait for more bytes before calling expire().
    int wait_ms() const { return escape_delay_ms_; }
    // No byte came within wait_ms(): settles what is held (a lone Esc gives 27).
    void expire(std::vector<DecodedKey>& out);

    // ESCDELAY from the environment (milliseconds), or 25.
    static int escape_delay_from_environment();

  private:
    // Decodes what it can of held_; at_end: no more bytes of a sequence will come.
    void settle(bool at_end, std::vector<DecodedKey>& out);

    Charset charset_;
    int escape_delay_ms_;
    std::string held_;       // the start of a sequence or character still arriving
    bool skipping_ = false;  // the rest of an overlong CSI sequence is being thrown away
};
