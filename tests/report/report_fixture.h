// The reports over the in-memory terminal: a blank sheet named inside a scratch folder,
// scripted keys and typed answers, and every screen the user was shown while waiting.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/memory_terminal.h"
#include "editor/session.h"
#include "report/output_menu.h"
#include "sheet/sheet.h"

namespace report_test {

// Keeps a copy of each screen shown: the console shows the grid before every wait, so
// these are the screens the user saw while the program waited for a key or a line.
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

class Report {
  public:
    explicit Report(std::string file_name = "TRIP.FLW",
                    MemoryTerminal::Lines lines = MemoryTerminal::Lines::Keyboard)
        : terminal_(TerminalSize{25, 80}, lines), console_(terminal_) {
        make_blank_sheet(session_->sheet);
        session_->sheet.file_name = std::move(file_name);
        console_.reset_screen();
    }

    Report& keys(std::initializer_list<KeyCode> keys) {
        terminal_.press(keys);
        return *this;
    }
    // Typed byte for byte: "\r" is Enter.
    Report& text(std::string_view text) {
        terminal_.type(text);
        return *this;
    }
    // The five answers, each ended with Enter.
    Report& answers(std::string_view name, std::string_view company, std::string_view date,
                    std::string_view purpose, std::string_view expenses) {
        for (std::string_view a : {name, company, date, purpose, expenses}) {
            text(a);
            text("\r");
        }
        return *this;
    }

    // As the editor loop runs a command: nothing pending when it starts.
    void run() {
        console_.discard_pending_input();
        finish_command(console_, session_->state, output_command(console_, *session_));
    }
    void run_questionnaire() {
        console_.discard_pending_input();
        ask_claim_details(console_, *session_);
    }

    // Whether some screen shown during the run had `text` at the start of row `row`.
    bool showed(int row, std::string_view text) const {
        for (const Screen& s : terminal_.shown()) {
            if (s.row_text(row).compare(0, text.size(), text) == 0) return true;
        }
        return false;
    }
    // The row (trailing blanks dropped) of the last screen shown.
    std::string last_shown_row(int row) const {
        if (terminal_.shown().empty()) return {};
        std::string r = terminal_.shown().back().row_text(row);
        r.erase(r.find_last_not_of(' ') + 1);
        return r;
    }
    std::string row(int r) const {
        std::string text = console_.screen().row_text(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    Session& session() { return *session_; }
    ExpenseSheet& sheet() { return session_->sheet; }
    ClaimDetails& claim() { return session_->values.claim; }
    EditorState& state() { return session_->state; }
    Console& console() { return console_; }
    RecordingTerminal& terminal() { return terminal_; }
    long bells() const { return console_.screen().bell_count(); }

  private:
    RecordingTerminal terminal_;
    Console console_;
    std::unique_ptr<Session> session_ = std::make_unique<Session>();
};

}  // namespace report_test
