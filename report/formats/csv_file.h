// The comma-delimited file: twenty CRLF lines of seven quoted fields, no heading; or, for a
// spreadsheet, the filled records alone, of several sheets (each line led by its sheet's
// name), under one header row.
#pragma once

#include <string>

#include "sheet/sheet.h"
#include "text/charset.h"

// How a spreadsheet's file differs from F4 B's. The defaults give F4 B's file.
struct CsvLayout {
    bool filled_only = false;   // records that hold nothing are left out
    bool sheet_column = false;  // each line led by a field of the sheet's file name
};

std::string write_csv_file(const ExpenseSheet& sheet, const Charset& charset,
                           const CsvLayout& layout = {});
// The one header line: the columns' names as the claim form heads them, FILE before them
// when each line names its sheet.
std::string write_csv_header(const CsvLayout& layout, const Charset& charset);
