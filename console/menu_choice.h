// A menu's answer: one letter out of a few, read as raw codes without echo.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"

// Waits for one of `choices` (upper-case letters; a to z count as their upper case) and
// returns it, or 0 once input has ended. Each raw code is judged by itself, so a key
// without a character rings for its leading 0 and its scan code is then taken like a
// character (F7's 65 chooses A). Every other code rings the bell.
int read_menu_choice(Console& console, std::string_view choices);

// The same for a menu kept as a table of entries, each with its upper-case `letter`: the
// entry chosen, or nullptr once input has ended.
template <typename Entry, std::size_t N>
const Entry* read_menu_entry(Console& console, const Entry (&entries)[N]) {
    std::string letters;
    for (const Entry& entry : entries) letters += entry.letter;
    int letter = read_menu_choice(console, letters);
    for (const Entry& entry : entries) {
        if (entry.letter == letter) return &entry;
    }
    return nullptr;
}
