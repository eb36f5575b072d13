// The in-memory terminal delivers scripted keys and raw codes as keys, in order, then ends.
#include "console/testing/memory_terminal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every key scripted, as the raw codes a PC keyboard gives for it.
std::vector<int> drain(MemoryTerminal& terminal) {
    std::vector<int> codes;
    // Stops at the first read that reports an end, whichever kind, so a script needs no end_input
    // call before it is drained.
    for (KeyRead read = terminal.read_key(); read.end == InputEnd::None;
         read = terminal.read_key()) {
        RawKey raw = raw_for(read.key);
        // A key adds one code or two: 'a' gives 97, while KEY_F1 gives 0 and then 59.
        codes.insert(codes.end(), raw.codes, raw.codes + raw.count);
    }
    return codes;
}

TEST(MemoryTerminal, KeysArriveAsRawCodesInOrder) {
    MemoryTerminal terminal;
    terminal.press({'a', KEY_ENTER, KEY_ESC, KEY_BACKSPACE, KEY_TAB, KEY_F1, KEY_SHIFT_TAB,
                    KEY_PGDN, KEY_LEFT, 0xE9});
    terminal.type("Hi\r");
    // An extended key scripted raw takes two calls in this order, 0 and then its code; 89 by
    // itself is the character 'Y'.
    terminal.press_raw(0);
    terminal.press_raw(89);
    EXPECT_EQ(drain(terminal), (std::vector<int>{97, 13, 27, 8, 9, 0, 59, 0, 15, 0, 81, 0, 75, 0xE9,
                                                 'H', 'i', 13, 0, 89}));
}

TEST(MemoryTerminal, InputEndsAfterTheScript) {
    MemoryTerminal hung_up;
    EXPECT_EQ(hung_up.read_key().end, InputEnd::Hangup);
    // The end is not used up by reading it: a second read reports Hangup again.
    EXPECT_EQ(hung_up.read_key().end, InputEnd::Hangup);

    MemoryTerminal terminated;
    // Set before the key is typed, yet 'x' still arrives first, since the end waits until the
    // script runs out.
    terminated.end_input(InputEnd::Terminate);
    terminated.type("x");
    EXPECT_EQ(terminated.read_key().key, 'x');
    EXPECT_EQ(terminated.read_key().end, InputEnd::Terminate);
}

TEST(MemoryTerminal, StreamLinesThenTheirEnd) {
    MemoryTerminal ended({25, 80}, MemoryTerminal::Lines::Stream);
    EXPECT_FALSE(ended.lines_from_keyboard());
    ended.feed_line("first");
    ended.end_stream();
    std::string line;
    EXPECT_EQ(ended.read_stream_line(line), LineStatus::Line);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(ended.read_stream_line(line), LineStatus::EndOfInput);

    MemoryTerminal gone({25, 80}, MemoryTerminal::Lines::Stream);
    // With no line fed and no end_stream call, the read gives Gone, not EndOfInput.
    EXPECT_EQ(gone.read_stream_line(line), LineStatus::Gone);
}

}  // namespace
