// The columns of the wording table, one a language, so that a test holds every language's
// words to the same rules.
#pragma once

#include <string_view>

#include "text/wording.h"

namespace test_support {

struct WordingColumn {
    const char* language;
    std::string_view (*words)(Wording id);
};

inline const WordingColumn WORDING_COLUMNS[] = {
    {"English", [](Wording id) { return words(id); }},
};

}  // namespace test_support
