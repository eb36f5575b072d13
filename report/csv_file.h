// The comma-delimited file: twenty CRLF lines of seven quoted fields, no heading.
#pragma once

#include <string>

#include "console/cp437.h"
#include "sheet/sheet.h"

std::string write_csv_file(const ExpenseSheet& sheet, Charset charset);
