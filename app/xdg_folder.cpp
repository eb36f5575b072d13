// The XDG base-directory rule, for the settings file and the state folder alike.
#include "app/xdg_folder.h"

#include <pwd.h>
#include <unistd.h>

std::string xdg_folder(const char* xdg, const char* home, std::string_view under_home) {
    if (xdg && xdg[0] == '/') return xdg;
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) base = user->pw_dir;
    }
    if (base.empty() || base[0] != '/') return "";
    return base + "/" + std::string(under_home);
}
