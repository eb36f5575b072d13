// Typing into the fields of the current record: texts straight into the record, amounts
// collected in the scratch text and stored on Enter.
#pragma once

#include "console/console.h"
#include "editor/session.h"

// A character (0 or more), or KEY_ENTER while an entry is under way.
void enter_field_key(Console& console, Session& session, KeyCode key);
// Backspace while an entry is under way.
void erase_typed_character(Console& console, Session& session);

// The work as the screen shows it: the session, and the decimal point its amounts are
// typed with besides '.' (the console's decimal_separator).
struct ShownWork {
    const Session* session;
    char separator;
};
// The current record as the screen shows it: an entry under way finished as Enter would
// finish it (a text ends after what was typed, an amount is what was typed), the session
// left as it is. Async-signal-safe, so a crash handler keeps the record so too.
ExpenseRecord record_as_shown(const ShownWork& work);
// The sheet's stored bytes with the current record as shown (write_sheet_image), into `out`;
// async-signal-safe.
std::size_t write_image_as_shown(const ShownWork& work, char* out, std::size_t room);
// The sheet with the current record as shown.
ExpenseSheet sheet_as_shown(const ShownWork& work);
