// The real program run as an ordinary user under setpriv, for the tests where another user
// has planted folders or links on the way to the user's files (planting them needs root).
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/e2e/pty_session.h"

inline constexpr uid_t VICTIM = 65534;  // nobody
inline const std::string SETPRIV = "/usr/bin/setpriv";

// `program` on `argument` as VICTIM, with no groups.
inline PtyOptions as_victim(const std::string& program, const std::string& argument) {
    PtyOptions options;
    options.binary = SETPRIV;
    options.args = {"--reuid=" + std::to_string(VICTIM), "--regid=" + std::to_string(VICTIM),
                    "--clear-groups", program, argument};
    return options;
}
