// The calculators over the in-memory terminal: a blank sheet, scripted keys and typed
// answers, then the record, the run's values and the screen read back.
#pragma once

#include <cstdio>
#include <string>

#include "tests/support/session_fixture.h"

namespace calc_test {

class Calc : public test_support::SessionFixture<Calc> {
  public:
    Calc() : SessionFixture("") { console().reset_screen(); }

    // Runs one command as the editor loop does.
    template <typename Command>
    void run(Command command) {
        run_command(command);
    }
};

// An amount as the screen and the reports show it.
inline std::string cents(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

}  // namespace calc_test
