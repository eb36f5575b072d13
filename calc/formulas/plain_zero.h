// A computed amount of zero is stored as +0: a product or quotient with a negative factor
// on nothing gives -0, which the screen, the form and the CSV would show as -0.00.
#pragma once

inline double plain_zero(double amount) {
    return amount == 0 ? 0.0 : amount;
}
