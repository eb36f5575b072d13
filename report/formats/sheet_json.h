// A sheet as JSON for other programs: its file name, its odometer start and all twenty
// records, texts as UTF-8 and amounts as numbers that read back to the very same value.
#pragma once

#include <string>
#include <string_view>

#include "sheet/sheet.h"

// Appends one JSON object for the sheet:
//   {"file":..., "odometer_start":..., "records":[{"number":..., "date":..., ...}, ...]}
// Texts are the code page 437 bytes up to their zero byte (never past their room) as the
// screen shows them: bytes 1-31 and 127 are their PC glyphs, not control characters, so a
// text reads back to the same bytes. Amounts are the shortest form that reads back to the
// same double (odometer_start: the same single-precision value); a value that is not
// finite is null. The output is UTF-8 whatever the locale.
void append_sheet_json(std::string& out, const ExpenseSheet& sheet);

// Appends `utf8` as a JSON string: quotes, backslashes and control characters escaped, a
// byte that is no part of a UTF-8 character as the escape \udcXX of that byte (XX), which
// Python's surrogateescape reads back to the byte and strict readers show as U+FFFD.
void append_json_string(std::string& out, std::string_view utf8);
