// The mileage line F3 writes into a record: a description stating the distance and the
// cost per unit, and the cost as the total, worked out from the readings alone.
#pragma once

#include <string>

#include "sheet/sheet.h"
#include "text/wording.h"

enum class MileageUnit { Miles, Kilometres };

struct MileageLine {
    bool valid = false;  // false: the total is not finite, and no record may take it
    // The whole text as worked out, up to 100 characters (two single-precision values at
    // their widest); a record's description takes its first 25.
    std::string text;
    double total = 0;
};

// The distance is the end reading less the start, in double precision; the total is the
// distance times the cost, as computed. The text is in `language`.
MileageLine mileage_line(float odometer_start, float odometer_end, float cost_per_unit,
                         MileageUnit unit, Language language = Language::English);

// Puts a valid line into the record: its description cut to 25 (what followed the old text's zero
// byte stays, as with any text written into a record), the total, and no other part or
// tax. The number and the date stay.
void put_mileage_line(const MileageLine& line, ExpenseRecord& record);
