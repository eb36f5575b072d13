// A screen position written as the console tests write it: row, then column.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace console_test {

inline Position at(int row, int column) {
    return Position{static_cast<int16_t>(row), static_cast<int16_t>(column)};
}

}  // namespace console_test
