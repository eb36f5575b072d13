// The commands for scripts: the command line read, each sheet loaded as at start-up, and
// its bytes made by the very writers F4 uses, then written to standard output in large
// pieces. A failed write ends the run with its own status, never with success.
#include "app/scripts/script_mode.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/exit_status.h"
#include "files/fd_io.h"
#include "files/file_path.h"
#include "files/file_stamp.h"
#include "report/formats/claim_answers.h"
#include "report/formats/claim_form.h"
#include "report/formats/csv_file.h"
#include "report/formats/sheet_json.h"
#include "report/formats/sheet_list.h"
#include "report/formats/year_totals.h"
#include "sheet/sheet_file.h"
#include "sheet/sheet_name.h"
#include "text/decimal_separator.h"
#include "text/message_words.h"
#include "text/number.h"
#include "text/shown_name.h"

namespace {

// Output is handed on in pieces of about this size.
constexpr std::size_t WRITE_PIECE = 64 * 1024;

enum class Command { Csv, Form, List, Json, Totals };

struct Request {
    Command command = Command::Csv;
    std::vector<std::string_view> names;
    ClaimDetails claim;
    bool header = false;     // --csv: one header line first
    bool name_each = false;  // --csv --names: each line led by its sheet's name, of one too
    bool filled = false;     // --csv, --form: the records that hold something alone
    bool csv = false;        // --totals: as comma-delimited lines
    std::string province;    // --form, --totals: the province whose ready settings are in force
};

std::string unknown_option(std::string_view option, const Charset& charset, Language language) {
    const std::string shown = shown_name(option, in_message(charset));
    return message_with(language, charset, Wording::UnknownOption, shown.c_str()) + "\n" +
           script_usage(language);
}

// The command line read into `request`; when it is not well formed, what standard error
// is told instead (and nothing is written), in `language`.
std::optional<std::string> parse_request(std::span<const std::string> args, const Charset& charset,
                                         char decimal_separator, Language language,
                                         Request& request) {
    const std::string& first = args[0];
    if (first == "--csv") {
        request.command = Command::Csv;
    } else if (first == "--form") {
        request.command = Command::Form;
    } else if (first == "--list") {
        request.command = Command::List;
    } else if (first == "--json") {
        request.command = Command::Json;
    } else if (first == "--totals") {
        request.command = Command::Totals;
    } else {
        return unknown_option(first, charset, language);
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            request.names.push_back(arg);
            continue;
        }
        const bool csv_or_form =
            request.command == Command::Csv || request.command == Command::Form;
        if (arg == "--filled" && csv_or_form) {
            request.filled = true;
            continue;
        }
        if (arg == "--header" && request.command == Command::Csv) {
            request.header = true;
            continue;
        }
        if (arg == "--names" && request.command == Command::Csv) {
            request.name_each = true;
            continue;
        }
        if (arg == "--csv" && request.command == Command::Totals) {
            request.csv = true;
            continue;
        }
        const bool reads_settings =
            request.command == Command::Form || request.command == Command::Totals;
        if (arg == "--province" && reads_settings) {
            if (i + 1 == args.size()) return script_usage(language);
            request.province = args[++i];
            continue;
        }
        if (request.command != Command::Form || claim_question_for(arg) == nullptr) {
            return unknown_option(arg, charset, language);
        }
        // An answer is the next argument, whatever it holds.
        if (i + 1 == args.size()) return script_usage(language);
        const AnswerTaken taken =
            take_claim_answer(arg, args[i + 1], charset, request.claim, decimal_separator);
        if (taken == AnswerTaken::NotANumber || taken == AnswerTaken::CentsNotHeld) {
            const std::string shown = shown_name(args[i + 1], in_message(charset));
            const Wording why =
                taken == AnswerTaken::NotANumber ? Wording::NotANumber : Wording::CentsNotHeld;
            return message_with(language, charset, why, arg.c_str(), shown.c_str()) + "\n";
        }
        ++i;
    }
    if (request.names.empty()) return script_usage(language);
    return std::nullopt;
}

// Collects the output and hands it on in large pieces; after the first failure nothing
// more is written and the failure is kept.
class OutputPieces {
  public:
    explicit OutputPieces(ScriptOutput& out) : out_(out) {}
    std::string& text() { return text_; }
    // Hands on what has gathered once it is a large piece; false once a write has failed.
    bool pass_on() {
        if (text_.size() >= WRITE_PIECE) write_now();
        return error_ == 0;
    }
    // The rest, then the end of the output: 0 or the errno of the first failure.
    int finish() {
        write_now();
        if (error_ == 0 && wrote_) error_ = out_.finish();
        return error_;
    }

  private:
    void write_now() {
        if (error_ == 0 && !text_.empty()) {
            error_ = out_.write(text_);
            wrote_ = true;
        }
        text_.clear();
    }

