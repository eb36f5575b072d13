// The personal expenses are single precision: an amount is taken only when that holds it
// to the cent, as the claim form writes it.
#include "report/formats/claim_answers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(PersonalExpenses, TakenOnlyWhenSinglePrecisionHoldsTheCents) {
    constexpr float REFUSED = -1;
    const std::pair<double, float> amounts[] = {
        {0.1, 0.1f},
        {12.5, 12.5f},
        {99999.99, 99999.99f},
        {131071.99, 131071.99f},  // the last cent below 2^17, where every cent is held
        {131072.01, REFUSED},     // 131072.015625, which the form shows as 131072.02
        {131072.5, 131072.5f},    // above it, an amount that falls on a float still is
        {1234567.89, REFUSED},    // 1234567.875: 1234567.88 on the form
        {16777216, 16777216.0f},
        {16777217, REFUSED},  // 16777216
        {-5, -5.0f},
        {-1234567.89, REFUSED},
        {1e10, 1e10f},  // a float exactly
        {1e39, REFUSED},
        {0.004, 0.004f},  // 0.00 either way
    };
    for (auto [amount, expected] : amounts) {
        std::optional<float> held = personal_expenses_from(amount);
        if (expected == REFUSED) {
            EXPECT_FALSE(held.has_value()) << amount << " held as " << held.value_or(0);
        } else {
            EXPECT_EQ(held, std::optional<float>(expected)) << amount;
        }
    }
}

}  // namespace
