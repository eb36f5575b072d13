// The comma-delimited file: twenty CRLF lines of seven quoted fields, no heading.
#pragma once

#include <string>

#include "sheet/sheet.h"
#include "text/charset.h"

std::string write_csv_file(const ExpenseSheet& sheet, const Charset& charset);