    ScriptOutput& out_;
    std::string text_;
    int error_ = 0;
    bool wrote_ = false;
};

// Every sheet named more than once (the same file, under one name or several), said with
// all its names; false when there is one. Its records would count twice on every total.
bool each_sheet_named_once(const std::vector<std::string_view>& names, const ErrorWriter& write_err,
                           const Charset& charset, Language language) {
    std::vector<std::string> files;
    for (std::string_view name : names) {
        // A folder's name is refused on its own, as at start-up.
        files.push_back(names_a_folder(name) ? "" : resolve_file_name(name));
    }
    const std::vector<std::size_t> first = first_names_of_files(files);
    bool once = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (first[i] != i || std::count(first.begin(), first.end(), i) < 2) continue;
        std::string names_of_it;
        for (std::size_t j = i; j < files.size(); ++j) {
            if (first[j] != i) continue;
            if (j != i) names_of_it += ", ";
            names_of_it += shown_name(files[j], in_message(charset));
        }
        write_err(message_with(language, charset, Wording::NamedMoreThanOnce, names_of_it.c_str()) +
                  "\n");
        once = false;
    }
    return once;
}

int report_load_failure(const LoadOutcome& loaded, const ExpenseSheet& sheet,
                        const ErrorWriter& write_err, const Charset& charset, Language language) {
    const std::string name = shown_name(sheet.file_name, in_message(charset));
    if (loaded.result == LoadResult::NotASheetFile) {
        write_err(message_with(language, charset, Wording::NotASheetNamed, name.c_str()) + "\n");
        return EXIT_NOT_A_SHEET;
    }
    write_err(cannot_read_message(name, loaded.error, language) + "\n");
    return EXIT_CANNOT_OPEN;
}

// The end of a run's output: its status, or the write's failure said in `language`.
int finished(OutputPieces& pieces, const ErrorWriter& write_err, const Charset& charset,
             Language language, int status) {
    if (int error = pieces.finish()) {
        write_err(message_with(language, charset, Wording::StandardOutputFailed,
                               std::strerror(error)) +
                  "\n");
        return EXIT_WRITE_ERROR;
    }
    return status;
}

int write_standard_output(std::string_view bytes) {
    return write_all(STDOUT_FILENO, bytes) ? 0 : errno;
}

// Standard output was closed: /dev/null holds its number now, but the output goes nowhere.
int write_closed_output(std::string_view) {
    return EBADF;
}

// Closing is the last chance for a file system that reports a failed write late.
int finish_standard_output() {
    return ::close(STDOUT_FILENO) != 0 && errno != EINTR ? errno : 0;
}

}  // namespace

bool is_script_command(std::span<const std::string> args) {
    return !args.empty() && args[0].starts_with("--") && args[0] != "--help" &&
           args[0] != "--version";
}

AnswerTaken take_claim_answer(std::string_view option, std::string_view value,
                              const Charset& charset, ClaimDetails& claim, char decimal_separator) {
    const ClaimQuestion* question = claim_question_for(option);
    if (question == nullptr) return AnswerTaken::UnknownOption;
    if (question->field == ClaimField::PersonalExpenses) {
        std::optional<double> number = whole_number(with_typed_point(value, charset),
                                                    NumberPrecision::Double, decimal_separator);
        if (!number) return AnswerTaken::NotANumber;
        std::optional<float> held = personal_expenses_from(*number);
        if (!held) return AnswerTaken::CentsNotHeld;
        claim.personal_expenses = *held;
        return AnswerTaken::Taken;
    }
    // The answer as the keyboard would have typed it; the claim's own rooms cut it.
    take_claim_text(*question, argument_line(value, charset), claim);
    return AnswerTaken::Taken;
}

SettingsNeeded script_settings_needed(std::span<const std::string> args) {
    SettingsNeeded needed;
    Request request;
    if (!is_script_command(args) ||
        parse_request(args, typing_charset_from_locale(), locale_decimal_separator(),
                      Language::English, request) ||
        (request.command != Command::Form && request.command != Command::Totals)) {
        return needed;
    }
    for (std::string_view name : request.names) {
        needed.folders.push_back(directory_of(std::string(name)));
    }
    needed.province = request.province;
    return needed;
}

std::string script_usage(Language language) {
    const Charset locale = charset_from_locale();
    return message_words(Wording::Usage, language, locale) + "\n" +
           message_words(Wording::ScriptUsage, language, locale) + "\n";
}

ScriptOutput standard_output(bool output_closed) {
    return {output_closed ? write_closed_output : write_standard_output, finish_standard_output};
}

int write_script_text(ScriptOutput& out, std::string_view text, const ErrorWriter& write_err,
                      Language language) {
    OutputPieces pieces(out);
    pieces.text() = text;
    return finished(pieces, write_err, charset_from_locale(), language, EXIT_DONE);
}

