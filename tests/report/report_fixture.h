// The reports over the in-memory terminal: a blank sheet named inside a scratch folder,
// scripted keys and typed answers, and every screen the user was shown while waiting.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/testing/memory_terminal.h"
#include "report/output_menu.h"
#include "tests/support/session_fixture.h"

namespace report_test {

using test_support::RecordingTerminal;

class Report : public test_support::SessionFixture<Report, RecordingTerminal> {
  public:
    explicit Report(std::string file_name = "TRIP.FLW",
                    MemoryTerminal::Lines lines = MemoryTerminal::Lines::Keyboard)
        : SessionFixture(std::move(file_name), TerminalSize{25, 80}, lines) {
        console().reset_screen();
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
    void run(const ClaimFormLayout& form = {}) {
        run_command([&form](Console& c, Session& s) { return output_command(c, s, form); });
    }
    void run_questionnaire() {
        console().discard_pending_input();
        ask_claim_details(console(), session());
    }

    // Whether some screen shown during the run had `text` at the start of row `row`.
    bool showed(int row, std::string_view text) const {
        for (const Screen& s : terminal().shown()) {
            if (s.row_text(row).compare(0, text.size(), text) == 0) return true;
        }
        return false;
    }
    // The row (trailing blanks dropped) of the last screen shown.
    std::string last_shown_row(int row) const {
        if (terminal().shown().empty()) return {};
        std::string r = terminal().shown().back().row_text(row);
        r.erase(r.find_last_not_of(' ') + 1);
        return r;
    }
    // The whole row, trailing blanks dropped.
    std::string row(int r) const {
        std::string text = console().screen().row_text(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    ClaimDetails& claim() { return session().values.claim; }
};

}  // namespace report_test
