// The language a run is asked for on its command line, taken out of it: `--language CODE`
// before the sheet's name or a command's word, as every run option stands (the editor's
// --province CODE among them), or among the options of the commands that write words
// (--form, --list, --totals, --settings, --help).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/wording.h"

struct LanguageOption {
    std::vector<std::string> args;      // the command line without the option
    std::optional<Language> language;   // the one asked for; the last one, when given twice
    std::optional<std::string> unknown; // a code that names no language, as typed
    bool missing = false;               // --language with nothing after it
};

LanguageOption take_language_option(std::span<const std::string> args);
