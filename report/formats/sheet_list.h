// Sheets as plain tables for reading and for scripts: per sheet its name, the records
// that are not blank and a totals line; a grand total over several sheets.
#pragma once

#include <string>
#include <string_view>

#include "sheet/sheet.h"
#include "text/charset.h"
#include "text/wording.h"

struct ListTotals {
    double total = 0;
    double other = 0;
    double tax_gst = 0;
    double pst = 0;
    int sheets = 0;
};

// Adds four amounts to `sums`: another's, or one record's.
void add_amounts(ListTotals& sums, const ListTotals& more);
void add_amounts(ListTotals& sums, const ExpenseRecord& record);

// The sheet's table, lines ending in LF, texts in `charset`. A record is blank when its
// date and description hold only blanks and its four amounts are zero. Adds the sheet's
// sums (of all twenty records) to `grand`. The heads and totals' words are in `language`;
// the amounts keep the point, for the scripts that read them.
std::string write_sheet_list(const ExpenseSheet& sheet, const Charset& charset, ListTotals& grand,
                             Language language = Language::English);
// The line that totals every sheet listed.
std::string write_grand_total(const ListTotals& grand, const Charset& charset,
                              Language language = Language::English);
