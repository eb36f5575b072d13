// The whole program behind main(): start-up, the editor, and how the run ends.
#include "app/program.h"

int run_program(std::span<const std::string>, ProgramIo&) { return 0; }
