// The sheet a typical run leaves: two records typed, their GST worked out with F1 C.
#pragma once

#include <cstring>

#include "sheet/sheet.h"

namespace test_sheets {

inline ExpenseSheet typical_sheet() {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    auto fill = [&](int index, const char* date, const char* description, double total) {
        ExpenseRecord& r = sheet.records[index];
        std::memcpy(r.date, date, std::strlen(date) + 1);
        std::memcpy(r.description, description, std::strlen(description) + 1);
        r.total = total;
        r.tax_gst = total - total / 1.07;
    };
    fill(0, "05/11/94", "Hotel", 107);
    fill(1, "06/11/94", "Dinner", 53.5);
    return sheet;
}

}  // namespace test_sheets
