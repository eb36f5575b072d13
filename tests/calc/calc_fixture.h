// The calculators over the in-memory terminal: a blank sheet, scripted keys and typed
// answers, then the record, the run's values and the screen read back.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "editor/session.h"
#include "sheet/sheet.h"

namespace calc_test {

inline constexpr KeyCode KEY_F7 = -65, KEY_F9 = -67;

class Calc {
  public:
    Calc() : console_(terminal_) {
        make_blank_sheet(session_->sheet);
        console_.reset_screen();
    }

    Calc& keys(std::initializer_list<KeyCode> keys) {
        terminal_.press(keys);
        return *this;
    }
    // Typed byte for byte: "\r" is Enter.
    Calc& text(std::string_view text) {
        terminal_.type(text);
        return *this;
    }
    // Runs one command as the editor loop does: nothing pending when it starts.
    template <typename Command>
    void run(Command command) {
        console_.discard_pending_input();
        finish_command(console_, session_->state, command(console_, *session_));
    }

    Session& session() { return *session_; }
    SessionValues& values() { return session_->values; }
    ExpenseSheet& sheet() { return session_->sheet; }
    ExpenseRecord& record(int index = 0) { return session_->sheet.records[index]; }
    MemoryTerminal& terminal() { return terminal_; }
    Console& console() { return console_; }

    std::string row(int r, int first = 1, int last = 40) const {
        return console_.screen().row_text(r).substr(first - 1, last - first + 1);
    }
    Position cursor() const { return console_.screen().cursor(); }
    Position text_position() const { return console_.get_cursor(); }
    long bells() const { return console_.screen().bell_count(); }

  private:
    MemoryTerminal terminal_;
    Console console_;
    std::unique_ptr<Session> session_ = std::make_unique<Session>();
};

// An amount as the screen and the reports show it.
inline std::string cents(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

}  // namespace calc_test
