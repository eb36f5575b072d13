// The settings files: their places, their lines read into the settings with every fault
// named by file and line (in the run's language, else the file's), the layers made one key
// by key, the settings in force written
// back as a file, and a province's ready file written where it is asked for. Money is at
// stake, so a line that is not understood is a fault, never skipped, and a folder's file
// that someone else could have written is never read.
#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/exit_status.h"
#include "app/xdg_folder.h"
#include "files/file_path.h"
#include "files/folder_file.h"
#include "files/new_file.h"
#include "files/private_folder.h"
#include "files/regular_file.h"
#include "text/ascii.h"
#include "text/message_words.h"
#include "text/number.h"
#include "text/shown_name.h"

namespace {

// A settings file is a few lines; anything much larger is something else.
constexpr std::size_t SETTINGS_FILE_MAX = 64 * 1024;

// A ready file is the user's to change, and no one else's: a folder's file others may
// write is never read.
constexpr mode_t READY_FILE_MODE = 0644;

// One setting: its key, what it takes (for the fault message), and how its value is read
// and written back.
struct SettingKind {
    const char* key;
    Wording takes;
    bool (*take)(std::string_view value, Settings& settings);
    std::string (*text)(const Settings& settings);
    // --settings lists it where no layer sets it too.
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

// A province's or territory's taxes in 2026: its file's comment line names the F1 choice
// to use there, `tax_rate` stands for the rate that choice asks for (none where the GST
// is the only tax), and `taxes` names what the TAX/GST and PST columns hold there. Every
// province's file shares today's GST rules.
struct Province {
    const char* code;
    const char* comment;
    const char* tax_rate;  // nullptr: GST only
    Wording taxes;
};

constexpr Province PROVINCES[] = {
    {"ON", "Ontario: HST 13, F1 A at 13", "13", Wording::TaxesHst},
    {"NS", "Nova Scotia: HST 14 (from 1 April 2025), F1 A at 14", "14", Wording::TaxesHst},
    {"NB", "New Brunswick: HST 15, F1 A at 15", "15", Wording::TaxesHst},
    {"NL", "Newfoundland and Labrador: HST 15, F1 A at 15", "15", Wording::TaxesHst},
    {"PE", "Prince Edward Island: HST 15, F1 A at 15", "15", Wording::TaxesHst},
    {"BC", "British Columbia: PST 7, F1 B at 7", "7", Wording::TaxesGstPst},
    {"SK", "Saskatchewan: PST 6, F1 B at 6", "6", Wording::TaxesGstPst},
    {"MB", "Manitoba: RST 7, F1 B at 7", "7", Wording::TaxesGstRst},
    {"QC", "Quebec: QST 9.975, F1 B at 9.975", "9.975", Wording::TaxesGstQst},
    {"AB", "Alberta: GST only, F1 C", nullptr, Wording::TaxesGst},
    {"YT", "Yukon: GST only, F1 C", nullptr, Wording::TaxesGst},
    {"NT", "Northwest Territories: GST only, F1 C", nullptr, Wording::TaxesGst},
    {"NU", "Nunavut: GST only, F1 C", nullptr, Wording::TaxesGst},
};

// The province a code names, in either case; nullptr for none.
const Province* province_of(std::string_view code) {
    for (const Province& province : PROVINCES) {
        if (code.size() == 2 && ascii_upper(code[0]) == province.code[0] &&
            ascii_upper(code[1]) == province.code[1]) {
            return &province;
        }
    }
    return nullptr;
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

// No province, or one by its code (in either case).
bool take_province(std::string_view value, Settings& settings) {
    if (value == "none") {
        settings.province[0] = '\0';
        return true;
    }
    const Province* province = province_of(value);
    if (!province) return false;
    std::memcpy(settings.province, province->code, sizeof settings.province);
    return true;
}
std::string province_text(const Settings& settings) {
    return settings.province[0] ? settings.province : "none";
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
    {"province", Wording::TakesProvince, take_province, province_text},
    {"language", Wording::TakesLanguage, take_language, language_text, false},
};

// The language's place in the table: a file that sets it says its faults in it.
constexpr int LANGUAGE_KIND = SETTING_COUNT - 1;
static_assert(KINDS[LANGUAGE_KIND].take == take_language);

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

// The settings of a file's bytes, read whole, or the fault of one too large to be one.
SettingsRead settings_of(const std::string& path, const std::string& bytes,
                         std::optional<Language> asked, Language beneath) {
    if (bytes.size() > SETTINGS_FILE_MAX) {
        return unreadable(path, said(asked.value_or(beneath), Wording::SettingsTooLarge,
                                     SETTINGS_FILE_MAX));
    }
    return parse_settings(bytes, path, asked, beneath);
}

std::string cannot_be_read(int error, Language language) {
    return said(language, Wording::SettingsCannotRead, std::strerror(error));
}

// Why a folder's file that breaks the rule is not read.
std::string refusal_words(FolderFileRead::Refusal refusal, Language language) {
    std::string why;
    switch (refusal) {
        case FolderFileRead::OthersFile:
            why = said(language, Wording::FolderOthers);
            break;
        case FolderFileRead::OthersMayWrite:
            why = said(language, Wording::OthersMayWriteInIt);
            break;
        case FolderFileRead::OthersMayWriteFolder:
            why = said(language, Wording::OthersMayWriteItsFolder);
            break;
        case FolderFileRead::OthersLink:
        case FolderFileRead::None:
            why = said(language, Wording::OthersLink,
                       said(language, Wording::TheFileItself).c_str());
            break;
    }
    return why += said(language, Wording::SettingsNotRead);
}

// One setting's value from `from` into `to`, as the file would carry it: every value reads
// back from its text to the same value.
void take_setting(int kind, const Settings& from, Settings& to) {
    KINDS[kind].take(KINDS[kind].text(from), to);
}

// The last layer that sets `kind`; LAYER_COUNT for none (the default).
int layer_of(const SettingsInForce& in_force, int kind) {
    for (int layer = LAYER_COUNT; layer-- > 0;) {
        if (in_force.layers[layer].line_of[kind] != 0) return layer;
    }
    return LAYER_COUNT;
}

}  // namespace

Language language_of(const Settings& settings, std::optional<Language> asked) {
    return language_in_province(asked.value_or(settings.language), settings.province);
}

std::string settings_folder(const char* xdg_config_home, const char* home) {
    std::string config = xdg_folder(xdg_config_home, home, ".config");
    return config.empty() ? "" : config + "/flowe";
}

std::string settings_path(const char* xdg_config_home, const char* home) {
    std::string folder = settings_folder(xdg_config_home, home);
    return folder.empty() ? "" : path_in(folder, SETTINGS_FILE_NAME);
}

SettingsRead parse_settings(std::string_view text, const std::string& path,
                            std::optional<Language> asked, Language beneath) {
    SettingsRead read = parse_in(text, path, asked.value_or(beneath));
    if (asked || read.faults.empty() || read.line_of[LANGUAGE_KIND] == 0 ||
        read.settings.language == beneath) {
        return read;
    }
    // The file sets a language of its own: its faults are said in it.
    return parse_in(text, path, read.settings.language);
}

SettingsRead read_settings(const std::string& path, std::optional<Language> asked,
                           Language beneath) {
    const Language language = asked.value_or(beneath);
    SettingsRead none;
    if (path.empty()) return none;
    none.path = path;
    // Read without blocking, so a FIFO under the name cannot hold the start up.
    std::string bytes;
    RegularRead file = read_regular_file(path, bytes, SETTINGS_FILE_MAX + 1);
    switch (file.result) {
        case RegularRead::CannotOpen: {
            const int error = file.error;
            if (error == ENOENT || error == ENOTDIR) return none;
            // A folder on the way that this user may not search (another user's home, under
            // sudo) holds no file of theirs; a file they may see but not read is a fault.
            struct stat st;
            if (error == EACCES && ::stat(path.c_str(), &st) != 0 && errno == EACCES) return none;
            return unreadable(path, cannot_be_read(error, language));
        }
        case RegularRead::CannotRead:
            return unreadable(path, cannot_be_read(file.error, language));
        case RegularRead::NotRegular:
            return unreadable(path, said(language, Wording::SettingsNotRegular));
        case RegularRead::Read:
            break;
    }
    return settings_of(path, bytes, asked, beneath);
}

SettingsRead read_user_settings(std::optional<Language> asked) {
    return read_settings(settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                         asked);
}

SettingsRead read_folder_settings(const std::string& folder, std::optional<Language> asked,
                                  Language beneath) {
    const Language language = asked.value_or(beneath);
    std::string bytes;
    FolderFileRead file =
        read_folder_file(folder, std::string(SETTINGS_FILE_NAME), bytes, SETTINGS_FILE_MAX + 1);
    switch (file.result) {
        case FolderFileRead::Missing: {
            SettingsRead none;
            none.path = file.path;
            return none;
        }
        case FolderFileRead::Refused:
            return unreadable(file.path, refusal_words(file.refusal, language));
        case FolderFileRead::NotRegular:
            return unreadable(file.path, said(language, Wording::SettingsNotRegular));
        case FolderFileRead::CannotRead:
            return unreadable(file.path, cannot_be_read(file.error, language));
        case FolderFileRead::Read:
            break;
    }
    return settings_of(file.path, bytes, asked, beneath);
}

SettingsInForce settings_in_force(const std::string& folder, SettingsRead user,
                                  SettingsRead folder_file, SettingsRead option) {
    SettingsInForce in_force;
    in_force.folder = folder;
    in_force.layers[USER_FILE] = std::move(user);
    in_force.layers[FOLDER_FILE] = std::move(folder_file);
    in_force.layers[PROVINCE_OPTION] = std::move(option);
    for (int kind = 0; kind < SETTING_COUNT; ++kind) {
        const int layer = layer_of(in_force, kind);
        if (layer < LAYER_COUNT) {
            take_setting(kind, in_force.layers[layer].settings, in_force.settings);
        }
    }
    return in_force;
}

namespace {
// The settings in force for the sheets of `folder`: its own file read over the user's, in
// the language asked for or the user's file's, with `option` over both.
SettingsInForce folder_in_force(const std::string& folder, const SettingsRead& user,
                                std::optional<Language> asked, const SettingsRead& option) {
    return settings_in_force(folder, user,
                             read_folder_settings(folder, asked, user.settings.language), option);
}
}  // namespace

SettingsRead province_option(std::string_view code) {
    const Province* province = province_of(code);
    if (!province) return {};
    std::string text = province_settings_text(code);
    // The province's rules whole: where the GST is the only tax, no rate of a file's either.
    if (!province->tax_rate) text += "tax-rate = 0\n";
    return parse_settings(text, std::string("--province ") + province->code);
}

std::vector<std::string> settings_faults(const SettingsInForce& in_force) {
    std::vector<std::string> faults;
    for (const SettingsRead& layer : in_force.layers) {
        faults.insert(faults.end(), layer.faults.begin(), layer.faults.end());
    }
    return faults;
}

std::string settings_file_text(const SettingsInForce& in_force, Language language) {
    const SettingsRead& user = in_force.layers[USER_FILE];
    const SettingsRead& folder_file = in_force.layers[FOLDER_FILE];
    const SettingsRead& option = in_force.layers[PROVINCE_OPTION];
    std::string text;
    // Each comment line: "# ", the words, the line end.
    auto comment = [&text](const std::string& words) { text += "# " + words + "\n"; };
    if (!user.found && !folder_file.found && !option.found) {
        // Nothing set: a user who has not found the settings should hear of today's rules.
        comment(said(language, Wording::FirstVersionRules, province_codes().c_str()));
    }
    const std::string folder = in_force.folder == "."
                                   ? said(language, Wording::SettingsThisFolder)
                                   : shown(in_force.folder);
    comment(said(language, Wording::SettingsForSheetIn, folder.c_str()));
    if (user.path.empty()) comment(said(language, Wording::SettingsNoHome));
    for (const SettingsRead* file : {&user, &folder_file}) {
        if (file->path.empty()) continue;
        comment(said(language, file->found ? Wording::SettingsReadFrom : Wording::SettingsNoFile,
                     shown(file->path).c_str()));
    }
    if (option.found) comment(said(language, Wording::SettingsOverThem, option.path.c_str()));
    for (int kind = 0; kind < SETTING_COUNT; ++kind) {
        const int layer = layer_of(in_force, kind);
        if (layer == LAYER_COUNT && !KINDS[kind].listed_as_default) continue;
        text += "\n# ";
        if (layer == LAYER_COUNT) {
            text += said(language, Wording::SettingDefault);
        } else if (layer == PROVINCE_OPTION) {
            text += said(language, Wording::SettingFromOption, option.path.c_str());
        } else {
            text += said(language, Wording::SettingFromLine,
                         shown(in_force.layers[layer].path).c_str(),
                         in_force.layers[layer].line_of[kind]);
        }
        text += "\n";
        text += KINDS[kind].key;
        text += " = " + KINDS[kind].text(in_force.settings) + "\n";
    }
    return text;
}

bool settings_for_folders(const SettingsRead& user, std::span<const std::string> folders,
                          std::string_view province, std::optional<Language> asked,
                          const SettingsWriter& write_err, std::vector<Settings>& settings) {
    settings.clear();
    // No sheet wants settings: no file is read, so none can stand in the way.
    if (folders.empty()) return true;
    const SettingsRead option = province.empty() ? SettingsRead{} : province_option(province);
    // Each folder read once, however many of the sheets are in it.
    std::vector<SettingsInForce> read;
    std::vector<std::string> faults = user.faults;
    for (const std::string& folder : folders) {
        auto seen = std::find_if(read.begin(), read.end(), [&folder](const SettingsInForce& f) {
            return f.folder == folder;
        });
        if (seen == read.end()) {
            read.push_back(folder_in_force(folder, user, asked, option));
            seen = read.end() - 1;
            const std::vector<std::string>& own = seen->layers[FOLDER_FILE].faults;
            faults.insert(faults.end(), own.begin(), own.end());
        }
        settings.push_back(seen->settings);
    }
    for (const std::string& fault : faults) write_err(fault + "\n");
    return faults.empty();
}

std::string province_settings_text(std::string_view code) {
    const Province* province = province_of(code);
    if (!province) return "";
    std::string text = std::string("# ") + province->comment + "\nprovince = " + province->code +
                       "\n" + TODAYS_GST;
    if (province->tax_rate) text += std::string("tax-rate = ") + province->tax_rate + "\n";
    return text;
}

std::string province_codes() {
    std::string codes;
    for (const Province& province : PROVINCES) {
        if (!codes.empty()) codes += ' ';
        codes += province.code;
    }
    return codes;
}

std::string province_code_fault(std::string_view code, Language language) {
    if (province_of(code)) return "";
    return said(language, Wording::UnknownProvince, shown(code).c_str(),
                province_codes().c_str()) +
           "\n";
}

std::string province_taxes(std::string_view code, Language language) {
    const Province* province = province_of(code);
    return province ? std::string(words(province->taxes, language)) : "";
}

namespace {

// What follows --settings.
struct SettingsRequest {
    std::optional<std::string_view> province;  // --province CODE
    bool write = false;                        // --write [FOLDER]
    std::optional<std::string> folder;
    std::optional<std::string> name;  // the sheet whose settings in force are shown
};

std::optional<SettingsRequest> parse_settings_request(std::span<const std::string> options) {
    SettingsRequest request;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        if (option == "--province" && !request.province && i + 1 < options.size()) {
            request.province = options[++i];
        } else if (option == "--write" && !request.write) {
            request.write = true;
            if (i + 1 < options.size() && !options[i + 1].starts_with("--")) {
                request.folder = options[++i];
            }
        } else if (!option.starts_with("--") && !request.name && !request.write) {
            request.name = option;
        } else {
            return std::nullopt;
        }
    }
    // A ready file is written only whole, of a province; it goes to a folder, not a sheet.
    if (request.write && (!request.province || request.name)) return std::nullopt;
    return request;
}

// The province's ready file as flowe.conf in `folder`, or in the user's settings folder
// (made if missing, owner-only, as the rule for a private folder has it).
int write_ready_file(std::string_view code, const std::optional<std::string>& folder,
                     Language language, const SettingsWriter& write_err) {
    const std::string text = province_settings_text(code);
    const std::string leaf(SETTINGS_FILE_NAME);
    std::string path;
    SaveOutcome outcome;
    if (folder) {
        path = path_in(*folder, leaf);
        outcome = create_file(path, text, READY_FILE_MODE);
    } else {
        const std::string own =
            settings_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        if (own.empty()) {
            write_err(said(language, Wording::NoSettingsFolder) + "\n");
            return EXIT_WRITE_ERROR;
        }
        path = path_in(own, leaf);
        FolderVerdict verdict;
        const int fd = open_private_folder(own.c_str(), true, verdict);
        if (fd < 0) {
            write_err(said(language, Wording::CannotWrite, shown(path).c_str(),
                           folder_fault_message(verdict, language).c_str()) +
                      "\n");
            return EXIT_WRITE_ERROR;
        }
        outcome = create_file_in(fd, leaf, text, READY_FILE_MODE);
        ::close(fd);
    }
    if (outcome.result == SaveResult::Saved) return EXIT_DONE;
    if (outcome.result == SaveResult::CannotCreate && outcome.error == EEXIST) {
        write_err(said(language, Wording::ReadyFileThere, shown(path).c_str()) + "\n");
        return EXIT_USAGE;
    }
    write_err(said(language, Wording::CannotWrite, shown(path).c_str(),
                   std::strerror(outcome.error)) +
              "\n");
    return EXIT_WRITE_ERROR;
}

}  // namespace

int settings_command(std::span<const std::string> options, ScriptOutput& out,
                     const SettingsWriter& write_err, const SettingsRead& user,
                     std::optional<Language> asked) {
    const Language language = asked.value_or(user.settings.language);
    std::optional<SettingsRequest> request = parse_settings_request(options);
    if (!request) {
        write_err(script_usage(language));
        return EXIT_USAGE;
    }
    if (request->province) {
        const std::string fault = province_code_fault(*request->province, language);
        if (!fault.empty()) {
            write_err(fault);
            return EXIT_USAGE;
        }
        if (request->write) {
            return write_ready_file(*request->province, request->folder, language, write_err);
        }
        // Never the user's own file: a ready file is the same wherever it is asked for.
        if (!request->name) {
            return write_script_text(out, province_settings_text(*request->province), write_err,
                                     language);
        }
    }
    const std::string folder = request->name ? directory_of(*request->name) : ".";
    SettingsInForce in_force =
        folder_in_force(folder, user, asked,
                        request->province ? province_option(*request->province) : SettingsRead{});
    const std::vector<std::string> faults = settings_faults(in_force);
    if (!faults.empty()) {
        for (const std::string& fault : faults) write_err(fault + "\n");
        return EXIT_BAD_SETTINGS;
    }
    const Language words_in = language_in_province(language, in_force.settings.province);
    return write_script_text(out, settings_file_text(in_force, words_in), write_err, language);
}
