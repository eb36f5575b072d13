// The settings file: its place, its lines read into the settings with every fault named by
// file and line, and the settings in force written back as a file. Money is at stake, so a
// line that is not understood is a fault, never skipped.
#include "app/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "app/exit_status.h"
#include "app/scripts/script_mode.h"
#include "app/xdg_folder.h"
#include "files/regular_file.h"
#include "text/ascii.h"
#include "text/message_words.h"
#include "text/number.h"
#include "text/shown_name.h"

namespace {

// A settings file is a few lines; anything much larger is something else.
constexpr std::size_t SETTINGS_FILE_MAX = 64 * 1024;

// One setting: its key, what it takes (for the fault message), and how its value is read
// and written back.
struct SettingKind {
    const char* key;
    Wording takes;
    bool (*take)(std::string_view value, Settings& settings);
    std::string (*text)(const Settings& settings);
    // --settings lists it where the file leaves it out too.
    bool listed_as_default = true;
};

template <typename Number>
std::string shortest(Number number) {
    char text[64];
    std::to_chars_result written = std::to_chars(text, text + sizeof text, number);
    return std::string(text, written.ptr);
}

// A rate in the file is a share of a price: 0 to 100, never -0.
std::optional<double> percentage(std::string_view value, NumberPrecision precision) {
    std::optional<double> rate = whole_number(value, precision);
    if (!rate || *rate < 0 || *rate > 100) return std::nullopt;
    return *rate + 0.0;
}

bool take_gst_rate(std::string_view value, Settings& settings) {
    std::optional<double> rate = percentage(value, NumberPrecision::Double);
    if (!rate) return false;
    settings.sales_tax.rules.gst_rate = *rate;
    return true;
}
std::string gst_rate_text(const Settings& settings) {
    return shortest(settings.sales_tax.rules.gst_rate);
}

bool take_pst_base(std::string_view value, Settings& settings) {
    if (value == "price") {
        settings.sales_tax.rules.pst_base = PstBase::Price;
    } else if (value == "price-and-gst") {
        settings.sales_tax.rules.pst_base = PstBase::PriceAndGst;
    } else {
        return false;
    }
    return true;
}
std::string pst_base_text(const Settings& settings) {
    return settings.sales_tax.rules.pst_base == PstBase::Price ? "price" : "price-and-gst";
}

bool take_yes_no(std::string_view value, bool& setting) {
    if (value != "yes" && value != "no") return false;
    setting = value == "yes";
    return true;
}
std::string yes_no_text(bool setting) {
    return setting ? "yes" : "no";
}

bool take_round_taxes(std::string_view value, Settings& settings) {
    return take_yes_no(value, settings.sales_tax.rules.round_taxes);
}
std::string round_taxes_text(const Settings& settings) {
    return yes_no_text(settings.sales_tax.rules.round_taxes);
}

// Read as F1's prompts read a rate, but held to what a rate can be: a rate typed at F1
// still follows F1's own rules.
bool take_tax_rate(std::string_view value, Settings& settings) {
    std::optional<double> rate = percentage(value, NumberPrecision::Single);
    if (!rate) return false;
    settings.sales_tax.starting_rate = static_cast<float>(*rate);
    return true;
}
std::string tax_rate_text(const Settings& settings) {
    return shortest(settings.sales_tax.starting_rate);
}

bool take_form_pst_total(std::string_view value, Settings& settings) {
    return take_yes_no(value, settings.form.pst_total);
}
std::string form_pst_total_text(const Settings& settings) {
    return yes_no_text(settings.form.pst_total);
}

bool take_language(std::string_view value, Settings& settings) {
    std::optional<Language> language = language_named(value);
    if (!language) return false;
    settings.language = *language;
    return true;
}
std::string language_text(const Settings& settings) {
    return std::string(language_code(settings.language));
}

constexpr SettingKind KINDS[SETTING_COUNT] = {
    {"gst-rate", Wording::TakesPercentage, take_gst_rate, gst_rate_text},
    {"pst-base", Wording::TakesPstBase, take_pst_base, pst_base_text},
    {"round-taxes", Wording::TakesYesNo, take_round_taxes, round_taxes_text},
    {"tax-rate", Wording::TakesPercentage, take_tax_rate, tax_rate_text},
    {"form-pst-total", Wording::TakesYesNo, take_form_pst_total, form_pst_total_text},
    {"language", Wording::TakesLanguage, take_language, language_text, false},
};

// A province's or territory's taxes in 2026: its file's comment line names the F1 choice
// to use there, and `tax_rate` stands for the rate that choice asks for (none where the
// GST is the only tax). Every province's file shares today's GST rules.
struct Province {
    const char* code;
    const char* comment;
    const char* tax_rate;  // nullptr: GST only
};

constexpr Province PROVINCES[] = {
    {"ON", "Ontario: HST 13, F1 A at 13", "13"},
    {"NS", "Nova Scotia: HST 14 (from 1 April 2025), F1 A at 14", "14"},
    {"NB", "New Brunswick: HST 15, F1 A at 15", "15"},
    {"NL", "Newfoundland and Labrador: HST 15, F1 A at 15", "15"},
    {"PE", "Prince Edward Island: HST 15, F1 A at 15", "15"},
    {"BC", "British Columbia: PST 7, F1 B at 7", "7"},
    {"SK", "Saskatchewan: PST 6, F1 B at 6", "6"},
    {"MB", "Manitoba: RST 7, F1 B at 7", "7"},
    {"QC", "Quebec: QST 9.975, F1 B at 9.975", "9.975"},
    {"AB", "Alberta: GST only, F1 C", nullptr},
    {"YT", "Yukon: GST only, F1 C", nullptr},
    {"NT", "Northwest Territories: GST only, F1 C", nullptr},
    {"NU", "Nunavut: GST only, F1 C", nullptr},
};
constexpr const char* TODAYS_GST = "gst-rate = 5\npst-base = price\nround-taxes = yes\n";

std::string_view trimmed(std::string_view text) {
    constexpr const char* BLANKS = " \t\r";
    std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

std::string shown(std::string_view text) {
    return shown_name(text, in_message(charset_from_locale()));
}

// A message of the settings on standard error, in the locale's set.
template <typename... Values>
std::string said(Language language, Wording id, Values... values) {
    return message_with(language, charset_from_locale(), id, values...);
}

// Reads one line (already trimmed, neither blank nor a comment) into `read`, its fault said
// in `language`.
void take_line(std::string_view line, int number, const std::string& where, Language language,
               SettingsRead& read) {
    const std::string at = where + ":" + std::to_string(number) + ": ";
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        read.faults.push_back(at + said(language, Wording::SettingNoEquals, shown(line).c_str()));
        return;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    int kind = 0;
    while (kind < SETTING_COUNT && key != KINDS[kind].key) ++kind;
    if (kind == SETTING_COUNT) {
        read.faults.push_back(at + (key.empty() ? said(language, Wording::SettingNoKey)
                                                : said(language, Wording::SettingUnknown,
                                                       shown(key).c_str())));
        return;
    }
    if (read.line_of[kind] != 0) {
        // Two values for one setting: which one was meant is not ours to guess.
        read.faults.push_back(
            at + said(language, Wording::SettingAgain, KINDS[kind].key, read.line_of[kind]));
        return;
    }
    if (!KINDS[kind].take(value, read.settings)) {
        read.faults.push_back(at + said(language, Wording::SettingTakes, KINDS[kind].key,
                                        said(language, KINDS[kind].takes).c_str(),
                                        shown(value).c_str()));
        return;
    }
    read.line_of[kind] = number;
}

SettingsRead unreadable(const std::string& path, const std::string& why) {
    SettingsRead read;
    read.path = path;
    read.found = true;
    read.faults.push_back(shown(path) + ": " + why);
    return read;
}

// The settings of a file's text, its faults said in `language`.
SettingsRead parse_in(std::string_view text, const std::string& path, Language language) {
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no text.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
    SettingsRead read;
    read.path = path;
    read.found = true;
    const std::string where = shown(path);
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.empty() || line[0] == '#') continue;
        take_line(line, number, where, language, read);
    }
    return read;
}

}  // namespace

