// The mileage line, as a value.
#include "calc/formulas/mileage_line.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc/formulas/plain_zero.h"
#include "text/wording.h"

namespace {
// Room for the longest text two single-precision values make: 95 characters.
constexpr std::size_t LONGEST_DESCRIPTION = 96;
}  // namespace

MileageLine mileage_line(float odometer_start, float odometer_end, float cost_per_unit,
                         MileageUnit unit) {
    MileageLine line;
    const double distance = double(odometer_end) - odometer_start;
    const double cost = cost_per_unit;
    // No distance at a negative cost is no cost: +0, never -0.
    line.total = plain_zero(distance * cost);
    line.valid = std::isfinite(line.total);
    if (!line.valid) return line;
    char text[LONGEST_DESCRIPTION];
    std::snprintf(text, sizeof text,
                  format_of(unit == MileageUnit::Miles ? Wording::MileageMiles
                                                       : Wording::MileageKilometres),
                  distance, cost);
    line.text = text;
    return line;
}

void put_mileage_line(const MileageLine& line, ExpenseRecord& record) {
    std::size_t length = field_text_length(line.text.c_str(), DESCRIPTION_SIZE - 1);
    std::memcpy(record.description, line.text.data(), length);
    record.description[length] = '\0';
    record.total = line.total;
    record.other = 0;
    record.tax_gst = 0;
    record.pst = 0;
}
