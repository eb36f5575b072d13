// The user's settings: the tax rules F1 works under, the rate its prompts start from and
// the claim form's layout, read from one small file of KEY = VALUE lines. No file, every
// default: the program's first version. And a ready file for each province and territory.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/sales_tax.h"
#include "report/formats/claim_form.h"
#include "text/wording.h"

// Each command's settings in the value that command takes, so a setting added to one of
// them reaches its command with nothing more to bind.
struct Settings {
    SalesTaxSettings sales_tax;  // F1's
    ClaimFormLayout form;        // the claim form's, for F4 and --form
    Language language = Language::English;  // of every screen, message and report
};

// The settings file a run reads: $XDG_CONFIG_HOME/flowe/flowe.conf, or
// ~/.config/flowe/flowe.conf when XDG_CONFIG_HOME is unset or not absolute (the home
// folder from HOME, else from the user database). Empty when no absolute folder is known.
std::string settings_path(const char* xdg_config_home, const char* home);

inline constexpr int SETTING_COUNT = 6;

struct SettingsRead {
    Settings settings;
    std::string path;                 // the file looked for; empty when there is none to look for
    bool found = false;               // the file exists (and was read, or tried)
    int line_of[SETTING_COUNT] = {};  // the line each setting came from; 0: the default
    std::vector<std::string> faults;  // "PATH:LINE: what is wrong", in the file's order
};

// The settings a file's text gives, starting from the defaults; every line that cannot be
// understood is a fault, so all of them can be shown at once. The faults are said in the
// language `asked` for the run, else in the one the file itself sets.
SettingsRead parse_settings(std::string_view text, const std::string& path,
                            std::optional<Language> asked = std::nullopt);
// The same from the file at `path`: a missing one gives the defaults, one that cannot be
// read is a fault.
SettingsRead read_settings(const std::string& path, std::optional<Language> asked = std::nullopt);
// The run's settings file, as the environment names it.
SettingsRead read_user_settings(std::optional<Language> asked = std::nullopt);

// The settings in force as a settings file: each line led by a comment, in `language`,
// saying where it came from. A setting that came after the first version's (the language)
// is listed only when the file sets it, so a file of those five reads back as it always did.
std::string settings_file_text(const SettingsRead& read, Language language = Language::English);

using SettingsWriter = std::function<void(std::string_view)>;

// The run's settings, as `read`, into `settings`; false when the file holds a fault, each
// one then written with `write_err` (the run must not go on).
bool settings_for_run(const SettingsRead& read, const SettingsWriter& write_err,
                      Settings& settings);
// The ready settings file of a province or territory, by its two-letter postal code (in
// either case); empty for a code that names none.
std::string province_settings_text(std::string_view code);
// The codes, in the order the file's comment lines were written: "ON NS ... NU".
std::string province_codes();

// flowe --settings [--province CODE], `options` being what follows --settings: the
// settings in force as `read` gives them (or the faults, as at start) or the province's
// file with `write_out`, its words in `language`; gives the exit status.
int settings_command(std::span<const std::string> options, const SettingsWriter& write_out,
                     const SettingsWriter& write_err, const SettingsRead& read,
                     Language language);
