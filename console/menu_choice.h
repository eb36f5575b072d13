// A menu's or a question's answer: one letter out of a few, read without echo.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

// How the keys are judged: each raw code by itself (a key without a character rings for
// its leading 0, and its scan code is then taken like a character, so F7's 65 chooses A),
// or each key whole as a KeyCode (function and cursor keys ring once).
enum class ChoiceKeys { Raw, Whole };

// Waits for one of `letters` (upper case; a to z count as their upper case) and gives it,
// or nothing once input has ended. Every other key rings the bell.
std::optional<char> read_choice(Console& console, std::string_view letters, ChoiceKeys how);

// The same for a menu kept as a table of entries, each with its upper-case `letter`, read
// as raw codes: the entry chosen, or nullptr once input has ended.
template <typename Entry, std::size_t N>
const Entry* read_menu_entry(Console& console, const Entry (&entries)[N]) {
    std::string letters;
    for (const Entry& entry : entries) letters += entry.letter;
    std::optional<char> letter = read_choice(console, letters, ChoiceKeys::Raw);
    for (const Entry& entry : entries) {
        if (letter && entry.letter == *letter) return &entry;
    }
    return nullptr;
}
