// The words of the table in a plain message on standard output or error, where the
// terminal shows them in its own character set: a language's words given as that set
// writes them, put together with names already shown in it.
#pragma once

#include <string>
#include <type_traits>

#include "text/charset.h"
#include "text/wording.h"

// The row `id` in `language` as `charset` writes it: ASCII as it is (its line ends too),
// every other byte as its glyph there. English rows, all ASCII, come as they stand.
std::string message_words(Wording id, Language language, const Charset& charset);

// The same row as a format with its values put in (names as the message shows them).
template <typename... Values>
std::string message_with(Language language, const Charset& charset, Wording id,
                         Values... values) {
    static_assert(((std::is_arithmetic_v<Values> || std::is_pointer_v<Values>) && ...),
                  "a format takes numbers and C strings");
    return formatted(message_words(id, language, charset).c_str(), values...);
}
