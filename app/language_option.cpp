// --language: a run option, and an option of the commands that write words. Each command's
// own options that take a value (--form's answers, --settings' --province) keep theirs,
// so an answer "--language" stays an answer.
#include "app/language_option.h"

#include <string_view>

#include "report/formats/claim_answers.h"

namespace {
constexpr std::string_view OPTION = "--language";

// The commands whose options may hold it.
bool writes_words(std::string_view command) {
    return command == "--form" || command == "--list" || command == "--settings" ||
           command == "--help" || command == "-h";
}

// Whether `option` of `command` takes the next argument as its value.
bool takes_a_value(std::string_view command, std::string_view option) {
    if (command == "--form") return claim_question_for(option) != nullptr;
    return command == "--settings" && option == "--province";
}

// Takes `--language CODE` at `at` into `taken`; false when there is no code after it.
bool take_at(std::span<const std::string> args, std::size_t at, LanguageOption& taken) {
    if (at + 1 == args.size()) {
        taken.missing = true;
        return false;
    }
    const std::string& code = args[at + 1];
    if (std::optional<Language> language = language_named(code)) {
        taken.language = language;
    } else {
        taken.unknown = code;
    }
    return true;
}
}  // namespace

LanguageOption take_language_option(std::span<const std::string> args) {
    LanguageOption taken;
    std::size_t at = 0;
    while (at < args.size() && args[at] == OPTION) {
        if (!take_at(args, at, taken)) return taken;
        at += 2;
    }
    if (at == args.size()) return taken;
    const std::string& command = args[at];
    taken.args.push_back(command);
    const bool among_options = writes_words(command);
    for (++at; at < args.size(); ++at) {
        if (among_options && args[at] == OPTION) {
            if (!take_at(args, at, taken)) return taken;
            ++at;
            continue;
        }
        taken.args.push_back(args[at]);
        if (among_options && takes_a_value(command, args[at]) && at + 1 < args.size()) {
            taken.args.push_back(args[++at]);
        }
    }
    return taken;
}
