// The printable expense claim form: forty CRLF lines, a table of all twenty records.
#pragma once

#include <string>

#include "sheet/claim_details.h"
#include "sheet/sheet.h"
#include "text/charset.h"

// The whole form as the file's bytes, in the terminal's character set.
std::string write_claim_form(const ExpenseSheet& sheet, const ClaimDetails& claim,
                             const Charset& charset);