std::string settings_path(const char* xdg_config_home, const char* home) {
    std::string config = xdg_folder(xdg_config_home, home, ".config");
    return config.empty() ? "" : config + "/flowe/flowe.conf";
}

SettingsRead parse_settings(std::string_view text, const std::string& path,
                            std::optional<Language> asked) {
    SettingsRead read = parse_in(text, path, asked.value_or(Language::English));
    if (asked || read.faults.empty() || read.settings.language == Language::English) return read;
    return parse_in(text, path, read.settings.language);
}

SettingsRead read_settings(const std::string& path, std::optional<Language> asked) {
    const Language language = asked.value_or(Language::English);
    SettingsRead none;
    if (path.empty()) return none;
    none.path = path;
    // Read without blocking, so a FIFO under the name cannot hold the start up.
    std::string bytes;
    RegularRead file = read_regular_file(path, bytes, SETTINGS_FILE_MAX + 1);
    std::string why;
    switch (file.result) {
        case RegularRead::CannotOpen: {
            const int error = file.error;
            if (error == ENOENT || error == ENOTDIR) return none;
            // A folder on the way that this user may not search (another user's home, under
            // sudo) holds no file of theirs; a file they may see but not read is a fault.
            struct stat st;
            if (error == EACCES && ::stat(path.c_str(), &st) != 0 && errno == EACCES) return none;
            return unreadable(path, said(language, Wording::SettingsCannotRead,
                                         std::strerror(error)));
        }
        case RegularRead::CannotRead:
            why = said(language, Wording::SettingsCannotRead, std::strerror(file.error));
            break;
        case RegularRead::NotRegular:
            why = said(language, Wording::SettingsNotRegular);
            break;
        case RegularRead::Read:
            if (bytes.size() > SETTINGS_FILE_MAX) {
                why = said(language, Wording::SettingsTooLarge, SETTINGS_FILE_MAX);
            }
            break;
    }
    if (!why.empty()) return unreadable(path, why);
    return parse_settings(bytes, path, asked);
}

