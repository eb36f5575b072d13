// The calculators over the in-memory terminal: a blank sheet, scripted keys and typed
// answers, then the record, the run's values and the screen read back.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

#include "calc/sales_tax.h"
#include "tests/support/session_fixture.h"

namespace calc_test {

class Calc : public test_support::SessionFixture<Calc> {
  public:
    Calc() : SessionFixture("") { console().reset_screen(); }

    // The tax rules F1 runs under (the defaults unless a test sets them).
    Calc& rules(const TaxRules& rules) {
        settings_.rules = rules;
        return *this;
    }

    // Runs one command as the editor loop does; F1 gets the fixture's settings.
    template <typename Command>
    void run(Command command) {
        if constexpr (std::is_invocable_v<Command, Console&, Session&, const SalesTaxSettings&>) {
            run_command([this, command](Console& console, Session& session) {
                return command(console, session, settings_);
            });
        } else {
            run_command(command);
        }
    }

  private:
    SalesTaxSettings settings_;
};

// An amount as the screen and the reports show it.
inline std::string cents(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

}  // namespace calc_test
