// A file name as the program shows it: in the screen's cell grid or in a plain message on
// the terminal, whole or fitted to the columns it may take. A name may hold any byte, so
// what could steer a terminal never passes through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/cp437.h"

enum class NameOn {
    Screen,   // code page 437 bytes for the grid; what the code page lacks shows as '?'
    Message,  // bytes of `charset` for a plain line; control bytes show as '?'
};

enum class NameFit {
    Whole,
    // Cut from the left to `columns`: whole folders from the right behind "...", the final
    // component always when it fits.
    KeepEnd,
    // Only the final component, cut to `columns` with '~' as its last character.
    FinalComponent,
};

struct NameView {
    NameOn on = NameOn::Screen;
    Charset charset = Charset::Utf8;  // a message's
    NameFit fit = NameFit::Whole;
    std::size_t columns = 0;  // what a fitted name may take
};

std::string shown_name(std::string_view name, const NameView& view = {});

// The view of a plain message in `charset`, or in the locale's character set.
inline NameView in_message(Charset charset) {
    return {NameOn::Message, charset};
}
inline NameView in_message() {
    return in_message(charset_from_locale());
}
