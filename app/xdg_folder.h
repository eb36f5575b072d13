// The folders the XDG base-directory rule gives a user's settings and state.
#pragma once

#include <string>
#include <string_view>

// `xdg` (the value of XDG_CONFIG_HOME, XDG_STATE_HOME...) when it is an absolute path, else
// `under_home` below the user's home: HOME when it is absolute, else the home of the
// password entry. "" when there is no such folder.
std::string xdg_folder(const char* xdg, const char* home, std::string_view under_home);
