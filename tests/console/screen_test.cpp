// The cell grid applies plain output as the console does: newline, wrap and scroll.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string_view>

#include "tests/console/positions.h"

namespace {

using console_test::at;

TEST(Screen, StartsBlankWithTheCursorHome) {
    Screen screen(3, 5);
    EXPECT_EQ(screen.row_text(1), "     ");
    EXPECT_EQ(screen.cursor(), at(1, 1));
}

TEST(Screen, NewlineGoesToColumnOneOfTheNextRow) {
    Screen screen(3, 5);
    screen.move_cursor(at(1, 3));
    screen.put_text("ab\ncd");
    EXPECT_EQ(screen.row_text(1), "  ab ");
    EXPECT_EQ(screen.row_text(2), "cd   ");
    EXPECT_EQ(screen.cursor(), at(2, 3));
}

TEST(Screen, WritingTheLastColumnWrapsAtOnce) {
    Screen screen(3, 5);
    screen.move_cursor(at(1, 4));
    screen.put_text("xy");
    EXPECT_EQ(screen.row_text(1), "   xy");
    EXPECT_EQ(screen.cursor(), at(2, 1));
    screen.put('z');
    EXPECT_EQ(screen.row_text(2), "z    ");

    // A newline after a full row starts yet another row, as on the PC console.
    Screen full(3, 5);
    full.put_text("12345\n6");
    EXPECT_EQ(full.row_text(2), "     ");
    EXPECT_EQ(full.row_text(3), "6    ");
}

TEST(Screen, NewlineOrWrapOnTheBottomRowScrollsUpOneRow) {
    Screen screen(3, 4);
    screen.put_text("1\n2\n3");
    EXPECT_EQ(screen.cursor(), at(3, 2));
    screen.put('\n');
    EXPECT_EQ(screen.row_text(1), "2   ");
    EXPECT_EQ(screen.row_text(2), "3   ");
    EXPECT_EQ(screen.row_text(3), "    ");
    EXPECT_EQ(screen.cursor(), at(3, 1));

    screen.put_text("abcd");  // fills the bottom row: the wrap scrolls again
    EXPECT_EQ(screen.row_text(1), "3   ");
    EXPECT_EQ(screen.row_text(2), "abcd");
    EXPECT_EQ(screen.row_text(3), "    ");
    EXPECT_EQ(screen.cursor(), at(3, 1));
}

// Text goes in a row's run at a time: the grid and cursor end as byte by byte.
TEST(Screen, TextAtOnceEndsAsByteByByte) {
    struct Case {
        Position from;
        std::string_view text;
        bool glyphs;  // every byte a cell, a newline too
    };
    const Case cases[] = {
        {at(1, 1), "abcdefghijklmnop", false},  // rows of it, then the scroll
        {at(2, 5), "x", false},
        {at(2, 4), "\n\nab\n\ncdefgh\n", false},
        {at(3, 5), "longer than the whole grid, wrapped and scrolled", false},
        {at(1, 3), "ab\ncdefghijklmnopq", true},
        {at(3, 1), "", true},
    };
    for (const Case& c : cases) {
        Screen whole(3, 5), bytes(3, 5);
        whole.move_cursor(c.from);
        bytes.move_cursor(c.from);
        if (c.glyphs) {
            whole.put_glyphs(c.text);
            for (char b : c.text) bytes.put_glyph(static_cast<uint8_t>(b));
        } else {
            whole.put_text(c.text);
            for (char b : c.text) bytes.put(static_cast<uint8_t>(b));
        }
        for (int row = 1; row <= 3; ++row) {
            EXPECT_EQ(whole.row_text(row), bytes.row_text(row)) << c.text << " row " << row;
        }
        EXPECT_EQ(whole.cursor(), bytes.cursor()) << c.text;
    }
}

TEST(Screen, EveryByteButNewlineIsACell) {
    Screen screen(2, 8);
    screen.put_text(std::string_view("\x1b[2J\a\r\b\0", 8));
    EXPECT_EQ(screen.row_text(1), std::string_view("\x1b[2J\a\r\b\0", 8));
    // A record's text puts a newline in a cell too, where the terminal shows its glyph.
    screen.move_cursor(at(2, 1));
    screen.put_glyph('\n');
    EXPECT_EQ(screen.row_text(2), "\n       ");
    EXPECT_EQ(screen.cursor(), at(2, 2));
}

TEST(Screen, CursorMovesAreClippedToTheGrid) {
    Screen screen(4, 10);
    screen.move_cursor(at(0, 11));
    EXPECT_EQ(screen.cursor(), at(1, 10));
    screen.move_cursor(at(9, -3));
    EXPECT_EQ(screen.cursor(), at(4, 1));
}

TEST(Screen, ClearBlanksEverythingAndCounts) {
    Screen screen(2, 3);
    screen.put_text("abcde");
    screen.clear();
    EXPECT_EQ(screen.row_text(1), "   ");
    EXPECT_EQ(screen.row_text(2), "   ");
    EXPECT_EQ(screen.cursor(), at(1, 1));
    EXPECT_EQ(screen.clear_count(), 1);
}

TEST(Screen, ResizeKeepsWhatFitsAndClipsTheCursor) {
    Screen screen(3, 4);
    screen.put_text("abcdefghij");
    screen.resize(2, 6);
    EXPECT_EQ(screen.row_text(1), "abcd  ");
    EXPECT_EQ(screen.row_text(2), "efgh  ");
    EXPECT_EQ(screen.cursor(), at(2, 3));
    screen.resize(1, 2);
    EXPECT_EQ(screen.row_text(1), "ab");
    EXPECT_EQ(screen.cell(1, 3), 0);  // off the grid
}

}  // namespace
