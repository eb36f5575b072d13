// The rules for a sheet's name: the data file's name made from what the user typed, the
// argument that names a folder, the names kept copies of a sheet are written under, a
// name given another extension (a report's, made from the sheet's), and the messages that
// name a file that cannot be used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The data file's name from the argument: the final path component upper-cased (a-z only),
// ".FLW" appended when that component holds no '.'; one ending in ".save" or ".save.N" (a
// kept copy's name) is taken as it is.
std::string resolve_file_name(std::string_view argument);
// Whether the argument ends in '/': it names a folder, and no sheet's name can be made
// from it (the default extension alone would give a hidden file).
bool names_a_folder(std::string_view argument);

// The message for an argument that names a folder, so no sheet (line end included).
std::string folder_name_message(const std::string& argument);
// "Unable to open NAME", for a file named as `shown_name` shows it: a sheet that cannot be
// read, a new sheet's question, a report that cannot be written there.
std::string unable_to_open(std::string_view shown_name);
// The same for a sheet that exists but could not be read, with why (`error`, an errno).
std::string cannot_read_message(std::string_view shown_name, int error);

// For a kept copy's name, BASE.save or BASE.save.N (in small letters), the BASE whose copy
// it is; for any other name nothing.
std::optional<std::string_view> kept_copy_base(std::string_view name);

// Cuts the final path component of `file_name` at its last '.' after any leading dots
// and appends `extension`.
void replace_extension(std::string& file_name, std::string_view extension);
// The same name with `extension`, as a value: a report's name, made from the sheet's.
std::string with_extension(std::string_view file_name, std::string_view extension);
