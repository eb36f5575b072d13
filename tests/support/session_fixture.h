// The editing session over the in-memory terminal, as the editor, calculator and report
// tests drive it: a blank sheet, scripted keys and typed text, then the session and the
// screen read back (every screen shown too, with RecordingTerminal). Each test's own fixture
// derives from it and adds only what is its own.
#pragma once

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "editor/command.h"
#include "editor/session.h"
#include "sheet/sheet.h"

inline void PrintTo(const Position& p, std::ostream* os) {
    *os << "(" << p.row << "," << p.column << ")";
}

namespace test_support {

// Keeps a copy of each screen shown: the console shows the grid before every wait for a key
// that comes by itself (as MemoryTerminal::press gives them), so these are the screens the
// user saw while the program waited for a key or a line.
class RecordingTerminal : public MemoryTerminal {
  public:
    using MemoryTerminal::MemoryTerminal;
    void present(const Screen& screen) override {
        MemoryTerminal::present(screen);
        shown_.push_back(screen);
    }
    const std::vector<Screen>& shown() const { return shown_; }

  private:
    std::vector<Screen> shown_;
};

// The decimal separator numbers are typed with, beside the point: ',' as in fr_CA.
struct TypedDecimals {
    char separator;
};

// Self: the deriving fixture, which the chained calls give back.
template <typename Self, typename TerminalType = MemoryTerminal>
class SessionFixture {
  public:
    SessionFixture(const SessionFixture&) = delete;
    SessionFixture& operator=(const SessionFixture&) = delete;

    Self& keys(std::initializer_list<KeyCode> keys) {
        terminal_.press(keys);
        return static_cast<Self&>(*this);
    }
    // Typed byte for byte: "\r" is Enter, "\b" Backspace.
    Self& text(std::string_view text) {
        terminal_.type(text);
        return static_cast<Self&>(*this);
    }

    Session& session() { return *session_; }
    ExpenseSheet& sheet() { return session_->sheet; }
    ExpenseRecord& record(int index = 0) { return session_->sheet.records[index]; }
    EditorState& state() { return session_->state; }
    SessionValues& values() { return session_->values; }
    Console& console() { return console_; }
    const Console& console() const { return console_; }
    TerminalType& terminal() { return terminal_; }
    const TerminalType& terminal() const { return terminal_; }

    // Columns first to last of a row (the main screen is 40 wide).
    std::string row(int r, int first = 1, int last = 40) const {
        return console_.screen().row_text(r).substr(first - 1, last - first + 1);
    }
    uint8_t cell(int r, int c) const { return console_.screen().cell(r, c); }
    Position cursor() const { return console_.screen().cursor(); }
    Position text_position() const { return console_.get_cursor(); }
    long bells() const { return console_.screen().bell_count(); }

  protected:
    // A blank sheet named `file_name`; the terminal is built from `terminal_args`.
    template <typename... TerminalArgs>
    explicit SessionFixture(std::string file_name, TerminalArgs&&... terminal_args)
        : SessionFixture(std::move(file_name), TypedDecimals{'.'},
                         std::forward<TerminalArgs>(terminal_args)...) {}
    // The same with numbers typed as a locale of `decimals` writes them.
    template <typename... TerminalArgs>
    SessionFixture(std::string file_name, TypedDecimals decimals, TerminalArgs&&... terminal_args)
        : terminal_(std::forward<TerminalArgs>(terminal_args)...),
          console_(terminal_, decimals.separator) {
        make_blank_sheet(session_->sheet);
        session_->sheet.file_name = std::move(file_name);
    }

    // Runs one command as the editor loop does: nothing pending when it starts, the new
    // name it gives taken as the program takes it, and the way back it names taken as the
    // editor takes it (none when it ended with nothing done). Gives its answer.
    template <typename Command>
    Answer<CommandOutcome> run_command(Command command) {
        console_.discard_pending_input();
        Answer<CommandOutcome> done = command(console_, *session_);
        const CommandOutcome* taken = done.given() ? &*done : done.done_before_end();
        if (!taken) return done;
        if (!taken->new_name.empty()) session_->sheet.file_name = taken->new_name;
        finish_command(console_, *session_, *taken);
        return done;
    }

  private:
    TerminalType terminal_;
    Console console_;
    std::unique_ptr<Session> session_ = std::make_unique<Session>();
};

}  // namespace test_support
