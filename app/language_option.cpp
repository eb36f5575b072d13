// --language: a run option, and an option of the commands that write words. Each command's
// own options that take a value (--form's answers, --province) keep theirs, so an answer
// "--language" stays an answer.
#include "app/language_option.h"

#include <string_view>

#include "report/formats/claim_answers.h"

namespace {
constexpr std::string_view OPTION = "--language";

// The commands whose options may hold it.
bool writes_words(std::string_view command) {
    return command == "--form" || command == "--list" || command == "--totals" ||
           command == "--settings" || command == "--help" || command == "-h";
}

// Whether `option` of `command` takes the next argument as its value.
bool takes_a_value(std::string_view command, std::string_view option) {
    if (command == "--form" && claim_question_for(option) != nullptr) return true;
    return (command == "--form" || command == "--totals" || command == "--settings") &&
           option == "--province";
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
    // The run options, in any order: --language, and the editor's --province CODE, which
    // stays on the command line.
    for (;;) {
        if (at < args.size() && args[at] == OPTION) {
            if (!take_at(args, at, taken)) return taken;
            at += 2;
        } else if (at + 1 < args.size() && args[at] == "--province") {
            taken.args.insert(taken.args.end(), {args[at], args[at + 1]});
            at += 2;
        } else {
            break;
        }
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
