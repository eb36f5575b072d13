// The settings: the tax rules F1 works under, the rate its prompts start from, the claim
// form's layout and the province they are the rules of, read from small files of
// KEY = VALUE lines: the user's own, then a folder's file for the sheets in that folder,
// key by key over it, then a province's ready settings given for one run over both. No
// file, every default: the program's first version. And a ready file for each province
// and territory.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/scripts/script_mode.h"
#include "calc/sales_tax.h"
#include "report/formats/claim_form.h"

// Each command's settings in the value that command takes, so a setting added to one of
// them reaches its command with nothing more to bind.
struct Settings {
    SalesTaxSettings sales_tax;  // F1's
    ClaimFormLayout form;        // the claim form's, for F4 and --form
    char province[3] = {};       // the province the rules are of, for --totals; "" for none
};

// The name of a settings file, in the user's settings folder and beside the sheets.
inline constexpr std::string_view SETTINGS_FILE_NAME = "flowe.conf";

// The user's settings folder: $XDG_CONFIG_HOME/flowe, or ~/.config/flowe when
// XDG_CONFIG_HOME is unset or not absolute (the home folder from HOME, else from the user
// database). Empty when no absolute folder is known.
std::string settings_folder(const char* xdg_config_home, const char* home);
// The user's settings file: flowe.conf in that folder; empty when there is none.
std::string settings_path(const char* xdg_config_home, const char* home);

inline constexpr int SETTING_COUNT = 6;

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
// understood is a fault, so all of them can be shown at once.
SettingsRead parse_settings(std::string_view text, const std::string& path);
// The same from the file at `path`: a missing one gives the defaults, one that cannot be
// read is a fault.
SettingsRead read_settings(const std::string& path);
// The run's own settings file, as the environment names it.
SettingsRead read_user_settings();
// The settings file of the folder `folder` (the folder of a sheet's name as given), held to
// the rule that no one else may write it or its folder: one that breaks it is a fault that
// names it and why.
SettingsRead read_folder_settings(const std::string& folder);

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

// The settings in force as a settings file: each line led by a comment saying where it
// came from; when no file and no option set anything, led by a comment that these are the
// first version's rules and how to write today's.
std::string settings_file_text(const SettingsInForce& in_force);

using SettingsWriter = std::function<void(std::string_view)>;

// The settings in force for each of `folders` (one for each, in order), read now: the
// user's file once and each folder's once, with `province`'s ready settings over them
// (none when empty). False when a file holds a fault, every fault then written once with
// `write_err` (the run must not go on).
bool settings_for_folders(std::span<const std::string> folders, std::string_view province,
                          const SettingsWriter& write_err, std::vector<Settings>& settings);

// The ready settings file of a province or territory, by its two-letter postal code (in
// either case); empty for a code that names none.
std::string province_settings_text(std::string_view code);
// The codes, in the order the file's comment lines were written: "ON NS ... NU".
std::string province_codes();
// What a message says of a code that names no province or territory, with the codes; empty
// for one that names one.
std::string province_code_fault(std::string_view code);
// The names of a province's taxes as the TAX/GST and PST columns hold them ("HST", "GST
// and QST"); empty for a code that names none.
std::string province_taxes(std::string_view code);

// flowe --settings [--province CODE] [NAME], and --settings --province CODE --write
// [FOLDER], `options` being what follows --settings: the settings in force for a sheet
// NAME (in this folder when none is named; with --province over its files), the faults as
// at start; the province's ready file (without a NAME); or that file written as flowe.conf
// in FOLDER (by default the user's settings folder, made if missing), never over one
// there. Written on `out` as the commands for scripts write; gives the exit status.
int settings_command(std::span<const std::string> options, ScriptOutput& out,
                     const SettingsWriter& write_err);
