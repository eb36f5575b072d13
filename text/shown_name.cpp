// File names for the screen and for messages, fitted where a row has little room.
#include "text/shown_name.h"

namespace {
constexpr std::string_view CUT_MARK = "...";
// A name fitted from the left keeps at least this much: the mark and one character.
constexpr std::size_t LEAST_KEPT_END = 4;

std::string keep_end(std::string shown, std::size_t columns) {
    const std::size_t width = columns > LEAST_KEPT_END ? columns : LEAST_KEPT_END;
    if (shown.size() <= width) return shown;
    const std::size_t keep = width - CUT_MARK.size();
    std::string tail = shown.substr(shown.size() - keep);
    std::size_t slash = tail.find('/');
    std::size_t final_start = shown.rfind('/');
    bool final_fits = final_start == std::string::npos || shown.size() - final_start <= keep;
    if (slash != std::string::npos && final_fits) tail.erase(0, slash);
    return std::string(CUT_MARK) + tail;
}

std::string final_component(std::string_view name) {
    std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return std::string(name);
}
}  // namespace

std::string shown_name(std::string_view name, const NameView& view) {
    if (view.on == NameOn::Message) return printable_name(name, view.charset);
    switch (view.fit) {
        case NameFit::Whole:
            break;
        case NameFit::KeepEnd:
            return keep_end(utf8_to_cp437_lossy(name), view.columns);
        case NameFit::FinalComponent: {
            std::string shown = utf8_to_cp437_lossy(final_component(name));
            if (shown.size() > view.columns) {
                shown.resize(view.columns - 1);
                shown += '~';
            }
            return shown;
        }
    }
    return utf8_to_cp437_lossy(name);
}
