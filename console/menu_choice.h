// A menu's or a question's answer: one letter out of a few, read without echo.
#pragma once

#include <optional>
#include <string_view>

#include "console/console.h"

// How the keys are judged: each raw code by itself (a key without a character rings for
// its leading 0, and its scan code is then taken like a character, so F7's 65 chooses A),
// or each key whole as a KeyCode (function and cursor keys ring once).
enum class ChoiceKeys { Raw, Whole };

// Waits for one of `letters` (upper case; a to z count as their upper case) and gives it,
// or nothing once input has ended. Every other key rings the bell.
std::optional<char> read_choice(Console& console, std::string_view letters, ChoiceKeys how);