int run_script_command(std::span<const std::string> args, const ErrorWriter& write_err,
                       std::span<const SheetSettings> settings, Language language,
                       bool output_closed) {
    ScriptOutput out = standard_output(output_closed);
    return run_script_command(args, out, write_err, typing_charset_from_locale(),
                              locale_decimal_separator(), settings, language);
}

int run_script_command(std::span<const std::string> args, ScriptOutput& out,
                       const ErrorWriter& write_err, const Charset& charset, char decimal_separator,
                       std::span<const SheetSettings> settings, Language language) {
    auto request = std::make_unique<Request>();
    if (std::optional<std::string> fault =
            parse_request(args, charset, decimal_separator, language, *request)) {
        write_err(*fault);
        return EXIT_USAGE;
    }
    if (!each_sheet_named_once(request->names, write_err, charset, language)) return EXIT_USAGE;
    OutputPieces pieces(out);
    std::string& text = pieces.text();
    auto sheet = std::make_unique<ExpenseSheet>();
    ListTotals grand;
    YearTotals totals;
    int status = EXIT_DONE;
    bool first = true;
    const bool several = request->names.size() > 1;
    // As grep -H does: a glob that matches one sheet gives the layout it gives for several.
    const CsvLayout csv{.filled_only = request->filled,
                        .sheet_column = several || request->name_each};
    // One sheet's whole form is F4 A's; any other is one form of the rows gathered from all.
    const bool trip_form = request->command == Command::Form && (several || request->filled);
    std::vector<ExpenseRecord> trip_rows;
    if (request->command == Command::Json) text += '[';
    if (request->command == Command::Csv && request->header) {
        text += write_csv_header(csv, charset);
    }
    // A sheet's own settings, by its place among the names (the defaults in the run's
    // language past them); a trip's form is laid out as its first sheet's folder has it. A
    // form's amounts are written as the locale writes them, where its language is not English.
    auto settings_of = [settings, language, decimal_separator](std::size_t index) {
        SheetSettings own;
        own.form.language = language;
        if (index < settings.size()) own = settings[index];
        own.form.decimal_separator = decimal_separator;
        return own;
    };
    const ClaimFormLayout trip_layout = settings_of(0).form;
    for (std::size_t index = 0; index < request->names.size(); ++index) {
        const std::string_view name = request->names[index];
        // As at start-up: never the hidden .FLW such a name would resolve to.
        if (names_a_folder(name)) {
            write_err(folder_name_message(std::string(name), language));
            status = std::max(status, EXIT_NOT_A_SHEET);
            continue;
        }
        sheet->file_name = resolve_file_name(name);
        sheet->odometer_start = 0;
        LoadOutcome loaded = load_sheet(*sheet);
        if (loaded.result != LoadResult::Loaded) {
            status = std::max(status,
                              report_load_failure(loaded, *sheet, write_err, charset, language));
            continue;
        }
        switch (request->command) {
            case Command::Csv:
                text += write_csv_file(*sheet, charset, csv);
                break;
            case Command::Form:
                if (!trip_form) {
                    text +=
                        write_claim_form(*sheet, request->claim, charset, settings_of(index).form);
                    break;
                }
                for (const ExpenseRecord& r : sheet->records) {
                    if (!request->filled || !record_is_blank(r)) trip_rows.push_back(r);
                }
                break;
            case Command::List:
                if (!first) text += '\n';
                text += write_sheet_list(*sheet, charset, grand, language);
                break;
            case Command::Json:
                text += first ? "\n" : ",\n";
                append_sheet_json(text, *sheet);
                break;
            case Command::Totals: {
                const SheetSettings own = settings_of(index);
                add_to_year_totals(totals, *sheet, own.province, own.taxes);
                break;
            }
        }
        first = false;
        if (!pieces.pass_on()) break;
    }
    if (trip_form) {
        // A form short of a sheet would claim too little, with nothing on it to say so.
        if (status == EXIT_DONE) {
            text += write_trip_claim_form(trip_rows, request->claim, charset, trip_layout);
        } else {
            write_err(message_words(Wording::NoTripForm, language, charset) + "\n");
        }
    }
    if (request->command == Command::Totals) {
        // Totals short of a sheet would claim too little, as a trip's form would.
        if (status == EXIT_DONE) {
            text += request->csv ? write_year_totals_csv(totals, charset)
                                 : write_year_totals(totals, charset, language);
        } else {
            write_err(message_words(Wording::NoTotals, language, charset) + "\n");
        }
    }
    if (request->command == Command::Json) text += "\n]\n";
    if (request->command == Command::List && grand.sheets > 1) {
        text += '\n';
        text += write_grand_total(grand, charset, language);
    }
    return finished(pieces, write_err, charset, language, status);
}
