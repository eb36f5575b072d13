// The program a bench measures: the one FLOWE_BENCH_PROGRAM names (`make bench` names
// build/flowe, the program as shipped), else the flowe of the build the bench was built in.
// Two builds can so be run one after the other on the same machine and compared.
#pragma once

#include <cstdlib>

inline const char* program_measured() {
    const char* other = std::getenv("FLOWE_BENCH_PROGRAM");
    return other && *other ? other : FLOWE_BUILT_BINARY;
}
