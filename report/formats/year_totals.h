// The year's totals for an input-tax claim: one line per sheet, one per province met, one
// for all, each the sums of TOTAL, OTHER, TAX/GST and PST. Every sum is added record by
// record in the order a claim form of the same records adds them (the sheets in the order
// given), and rounded only when written, so each equals to the cent the total the form of
// that sheet, of that province's sheets or of all of them gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/formats/sheet_list.h"
#include "sheet/sheet.h"
#include "text/charset.h"
#include "text/wording.h"

enum class TotalsKind { Sheet, Province, All };

struct TotalsLine {
    TotalsKind kind = TotalsKind::All;
    std::string file;      // a sheet's file name, a province's taxes ("GST and QST"); "" for all
    std::string province;  // a province's code, "none" for none; "" for all
    int records = 0;       // the records that hold something
    ListTotals sums;       // the amounts (its count of sheets is --list's, not kept here)
};

struct YearTotals {
    std::vector<TotalsLine> sheets;     // in the order added
    std::vector<TotalsLine> provinces;  // in the order first met
    TotalsLine all;
};

// Adds `sheet`'s twenty records, in order, to its own line, its province's and all:
// `province` is the code of the settings in force for it ("" for none) and `taxes` the
// names of that province's taxes.
void add_to_year_totals(YearTotals& totals, const ExpenseSheet& sheet, std::string_view province,
                        std::string_view taxes);

// The lines as a table under a heading, in the character set of the locale, LF ends: the
// columns KIND, FILE, PROVINCE, RECORDS, TOTAL, OTHER, TAX/GST and PST, headed in
// `language`, each amount with two decimals and the point, for the scripts reading them.
std::string write_year_totals(const YearTotals& totals, const Charset& charset,
                              Language language = Language::English);
// The same lines as RFC 4180 records under a header line of those names, in English for the
// programs that look a column up by its name; CRLF ends; a field is quoted when it holds a
// comma, a double quote or a line end.
std::string write_year_totals_csv(const YearTotals& totals, const Charset& charset);
