// What the console needs from a terminal: raw key codes, lines typed at prompts, its size,
// and a way to show the cell grid. The real terminal and the in-memory one implement it.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"
#include "text/cp437.h"

// Why input stopped: the terminal went away, a signal asked us to end, or the break key.
enum class InputEnd { None, Hangup, Terminate, Break };

struct CodeRead {
    int code = 0;  // 0-255 when end is None
    InputEnd end = InputEnd::None;
};

enum class LineStatus { Line, EndOfInput, Gone };

// What a wait is for: a key (a key of a line typed on the keyboard too), or a line of the
// redirected standard input.
enum class Awaited { Key, StreamLine };

struct TerminalSize {
    int rows = 25;
    int columns = 80;
};

// The least window the screen is drawn in (a smaller one shows a notice instead), and the
// least grid the program draws into.
constexpr int SCREEN_LEAST_ROWS = 8;
constexpr int SCREEN_LEAST_COLUMNS = 40;

class Terminal {
  public:
    virtual ~Terminal() = default;

    // The next raw key code, waiting as long as it takes. Typed-ahead keys come in order.
    virtual CodeRead read_code() = 0;

    // True when answers at prompts are typed on this terminal's keyboard (and so edited
    // and echoed by the console); false when they come from a stream (standard input
    // redirected), read with read_stream_line.
    virtual bool lines_from_keyboard() const = 0;
    // One line from the stream, without its line end. Gone: the terminal itself went away.
    virtual LineStatus read_stream_line(std::string& line) = 0;
    // After Gone: why, as read_code would say (a hang-up, or a signal asking us to end).
    virtual InputEnd why_gone() { return InputEnd::Hangup; }
    // True when a read of `what` would return at once: its input is already here (or its
    // end is). Asked without waiting; what arrived meanwhile may be taken in and decoded on
    // the way. A terminal that cannot tell says false, and so is shown every grid.
    virtual bool input_waiting(Awaited) { return false; }

    virtual TerminalSize size() = 0;
    virtual Charset charset() const = 0;

    // Shows the grid: from the first full-screen reset on, the terminal shows what the
    // grid holds (only what changed is sent) with the cursor and any new bells. Until the
    // next present, the terminal may draw that grid again by itself (after a resize).
    virtual void present(const Screen& screen) = 0;
    // Before the first reset the program writes plain lines (start-up messages, the usage
    // text) where the user's shell left the cursor; text is code page 437.
    virtual void write_plain(std::string_view text) = 0;
    // Bells rung before the screen is in use.
    virtual void plain_bell() = 0;
};
