// Any bytes, split anywhere, with the Esc wait running out at any point: the decoder gives
// only raw codes, bells and breaks, holds nothing once the wait has run out, gives the same
// keys however the bytes were split, and never lets a byte of a dropped sequence or of a
// broken character through.
//
// Input: a flags byte (bit 0: an ASCII terminal), then chunks, each a control byte c and
// c % 32 bytes fed in one call; bit 0x20 of c lets the wait run out after the chunk.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/raw_code_decoder.h"

namespace {

struct Segment {
    std::string bytes;                // fed up to the point where the wait runs out
    std::vector<std::string> chunks;  // the same bytes as they were split
};

// Keys in a decoded stream: a 0 and the code after it make one key.
int key_count(const std::vector<int>& out) {
    int keys = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == 0) ++i;
        ++keys;
    }
    return keys;
}

void check_codes(const std::vector<int>& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        int code = out[i];
        FUZZ_CHECK((code >= 0 && code <= 255) || code == DECODED_BELL || code == DECODED_BREAK);
        if (code == 0) {
            // A key without a character: its PC code follows at once.
            FUZZ_CHECK(i + 1 < out.size());
            FUZZ_CHECK(out[i + 1] >= 1 && out[i + 1] <= 255);
            ++i;
        }
    }
}

std::vector<int> decode_whole(Charset charset, const std::string& bytes) {
    RawCodeDecoder decoder(charset);
    std::vector<int> out;
    decoder.feed(bytes, out);
    decoder.expire(out);
    FUZZ_CHECK(!decoder.holding());
    return out;
}

// One sequence built from the input's bytes: CSI with parameter and intermediate bytes and
// a final byte, the Linux console's CSI [ form, or SS3 and a final byte.
std::string sequence_from(std::string_view source) {
    auto at = [&](std::size_t i) {
        return source.empty() ? 0 : static_cast<uint8_t>(source[i % source.size()]);
    };
    // 0x40-0x7E, but not '[' (the Linux console's CSI [ form) nor 'M' (a mouse report,
    // whose three bytes follow the sequence).
    auto final_byte = [](uint8_t b) {
        char f = static_cast<char>(0x40 + b % 63);
        return f == '[' || f == 'M' ? 'A' : f;
    };
    uint8_t shape = at(0);
    if (shape % 4 == 0) return std::string("\x1bO") + final_byte(at(1));
    if (shape % 4 == 1) return std::string("\x1b[[") + final_byte(at(1));
    std::string seq = "\x1b[";
    std::size_t params = at(1) % 48;  // overlong ones too
    for (std::size_t i = 0; i < params; ++i) seq += static_cast<char>(0x30 + at(2 + i) % 16);
    // Intermediate bytes, but not '$': rxvt ends its Shift sequences with it.
    std::size_t intermediates = shape % 4 == 3 ? at(2) % 3 : 0;
    for (std::size_t i = 0; i < intermediates; ++i) {
        char b = static_cast<char>(0x20 + at(3 + i) % 16);
        seq += b == '$' ? ' ' : b;
    }
    seq += final_byte(at(5));
    return seq;
}

// A code point above ASCII from the input's first bytes; surrogates are no characters.
char32_t code_point_from(std::string_view source) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < source.size() && i < 3; ++i) {
        value = value << 8 | static_cast<uint8_t>(source[i]);
    }
    char32_t code_point = 0x80 + value % (0x110000 - 0x80);
    if (code_point >= 0xD800 && code_point <= 0xDFFF) code_point -= 0x800;
    return code_point;
}

std::string utf8_of(char32_t cp) {
    std::string out;
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

// At least one bell and nothing else, then `last` when it is not 0.
bool only_bells(const std::vector<int>& out, int last) {
    std::size_t bells = out.size() - (last != 0 ? 1 : 0);
    if (out.size() < 1 + (last != 0 ? 1u : 0u) || (last != 0 && out.back() != last)) return false;
    for (std::size_t i = 0; i < bells; ++i) {
        if (out[i] != DECODED_BELL) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const Charset charset = input.byte() & 1 ? Charset::Ascii : Charset::Utf8;

    std::vector<Segment> segments(1);
    while (!input.empty()) {
        uint8_t control = input.byte();
        std::string_view chunk = input.take(control % 32);
        segments.back().bytes += chunk;
        segments.back().chunks.emplace_back(chunk);
        if (control & 0x20) segments.emplace_back();
    }

    // Split and expired as the input says.
    RawCodeDecoder decoder(charset);
    std::vector<int> split_out;
    std::size_t fed = 0, breaks_fed = 0;
    for (const Segment& segment : segments) {
        for (const std::string& chunk : segment.chunks) decoder.feed(chunk, split_out);
        decoder.expire(split_out);
        FUZZ_CHECK(!decoder.holding());
        fed += segment.bytes.size();
        for (char c : segment.bytes) breaks_fed += c == 3;
    }
    check_codes(split_out);
    FUZZ_CHECK(static_cast<std::size_t>(key_count(split_out)) <= fed);
    std::size_t breaks = 0;
    for (int code : split_out) breaks += code == DECODED_BREAK;
    FUZZ_CHECK(breaks <= breaks_fed);

    // Where the bytes were cut between two waits changes nothing.
    std::vector<int> whole_out;
    for (const Segment& segment : segments) {
        std::vector<int> out = decode_whole(charset, segment.bytes);
        whole_out.insert(whole_out.end(), out.begin(), out.end());
    }
    FUZZ_CHECK(whole_out == split_out);

    // One escape sequence is at most one key (a bell for a sequence it does not know, nothing
    // for a terminal's report), and the byte after it is a key of its own.
    std::string_view source(reinterpret_cast<const char*>(data), size);
    std::string sequence = sequence_from(source);
    std::vector<int> alone = decode_whole(charset, sequence);
    check_codes(alone);
    FUZZ_CHECK(key_count(alone) <= 1);
    std::vector<int> followed = decode_whole(charset, sequence + "x");
    FUZZ_CHECK(key_count(followed) == key_count(alone) + 1);
    FUZZ_CHECK(followed.back() == 'x');

    // In a UTF-8 terminal a character typed whole is one key: its code page 437 byte or a
    // bell. A character cut short, or a byte that cannot start one, only rings, and the key
    // after it still comes through.
    char32_t code_point = code_point_from(source);
    std::string character = utf8_of(code_point);
    std::vector<int> typed = decode_whole(Charset::Utf8, character);
    FUZZ_CHECK(key_count(typed) == 1);
    int byte = unicode_to_cp437(code_point);
    if (byte >= 128) FUZZ_CHECK(typed == std::vector<int>{byte});
    std::string cut = character.substr(0, character.size() - 1);
    FUZZ_CHECK(only_bells(decode_whole(Charset::Utf8, cut), 0));
    FUZZ_CHECK(only_bells(decode_whole(Charset::Utf8, cut + "x"), 'x'));
    std::string stray(1, static_cast<char>(0x80 + code_point % 64));
    FUZZ_CHECK(only_bells(decode_whole(Charset::Utf8, stray + "x"), 'x'));
    return 0;
}
