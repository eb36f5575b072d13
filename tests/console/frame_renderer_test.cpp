// The renderer byte for byte: what a first frame, a one-cell change, the last cell of the
// window, a frame after a clear, a window too small and a stale shadow send.
#include "console/frame_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr TerminalSize WINDOW{8, 40};
const std::string CLEAR = "\x1b[H\x1b[2J";

// A grid with "ab" at (1,1) and the cursor at (2,5), drawn once into `shadow`. It has a
// row more than the window, so a write in the window's last cell does not scroll it.
Screen drawn(Shadow& shadow) {
    Screen screen(9, 40);
    screen.put_text("ab");
    screen.move_cursor({2, 5});
    render_frame(screen, shadow, WINDOW, Charset::Utf8);
    return screen;
}

TEST(FrameRenderer, FramesSendOnlyWhatTheTerminalLacks) {
    struct Case {
        const char* what;
        void (*change)(Screen&);
        TerminalSize window;
        std::string frame;
    };
    const Case cases[] = {
        {"nothing changed", [](Screen&) {}, WINDOW, ""},
        {"one cell",
         [](Screen& s) {
             s.move_cursor({1, 2});
             s.put('X');
             s.move_cursor({2, 5});
         },
         WINDOW, "\x1b[1;2HX\x1b[2;5H"},
        {"the last column of the last row",
         [](Screen& s) {
             s.move_cursor({8, 40});
             s.put_glyph(0xC4);
             s.move_cursor({8, 40});  // the terminal's cursor waits to wrap: placed anew
         },
         WINDOW, "\x1b[8;40H\xE2\x94\x80\x1b[8;40H"},
        {"a bell and the cursor",
         [](Screen& s) {
             s.move_cursor({3, 1}), s.ring_bell();
         },
         WINDOW, "\x1b[3;1H\a"},
        {"a clear", [](Screen& s) { s.clear(), s.put_text("c"); }, WINDOW, CLEAR + "c"},
        {"a window too small", [](Screen&) {}, TerminalSize{6, 30},
         CLEAR + "Fernlowe needs 40x8 (now 30x6)"},
        {"a notice cut to the width", [](Screen&) {}, TerminalSize{7, 12}, CLEAR + "Fernlowe nee"},
        {"a notice in French",
         [](Screen& s) { s = Screen(s.rows(), s.columns(), Language::French); },
         TerminalSize{6, 30}, CLEAR + "Fernlowe exige 40x8 (ici 30x6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shadow shadow;
        Screen screen = drawn(shadow);
        c.change(screen);
        EXPECT_EQ(render_frame(screen, shadow, c.window, Charset::Utf8), c.frame);
    }
}

TEST(FrameRenderer, TheFirstFrameClearsAndDrawsTheCellsThatAreNotBlank) {
    Shadow shadow;
    Screen screen(8, 40);
    screen.put_text("ab");
    screen.move_cursor({2, 5});
    EXPECT_EQ(render_frame(screen, shadow, WINDOW, Charset::Utf8), CLEAR + "ab\x1b[2;5H");
    EXPECT_EQ(render_frame(screen, shadow, WINDOW, Charset::Utf8), "");
}

TEST(FrameRenderer, AStaleShadowOrTheEndOfANoticeDrawsItAllAgain) {
    const std::string whole = CLEAR + "ab\x1b[2;5H";
    Shadow shadow;
    Screen screen = drawn(shadow);
    shadow.invalidate();
    EXPECT_EQ(render_frame(screen, shadow, WINDOW, Charset::Utf8), whole);

    // The notice is sent once for its size; the grid changes meanwhile, and comes back whole.
    EXPECT_NE(render_frame(screen, shadow, {6, 30}, Charset::Utf8), "");
    screen.put_text("d");
    EXPECT_EQ(render_frame(screen, shadow, {6, 30}, Charset::Utf8), "");
    EXPECT_EQ(render_frame(screen, shadow, {6, 31}, Charset::Utf8),
              CLEAR + "Fernlowe needs 40x8 (now 31x6)");
    EXPECT_EQ(render_frame(screen, shadow, WINDOW, Charset::Utf8), CLEAR + "ab\x1b[2;5Hd");
}

TEST(FrameRenderer, AGridWiderThanTheWindowIsCutToIt) {
    Shadow shadow;
    Screen screen(25, 80);
    screen.move_cursor({1, 39});
    screen.put_text("xyz");
    screen.move_cursor({9, 1});
    screen.put('w');
    EXPECT_EQ(render_frame(screen, shadow, WINDOW, Charset::Utf8), CLEAR + "\x1b[1;39Hxy\x1b[9;2H");
}

}  // namespace
