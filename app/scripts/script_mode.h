// Fernlowe in scripts: a sheet's comma-delimited file, claim form, table or JSON, or the
// year's totals of several, on standard output, with no terminal, no lock and no question.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/formats/claim_form.h"
#include "sheet/claim_details.h"
#include "text/charset.h"
#include "text/wording.h"

// Where a command for scripts writes; every failure is reported, as an errno.
struct ScriptOutput {
    std::function<int(std::string_view)> write;  // 0, or the errno of the failed write
    std::function<int()> finish;                 // after the last write: 0, or an errno
};

using ErrorWriter = std::function<void(std::string_view)>;

// The command line asks for a command for scripts: its first argument begins with "--"
// and is neither --help nor --version. A sheet so named is opened as ./--NAME.
bool is_script_command(std::span<const std::string> args);

// What a command for scripts takes from the settings in force for one of its sheets (those
// of the folder of its name as given), read at start-up.
struct SheetSettings {
    ClaimFormLayout form;  // its language the sheet's (the run's own when --language asks)
    std::string province;  // the code of the province the rules are of; "" for none
    std::string taxes;     // the names of its taxes, as --totals writes them
};

// What a command needs read before it runs (--form and --totals): the folder of each sheet
// it names, in order, and the code given with --province (empty: none). No folders for a
// command that needs no settings (--csv, --list and --json write what the sheets hold), nor
// for one that is not well formed (its run says why).
struct SettingsNeeded {
    std::vector<std::string> folders;
    std::string province;
};
SettingsNeeded script_settings_needed(std::span<const std::string> args);
// The commands' usage, for a command line that is not well formed, in `language` and the
// locale's character set.
std::string script_usage(Language language = Language::English);

// The process's standard output, as the commands for scripts write to it. `output_closed`:
// standard output was closed when the run began (it is on /dev/null now), so the first
// write fails as a write to it would have.
ScriptOutput standard_output(bool output_closed = false);
// `text` written whole on `out` and the output ended: EXIT_DONE, or EXIT_WRITE_ERROR with
// the failure said with `write_err`, in `language`, as every command for scripts says it.
int write_script_text(ScriptOutput& out, std::string_view text, const ErrorWriter& write_err,
                      Language language = Language::English);

// Runs it on the process's standard output (standard_output), in the locale's character
// set, with `settings` for the sheets in the order they are named (the defaults, in
// `language`, where there are fewer): each sheet's form in its settings' language. Every
// fault, --list, --totals' table and the grand total are in `language`, the run's. SIGPIPE
// keeps the action the process inherited: by default a closed pipe ends the run quietly.
int run_script_command(std::span<const std::string> args, const ErrorWriter& write_err,
                       std::span<const SheetSettings> settings = {},
                       Language language = Language::English, bool output_closed = false);
// The same on `out`, in `charset`, with --personal read with `decimal_separator` as the
// point too (and a form in another language than English written with it); gives the
// exit status, the worst one seen over the names.
int run_script_command(std::span<const std::string> args, ScriptOutput& out,
                       const ErrorWriter& write_err, const Charset& charset,
                       char decimal_separator = '.', std::span<const SheetSettings> settings = {},
                       Language language = Language::English);

enum class AnswerTaken { Taken, UnknownOption, NotANumber, CentsNotHeld };

// One claim form answer from its option (--name, --company, --date, --purpose or
// --personal) as the questionnaire would hold it: a text as if typed on a keyboard of
// `charset` (argument_line: a character the set lacks left out), cut to its field, the
// company raised to capitals. The personal expenses must be wholly a number (blanks around
// it aside; `decimal_separator` and the decimal sign `charset` types as the point read as
// the point, as at the prompt) whose cents single precision holds (personal_expenses_from),
// since a script that gives anything else has a fault to hear of; the claim is then left
// as it was.
AnswerTaken take_claim_answer(std::string_view option, std::string_view value,
                              const Charset& charset, ClaimDetails& claim,
                              char decimal_separator = '.');
