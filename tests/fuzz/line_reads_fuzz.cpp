// Any answer lines, typed on the keyboard or read from a redirected standard input, through
// any sequence of line reads, number reads and discards: a text never goes past its room,
// is always ended inside it, holds no bytes that were not given on one line (taken from the
// terminal's set as a typed line is), and a number read is always a finite single-precision
// value, with a decimal comma or without.
//
// Input: a flags byte (bit 0: lines from a stream; bit 1: a 10x40 terminal; bit 2: the
// stream ends rather than goes away; bit 3: an ASCII terminal; bit 4: the screen in use;
// bit 5: a comma is the decimal point too),
// an operation count, one byte per operation, then the answers: typed raw codes, or stream
// lines split at '\n'.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "tests/fuzz/fuzz_support.h"
#include "text/charset.h"

namespace {

constexpr std::size_t GUARD = 16;
constexpr char GUARD_BYTE = '\xa5';
constexpr char UNREAD_BYTE = 'u';
constexpr float UNREAD_NUMBER = 777.25f;

void check_cursor(const Console& console) {
    Position at = console.screen().cursor();
    FUZZ_CHECK(at.row >= 1 && at.row <= console.screen().rows());
    FUZZ_CHECK(at.column >= 1 && at.column <= console.screen().columns());
}

// Whether `text` stands whole inside one of the lines.
bool within_one_line(std::string_view text, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

void read_line_into_room(Console& console, std::size_t room, bool from_stream,
                         const std::vector<std::string>& lines) {
    // The room with guard bytes on both sides; the room itself starts as a known text.
    std::vector<char> buffer(room + 2 * GUARD, GUARD_BYTE);
    char* text = buffer.data() + GUARD;
    std::memset(text, UNREAD_BYTE, room);
    text[room - 1] = '\0';
    bool read = console.read_line(text, room) == LineRead::Read;

    for (std::size_t i = 0; i < GUARD; ++i) {
        FUZZ_CHECK(buffer[i] == GUARD_BYTE);
        FUZZ_CHECK(buffer[GUARD + room + i] == GUARD_BYTE);
    }
    if (!read) {
        // Nothing read leaves the text as it was.
        for (std::size_t i = 0; i + 1 < room; ++i) FUZZ_CHECK(text[i] == UNREAD_BYTE);
        return;
    }
    const char* end = static_cast<const char*>(std::memchr(text, '\0', room));
    FUZZ_CHECK(end != nullptr);
    std::string_view got(text, static_cast<std::size_t>(end - text));
    FUZZ_CHECK(got.find('\n') == std::string_view::npos);
    if (from_stream) {
        FUZZ_CHECK(within_one_line(got, lines));
    } else {
        // Typed control keys edit the line; only characters (and tabs) land in it.
        for (char c : got) FUZZ_CHECK(static_cast<unsigned char>(c) >= ' ' || c == '\t');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    uint8_t flags = input.byte();
    const bool from_stream = flags & 1;
    TerminalSize terminal_size = flags & 2 ? TerminalSize{10, 40} : TerminalSize{25, 80};
    MemoryTerminal terminal(
        terminal_size,
        from_stream ? MemoryTerminal::Lines::Stream : MemoryTerminal::Lines::Keyboard,
        flags & 8 ? Charset::Ascii : Charset::Utf8);
    std::size_t operation_count = input.byte() % 33;
    std::string_view operations = input.take(operation_count);
    std::string_view answers = input.rest();

    std::vector<std::string> lines;
    if (from_stream) {
        std::size_t start = 0;
        while (start <= answers.size()) {
            std::size_t end = answers.find('\n', start);
            if (end == std::string_view::npos) end = answers.size();
            const std::string_view line = answers.substr(start, end - start);
            terminal.feed_line(line);
            lines.push_back(typed_line(line, terminal.charset()));
            start = end + 1;
        }
        if (flags & 4) terminal.end_stream();
    } else {
        terminal.type(answers);
    }

    Console console(terminal, flags & 32 ? ',' : '.');
    if (flags & 16) console.reset_screen();  // echo into the grid rather than plainly
    for (uint8_t operation : operations) {
        unsigned argument = operation >> 2;
        switch (operation & 3) {
            case 0:
                read_line_into_room(console, 1 + argument, from_stream, lines);
                break;
            case 1: {
                float value = UNREAD_NUMBER;
                console.read_number(value);
                FUZZ_CHECK(std::isfinite(value));
                break;
            }
            case 2:
                console.discard_pending_input();
                break;
            case 3:
                // Answers typed near the bottom right wrap and scroll.
                console.set_cursor(console.screen().rows() - static_cast<int>(argument % 2),
                                   console.screen().columns() - static_cast<int>(argument % 8));
                break;
        }
        check_cursor(console);
    }
    return 0;
}