SettingsRead read_user_settings(std::optional<Language> asked) {
    return read_settings(settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                         asked);
}

std::string settings_file_text(const SettingsRead& read, Language language) {
    const std::string where = shown(read.path);
    std::string text = "# ";
    if (read.path.empty()) {
        text += said(language, Wording::SettingsNoHome);
    } else if (!read.found) {
        text += said(language, Wording::SettingsNoFile, where.c_str());
    } else {
        text += said(language, Wording::SettingsReadFrom, where.c_str());
    }
    text += "\n";
    for (int kind = 0; kind < SETTING_COUNT; ++kind) {
        if (read.line_of[kind] == 0 && !KINDS[kind].listed_as_default) continue;
        text += "\n# ";
        text += read.line_of[kind] != 0
                    ? said(language, Wording::SettingFromLine, where.c_str(), read.line_of[kind])
                    : said(language, Wording::SettingDefault);
        text += "\n";
        text += KINDS[kind].key;
        text += " = " + KINDS[kind].text(read.settings) + "\n";
    }
    return text;
}

namespace {
bool report_faults(const SettingsRead& read, const SettingsWriter& write_err) {
    for (const std::string& fault : read.faults) write_err(fault + "\n");
    return read.faults.empty();
}
}  // namespace

bool settings_for_run(const SettingsRead& read, const SettingsWriter& write_err,
                      Settings& settings) {
    if (!report_faults(read, write_err)) return false;
    settings = read.settings;
    return true;
}

std::string province_settings_text(std::string_view code) {
    for (const Province& province : PROVINCES) {
        if (code.size() != 2 || ascii_upper(code[0]) != province.code[0] ||
            ascii_upper(code[1]) != province.code[1]) {
            continue;
        }
        std::string text = std::string("# ") + province.comment + "\n" + TODAYS_GST;
        if (province.tax_rate) text += std::string("tax-rate = ") + province.tax_rate + "\n";
        return text;
    }
    return "";
}

std::string province_codes() {
    std::string codes;
    for (const Province& province : PROVINCES) {
        if (!codes.empty()) codes += ' ';
        codes += province.code;
    }
    return codes;
}

int settings_command(std::span<const std::string> options, const SettingsWriter& write_out,
                     const SettingsWriter& write_err, const SettingsRead& read,
                     Language language) {
    if (options.size() == 2 && options[0] == "--province") {
        // Never the user's own file: a ready file is the same wherever it is asked for.
        const std::string text = province_settings_text(options[1]);
        if (text.empty()) {
            write_err(said(language, Wording::UnknownProvince, shown(options[1]).c_str(),
                           province_codes().c_str()) +
                      "\n");
            return EXIT_USAGE;
        }
        write_out(text);
        return EXIT_DONE;
    }
    if (!options.empty()) {
        write_err(script_usage(language));
        return EXIT_USAGE;
    }
    if (!report_faults(read, write_err)) return EXIT_BAD_SETTINGS;
    write_out(settings_file_text(read, language));
    return EXIT_DONE;
}
