// Start-up: the data file's name from the command line.
#include "app/startup.h"

#include "sheet/sheet.h"

std::string resolve_file_name(std::string_view argument) {
    std::string name(argument);
    // Folders are case-sensitive here and '/' separates them: only the final component is
    // the sheet's own name, upper-cased and given the default extension.
    std::size_t start = name.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    bool has_point = false;
    for (std::size_t i = start; i < name.size(); ++i) {
        if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
        if (name[i] == '.') has_point = true;
    }
    if (!has_point) name += DEFAULT_EXTENSION;
    return name;
}

bool names_a_folder(std::string_view argument) {
    return !argument.empty() && argument.back() == '/';
}
