// What the console needs from a terminal: keys, lines typed at prompts, its size, and a way
// to show the cell grid. The real terminal and the in-memory one implement it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/keys.h"
#include "console/screen.h"
#include "text/cp437.h"

// Why input stopped: the terminal went away, a signal asked us to end, or the break key
// (Ctrl+C), which ends the run with nothing saved. Each terminal reports each of them here,
// and the program takes every way out from this one value.
enum class InputEnd { None, Hangup, Terminate, Break };

struct KeyRead {
    KeyCode key = 0;  // when end is None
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

    // The next key, waiting as long as it takes. Typed-ahead keys come in order.
    virtual KeyRead read_key() = 0;

    // True when answers at prompts are typed on this terminal's keyboard (and so edited
    // and echoed by the console); false when they come from a stream (standard input
    // redirected), read with read_stream_line.
    virtual bool lines_from_keyboard() const = 0;
    // One line from the stream, without its line end. Gone: the terminal itself went away.
    virtual LineStatus read_stream_line(std::string& line) = 0;
    // After Gone: why, as read_key would say (a hang-up, or a signal asking us to end).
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

// Why the user's terminal could not be opened.
enum class NoTerminal {
    Missing,      // neither standard input nor the controlling terminal is one
    Dumb,         // TERM says it cannot move its cursor: there is no screen to draw on
    AlreadyOpen,  // one is open already, and the signal handlers serve one at a time
    ModesNotSet,  // its modes could not be read or set
};

// The terminal that opened, or why none did.
struct OpenedTerminal {
    OpenedTerminal(std::unique_ptr<Terminal> opened) : terminal(std::move(opened)) {}
    OpenedTerminal(NoTerminal reason) : why(reason) {}

    std::unique_ptr<Terminal> terminal;    // nullptr when none opened
    NoTerminal why = NoTerminal::Missing;  // when none opened
};
