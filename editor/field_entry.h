// Typing into the fields of the current record: texts straight into the record, amounts
// collected in the scratch text and stored on Enter.
#pragma once

#include "console/console.h"
#include "editor/session.h"

// A character (0 or more), or KEY_ENTER while an entry is under way.
void enter_field_key(Console& console, Session& session, KeyCode key);
// Backspace while an entry is under way.
void erase_typed_character(Console& console, Session& session);
