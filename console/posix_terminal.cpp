// The real terminal (placeholder until the terminal layer lands).
#include "console/posix_terminal.h"

std::unique_ptr<Terminal> open_posix_terminal() { return nullptr; }
