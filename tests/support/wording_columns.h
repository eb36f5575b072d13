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
    {"French", [](Wording id) { return words(id, Language::French); }},
    {"French in Quebec", [](Wording id) { return words(id, Language::FrenchQuebec); }},
};

// The languages besides English, each of whose texts must fit where the English one stands.
inline const WordingColumn TRANSLATIONS[] = {WORDING_COLUMNS[1], WORDING_COLUMNS[2]};

}  // namespace test_support
