// The settings: the tax rules F1 works under, the rate its prompts start from, the claim
// form's layout, the province they are the rules of and the language, read from small files of
// KEY = VALUE lines: the user's own, then a folder's file for the sheets in that folder,
// key by key over it, then a province's ready settings given for one run over both. No
// file, every default: the program's first version. And a ready file for each province
// and territory.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/scripts/script_mode.h"
#include "calc/sales_tax.h"
#include "report/formats/claim_form.h"
#include "text/wording.h"

// Each command's settings in the value that command takes, so a setting added to one of
// them reaches its command with nothing more to bind.
struct Settings {
    SalesTaxSettings sales_tax;  // F1's
    ClaimFormLayout form;        // the claim form's, for F4 and --form
    char province[3] = {};       // the province the rules are of, for --totals; "" for none
    Language language = Language::English;  // of every screen, message and report
};

// The language words are said in under `settings`: the one `asked` for the run, else the
// settings' own, in the province they name (French in Quebec names the TVQ).
Language language_of(const Settings& settings, std::optional<Language> asked);

// The name of a settings file, in the user's settings folder and beside the sheets.
inline constexpr std::string_view SETTINGS_FILE_NAME = "flowe.conf";

// The user's settings folder: $XDG_CONFIG_HOME/flowe, or ~/.config/flowe when
// XDG_CONFIG_HOME is unset or not absolute (the home folder from HOME, else from the user
// database). Empty when no absolute folder is known.
std::string settings_folder(const char* xdg_config_home, const char* home);
// The user's settings file: flowe.conf in that folder; empty when there is none.
std::string settings_path(const char* xdg_config_home, const char* home);

inline constexpr int SETTING_COUNT = 7;

// One file of settings (or the ready settings a --province option gives) as read from the
// defaults: the values it gives, and which of them it set.
struct SettingsRead {
    Settings settings;
    std::string path;                 // the file looked for; empty when there is none to look for
    bool found = false;               // the file exists (and was read, or tried)
    int line_of[SETTING_COUNT] = {};  // the line each setting came from; 0: not set there
    std::vector<std::string> faults;  // "PATH:LINE: what is wrong", in the file's order
};

// The settings a file's text gives, starting from the defaults; every line that cannot be
// understood is a fault, so all of them can be shown at once. The faults are said in the
// language `asked` for the run, else in the one the file itself sets, else in `beneath`
// (the language of the file under it: the user's, under a folder's file).
SettingsRead parse_settings(std::string_view text, const std::string& path,
                            std::optional<Language> asked = std::nullopt,
                            Language beneath = Language::English);
// The same from the file at `path`: a missing one gives the defaults, one that cannot be
// read is a fault.
SettingsRead read_settings(const std::string& path, std::optional<Language> asked = std::nullopt,
                           Language beneath = Language::English);
// The run's own settings file, as the environment names it.
SettingsRead read_user_settings(std::optional<Language> asked = std::nullopt);
// The settings file of the folder `folder` (the folder of a sheet's name as given), held to
// the rule that no one else may write it or its folder: one that breaks it is a fault that
// names it and why. Its faults are said as parse_settings says them.
SettingsRead read_folder_settings(const std::string& folder,
                                  std::optional<Language> asked = std::nullopt,
                                  Language beneath = Language::English);

// Where a setting in force comes from: the last of these layers that sets it, else the
// default.
enum SettingsLayer { USER_FILE, FOLDER_FILE, PROVINCE_OPTION, LAYER_COUNT };

// The settings in force for the sheets of one folder, and what they were made of.
struct SettingsInForce {
    Settings settings;
    std::string folder;
    SettingsRead layers[LAYER_COUNT];
};

// The layers, bottom to top, each as read from the defaults, made one key by key: each
// setting is the one the last layer that sets it gives.
SettingsInForce settings_in_force(const std::string& folder, SettingsRead user,
                                  SettingsRead folder_file, SettingsRead option = {});
// The layer of a province's ready settings given for a run (--province CODE): its every
// tax setting, tax-rate 0 included where the GST is the only tax. A code that names none
// gives a layer that sets nothing.
SettingsRead province_option(std::string_view code);
// Every fault of every layer, in the order of the layers.
std::vector<std::string> settings_faults(const SettingsInForce& in_force);

// The settings in force as a settings file: each line led by a comment, in `language`,
// saying where it came from; when no file and no option set anything, led by a comment
// that these are the first version's rules and how to write today's. A setting that came
// after the first version's and the province (the language) is listed only when a layer
// sets it, so a file without it reads back as it did before it was known.
std::string settings_file_text(const SettingsInForce& in_force,
                               Language language = Language::English);

using SettingsWriter = std::function<void(std::string_view)>;

// The settings in force for each of `folders` (one for each, in order): the user's file as
// `user` holds it (read once, at the start), each folder's file read now and once, with
// `province`'s ready settings over them (none when empty). A folder's faults are said in
// the language `asked` for the run, else in its file's, else in the user's file's. False
// when a file holds a fault, every fault then written once with `write_err` (the run must
// not go on); no folders, and nothing is read and nothing stands in the way.
bool settings_for_folders(const SettingsRead& user, std::span<const std::string> folders,
                          std::string_view province, std::optional<Language> asked,
                          const SettingsWriter& write_err, std::vector<Settings>& settings);

// The ready settings file of a province or territory, by its two-letter postal code (in
// either case); empty for a code that names none.
std::string province_settings_text(std::string_view code);
// The codes, in the order the file's comment lines were written: "ON NS ... NU".
std::string province_codes();
// What a message says of a code that names no province or territory, with the codes, in
// `language`; empty for one that names one.
std::string province_code_fault(std::string_view code, Language language = Language::English);
// The names of a province's taxes as the TAX/GST and PST columns hold them ("HST", "GST
// and QST"), in `language` as code page 437 text, as a report holds its words; empty for a
// code that names none.
std::string province_taxes(std::string_view code, Language language = Language::English);

// flowe --settings [--province CODE] [NAME], and --settings --province CODE --write
// [FOLDER], `options` being what follows --settings: the settings in force for a sheet
// NAME (in this folder when none is named; with --province over its files), the faults as
// at start; the province's ready file (without a NAME); or that file written as flowe.conf
// in FOLDER (by default the user's settings folder, made if missing), never over one
// there. Written on `out` as the commands for scripts write, over the user's file as `user`
// holds it; the words in the language `asked` for the run, else the user's file's. Gives
// the exit status.
int settings_command(std::span<const std::string> options, ScriptOutput& out,
                     const SettingsWriter& write_err, const SettingsRead& user,
                     std::optional<Language> asked = std::nullopt);
