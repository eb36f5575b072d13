// The printable expense claim form: forty CRLF lines (one more with the PST total), a table
// of all twenty records; or one form over the records of a trip kept as several sheets.
#pragma once

#include <span>
#include <string>

#include "sheet/claim_details.h"
#include "sheet/sheet.h"
#include "text/charset.h"
#include "text/wording.h"

// What the settings and the locale may change on the form. The defaults give the form as
// it always was.
struct ClaimFormLayout {
    bool pst_total = false;  // a "Total PST" line after the GST's
    Language language = Language::English;
    // The decimal sign of the amounts on a form in a language other than English: the
    // locale's (12,50 in fr_CA), so the claim reads as its reader writes. English keeps
    // the point.
    char decimal_separator = '.';
};

// The whole form as the file's bytes, in the terminal's character set.
std::string write_claim_form(const ExpenseSheet& sheet, const ClaimDetails& claim,
                             const Charset& charset, const ClaimFormLayout& layout = {});
// One form of `rows`, in the order given and however many: R# counts the form's rows from
// 1 (the records' own numbers repeat from sheet to sheet), the totals are over them all.
std::string write_trip_claim_form(std::span<const ExpenseRecord> rows, const ClaimDetails& claim,
                                  const Charset& charset, const ClaimFormLayout& layout = {});
