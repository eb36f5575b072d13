// The rules for a sheet's name, shared by start-up, the commands for scripts and recovery.
#include "sheet/sheet_name.h"

#include <cstring>

#include "sheet/sheet.h"
#include "text/ascii.h"
#include "text/shown_name.h"
#include "text/wording.h"

std::optional<std::string_view> kept_copy_base(std::string_view name) {
    constexpr std::string_view SAVE = ".save";
    std::size_t point = name.rfind('.');
    if (point != std::string_view::npos && point + 1 < name.size() &&
        name.find_first_not_of("0123456789", point + 1) == std::string_view::npos) {
        name = name.substr(0, point);  // the number a second copy takes
    }
    if (!name.ends_with(SAVE)) return std::nullopt;
    return name.substr(0, name.size() - SAVE.size());
}

std::string resolve_file_name(std::string_view argument) {
    std::string name(argument);
    // Folders are case-sensitive here and '/' separates them: only the final component is
    // the sheet's own name, upper-cased and given the default extension. A kept copy is
    // opened by the very name it was written under.
    std::size_t start = name.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    if (kept_copy_base(std::string_view(name).substr(start))) return name;
    bool has_point = false;
    for (std::size_t i = start; i < name.size(); ++i) {
        if (name[i] == '.') has_point = true;
    }
    raise_ascii(name.data() + start, name.size() - start);
    if (!has_point) name += DEFAULT_EXTENSION;
    return name;
}

bool names_a_folder(std::string_view argument) {
    return !argument.empty() && argument.back() == '/';
}

std::string folder_name_message(const std::string& argument) {
    const std::string shown = shown_name(argument, in_message(charset_from_locale()));
    return words_with(Wording::NamesAFolder, shown.c_str()) + "\n";
}

std::string unable_to_open(std::string_view shown_name) {
    return words_with(Wording::UnableToOpen, std::string(shown_name).c_str());
}

std::string cannot_read_message(std::string_view shown_name, int error) {
    return unable_to_open(shown_name) + ": " + std::strerror(error);
}

std::string with_extension(std::string_view file_name, std::string_view extension) {
    std::string name(file_name);
    replace_extension(name, extension);
    return name;
}

void replace_extension(std::string& file_name, std::string_view extension) {
    // Only the final path component: a folder's name may hold a point.
    std::size_t start = file_name.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    while (start < file_name.size() && file_name[start] == '.') ++start;
    // The extension follows the last point: TRIP.2024.FLW keeps TRIP.2024 as its base.
    std::size_t point = file_name.rfind('.');
    if (point != std::string::npos && point >= start) file_name.erase(point);
    file_name += extension;
}
