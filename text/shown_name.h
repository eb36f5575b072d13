// A file name as the program shows it: in the screen's cell grid or in a plain message on
// the terminal, whole or fitted to the columns it may take. A name may hold any byte, so
// what could steer a terminal never passes through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/charset.h"

enum class NameOn {
    Screen,   // code page 437 bytes for the grid, read from `charset`; what the code page
              // lacks shows as '?'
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

// There is no default view: a name is always shown for a terminal whose character set is
// known (the console's on the screen, the locale's for a plain line where none is open).
struct NameView {
    NameOn on;
    Charset charset;  // the terminal's: the set the name's bytes are in
    NameFit fit = NameFit::Whole;
    std::size_t columns = 0;  // what a fitted name may take
};

std::string shown_name(std::string_view name, const NameView& view);

// The view of a name on the screen of a terminal in `charset`.
inline NameView on_screen(const Charset& charset, NameFit fit = NameFit::Whole,
                          std::size_t columns = 0) {
    return {NameOn::Screen, charset, fit, columns};
}

// The view of a plain message in `charset`.
inline NameView in_message(const Charset& charset) {
    return {NameOn::Message, charset};
}
