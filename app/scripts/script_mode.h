// Fernlowe in scripts: a sheet's comma-delimited file, claim form, table or JSON on
// standard output, with no terminal, no lock and no question.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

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

// The command reads the user's settings first (--form, for the claim form's layout); the
// others write what is stored in the sheets alone.
bool script_command_needs_settings(std::span<const std::string> args);
// The commands' usage, for a command line that is not well formed, in `language` and the
// locale's character set.
std::string script_usage(Language language = Language::English);

// Runs it on the process's standard output, in the locale's character set, a claim form
// laid out as `form` says; the words of --form and --list and every fault in `language`.
// SIGPIPE keeps the action the process inherited: by default a closed pipe ends the run
// quietly. `output_closed`: standard output was closed when the run began (it is on
// /dev/null now), so the first write fails as a write to it would have.
int run_script_command(std::span<const std::string> args, const ErrorWriter& write_err,
                       const ClaimFormLayout& form = {}, Language language = Language::English,
                       bool output_closed = false);
// The same on `out`, in `charset`, with --personal read with `decimal_separator` as the
// point too (and a form in another language than English written with it); gives the
// exit status, the worst one seen over the names.
int run_script_command(std::span<const std::string> args, ScriptOutput& out,
                       const ErrorWriter& write_err, const Charset& charset,
                       char decimal_separator = '.', const ClaimFormLayout& form = {},
                       Language language = Language::English);

enum class AnswerTaken { Taken, UnknownOption, NotANumber, CentsNotHeld };

// One claim form answer from its option (--name, --company, --date, --purpose or
// --personal) as the questionnaire would hold it: a text as if typed on a keyboard of
// `charset` (typed_line), cut to its field, the company raised to capitals. The
// personal expenses must be wholly a number (blanks around it aside; `decimal_separator`
// and the decimal sign `charset` types as the point read as the point, as at the prompt)
// whose cents single precision holds (personal_expenses_from), since a script that gives
// anything else has a fault to hear of; the claim is then left as it was.
AnswerTaken take_claim_answer(std::string_view option, std::string_view value,
                              const Charset& charset, ClaimDetails& claim,
                              char decimal_separator = '.');
