// The frame a terminal needs to show the cell grid: a pure function of the grid, what the
// terminal shows now (the shadow) and the window's size, so it can be tested byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/terminal.h"
#include "text/charset.h"

// What the terminal shows, as the frames sent so far left it.
struct Shadow {
    std::vector<uint8_t> cells;  // the grid as last sent, row by row
    int rows = 0;
    int columns = 0;
    bool valid = false;  // false: the next frame clears the terminal and draws everything
    long clears = -1;    // the grid's clear count when it was last drawn from a blank terminal
    long bells = 0;      // bells sent
    Position at;         // where the terminal's cursor stands, when at_known
    bool at_known = false;
    bool notice = false;  // the small-window notice is shown, for notice_size
    TerminalSize notice_size;

    // Something else changed the terminal (a resize, a stop): draw it all again.
    void invalidate() { valid = false; }
};

// The bytes that bring the terminal from `shadow` to `screen` in a window of `window`,
// and the shadow updated to match. Empty when nothing changed.
std::string render_frame(const Screen& screen, Shadow& shadow, TerminalSize window,
                         const Charset& charset);

// The notice shown in a window smaller than the screen, in the screen's language and the
// terminal's set, cut to the window's width.
std::string small_window_notice(TerminalSize window, Language language, const Charset& charset);
