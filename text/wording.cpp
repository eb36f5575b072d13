// The table of wordings: every text the program writes for a person, one row each, grouped
// by where it is shown. The rows follow the enum's order (checked below), so a text is
// found by its index alone.
#include "text/wording.h"

#include <cstdio>
#include <iterator>

namespace {

struct WordingRow {
    Wording id;
    std::string_view english;
};

constexpr WordingRow ROWS[] = {
    // The status rows 7 and 8 under the main box, placed by the dialogue's table
    // (editor/dialogue.h). A row's blanks cover what stood there; none is wider than the
    // 39 columns a status line takes, or the 40 of a message naming a file.
    {Wording::StatusKeys, "F1=TAX F2=SAVE F3=MILES F4=OUT F5=ABOUT"},
    {Wording::StatusBrowse, "  PgUp,PgDn,Home,End to browse records "},
    {Wording::TaxMenu, "    A=One tax  B=GST+PST  C=GST only   "},
    {Wording::SalesTaxRate, "Enter sales tax rate:                 "},
    {Wording::PstRate, "Enter PST rate:                       "},
    {Wording::MileageMenu, "    a) Odometer start | b) Calculate"},
    // The readings' labels, put into the two formats after them.
    {Wording::OdometerStart, "Odometer start"},
    {Wording::OdometerEnd, "Odometer end"},
    {Wording::ReadingPrompt, "%s: "},                   // the label
    {Wording::ChangeReading, "%s: %.1f Change? (Y/N)"},  // the label, the reading
    {Wording::CostPrompt, "Cost per m/km?: $"},
    {Wording::UnitMenu, "Odometer unit?  a)miles  b)kilometers"},
    {Wording::SaveQuestion, "            Save file? (Y/N)          "},
    {Wording::ExitQuestion, "        Exit Fernlowe? (Y/N)          "},
    {Wording::Saving, "          Saving "},  // a piece: the sheet's name follows, cut to the row
    {Wording::SaveFailed, "Cannot save file: write error          "},
    // The messages naming a file, in pieces the dialogue lays out on one row or two: the
    // name, its tail when there is one, then the lower text (with the call's detail).
    {Wording::ChangedOnDisk, "changed on disk. Replace it? (Y/N)"},
    {Wording::KeptAside, "holds another program's file"},
    {Wording::OpenElsewhere, " is open in another Fernlowe"},  // the tail
    {Wording::OpenElsewhereProcess, "(process %s)"},         // the process id, or ?
    {Wording::PressAKey, "Press a key..."},

    // The main screen's frame and labels, each row a whole line of the box (its blanks are
    // where the fields stand), and the about box.
    {Wording::Title, "Fernlowe 1.2"},
    {Wording::TitleFile, "File: "},  // a piece: the name follows, cut to the box
    {Wording::RecordLabels, "RECORD:                DATE:          "},
    {Wording::DescriptionLabel, "DESCRIPTION:                          "},
    {Wording::AmountLabels, "   TOTAL    OTHER   TAX/GST    PST    "},
    {Wording::QuitHint, "< Esc to quit >"},
    // The about box has always said 1.1 while the title says 1.2: kept on purpose.
    {Wording::AboutTitle, "Fernlowe 1.1"},
    {Wording::AboutWhat, "Travel expenses, one trip a sheet"},
    {Wording::AboutTaxes, "sales tax, GST, PST and mileage,"},
    {Wording::AboutReports, "a claim form and a CSV file."},

    // F3's mileage line, stored in the record as its description: the distance, the cost.
    {Wording::MileageMiles, "%.1f m @ $%.2f/m"},
    {Wording::MileageKilometres, "%.1f km @ $%.2f/km"},

    // At the cursor of a cleared screen: F4's menu, its questionnaire (each answer typed on
    // the line below its question), the answers read back and the report's failure.
    {Wording::OutputMenu, "Type of output desired:"},
    {Wording::OutputClaimForm, "Expense claim form"},
    {Wording::OutputCsv, "Comma delimited (separated) format"},
    {Wording::ClaimName, "Enter your name:"},
    {Wording::ClaimCompany, "The company name:"},
    {Wording::ClaimDate, "The claim date:"},
    {Wording::ClaimPurpose, "The purpose of travel:"},
    // "personnal" is the questionnaire's own spelling, kept on purpose.
    {Wording::ClaimPersonal, "Enter personnal expenses (0.0 if none):"},
    {Wording::ClaimConfirm, "Is this information OK? (Y/N)"},
    {Wording::UnableToWrite, "Unable to write %s"},  // the report's name

    // A file that cannot be used: at the cursor (start-up, F4) and on standard output or
    // error (start-up, the commands for scripts). Each format takes the file's name.
    {Wording::UnableToOpen, "Unable to open %s"},
    {Wording::NotASheet, "This is not a Fernlowe file"},
    {Wording::NotASheetNamed, "This is not a Fernlowe file: %s"},
    {Wording::NamesAFolder, "This is not a Fernlowe file: %s names a folder"},

    // At the cursor of the plain screen before the editor starts: the new-file question
    // and recovery's, each on a line of its own.
    {Wording::NewFileQuestion, "Is it a new file? (Y/N)"},
    {Wording::NotASheetLeft, "Not a Fernlowe file, left as it is: %s"},  // the file's name
    {Wording::WorkKeptIn, "Unsaved work was kept in %s"},                 // the copy's name
    {Wording::OneOtherCopy, "1 other copy is kept too"},
    {Wording::OtherCopies, "%zu other copies are kept too"},  // how many, two or more
    {Wording::OpenCopy, "Open it? (Y/N)"},

    // On standard output or error before a terminal is open: the usage's first line (the
    // usage, --help and the scripts' usage start with it), --help after it and a blank
    // line, and why a run cannot edit (each with the sheet's name).
    {Wording::Usage, "Usage: FLOWE <filename>"},
    {Wording::Help,
     "Fernlowe keeps the travel expenses of one trip: twenty expense records and the\n"
     "odometer reading at the start, in one data file (FILENAME.FLW when the name has no\n"
     "extension). It shows one record at a time; the keys are listed on its screen:\n"
     "  PgUp PgDn Up Down Home End   browse the records\n"
     "  Tab Shift+Tab Enter          move between the fields; type to fill them\n"
     "  Alt+Backspace F6             undo the last change, redo it\n"
     "  F1 sales tax   F2 save   F3 mileage   F4 claim form or CSV file   F5 about\n"
     "  Esc                          save and quit\n"
     "Where the locale writes 12,50 (fr_CA), a comma typed in a number is its decimal\n"
     "point: in an amount, at a prompt and in --personal.\n"
     "A hard limit on open files (ulimit -Hn) below 12 stops the start with status 8.\n"
     "\n"
     "For scripts, when the first argument begins with -- (a sheet so named is opened as\n"
     "./--NAME); each writes to standard output only:\n"
     "  --csv NAME... [--header] [--filled] [--names]\n"
     "                       the comma-delimited file, as F4 B writes it; of several sheets,\n"
     "                       each line led by its sheet's name (--names: of one too);\n"
     "                       --header: the columns' names first; --filled: records that hold\n"
     "                       nothing left out\n"
     "  --form [--province CODE] NAME... [--filled] [--name TEXT] [--company TEXT]\n"
     "       [--date TEXT] [--purpose TEXT] [--personal AMOUNT]\n"
     "                       the claim form with those answers, as F4 A writes it; of\n"
     "                       several sheets, one form of all their records; the AMOUNT\n"
     "                       to the cent, as single precision holds it (any to 131071.99)\n"
     "  --list NAME...       each sheet's records and totals as a table, then a grand total\n"
     "  --json NAME...       every sheet and its twenty records as one JSON array\n"
     "  --totals [--province CODE] NAME... [--csv]\n"
     "                       the year's totals for an input-tax claim: per sheet, per\n"
     "                       province (its taxes named) and for all, each sum the claim\n"
     "                       form's; --csv: as comma-delimited lines under a header\n"
     "Exit status 2: a sheet cannot be opened, 3: a file is not a sheet, 6: standard output\n"
     "could not be written (or was closed), 7: --form or --totals found a fault in a\n"
     "settings file.\n"
     "\n"
     "F1's tax rules (the GST rate, what the PST is charged on, cents rounded or not), its\n"
     "starting rate and the claim form's PST total come from\n"
     "$XDG_CONFIG_HOME/flowe/flowe.conf (~/.config/flowe/flowe.conf), then, key by key over\n"
     "it, from flowe.conf in the sheet's folder; with no such file they are the first\n"
     "version's: GST 7 percent, the PST on the price with GST, no PST total. A file that holds\n"
     "a fault, or a folder's that others may write, stops the start with status 7.\n"
     "  --province CODE NAME\n"
     "                       edit NAME with the ready settings of a province or territory\n"
     "                       in force, over the files\n"
     "                       CODE is one of ON NS NB NL PE BC SK MB QC AB YT NT NU\n"
     "  --settings [--province CODE] [NAME]\n"
     "                       the settings in force for the sheet NAME (for one in this\n"
     "                       folder without it), each led by where it came from; with\n"
     "                       --province and no NAME, the province's ready file\n"
     "  --settings --province CODE [--write [FOLDER]]\n"
     "                       that file written as flowe.conf in FOLDER (by default the\n"
     "                       settings folder above, made if missing), never over one there\n"
     "\n"
     "Options: -h or --help (this text), --version. A sheet named -h is opened as ./-h."},
    {Wording::NeedsCursorTerminal,
     "FLOWE: %s needs a terminal that can move the cursor, and TERM is dumb"},
    {Wording::NeedsKeysTerminal, "FLOWE: %s needs a terminal to read keys from, and there is none"},
    {Wording::TooFewFiles,
     "Fernlowe needs %ld open files to save the sheet and keep unsaved work, and the limit is "
     "%ld (ulimit -Hn)"},  // the files needed, the hard limit

    // The commands for scripts, on standard error: the usage after its first line, and the
    // faults of a command line and of its output.
    {Wording::ScriptUsage,
     "       FLOWE --csv NAME... [--header] [--filled] [--names]\n"
     "       FLOWE --form [--province CODE] NAME... [--filled] [--name TEXT] [--company TEXT]\n"
     "                            [--date TEXT] [--purpose TEXT] [--personal AMOUNT]\n"
     "       FLOWE --list NAME...\n"
     "       FLOWE --json NAME...\n"
     "       FLOWE --totals [--province CODE] NAME... [--csv]\n"
     "       FLOWE --province CODE <filename>\n"
     "       FLOWE --settings [--province CODE] [NAME]\n"
     "       FLOWE --settings --province CODE --write [FOLDER]\n"
     "A sheet whose name begins with -- is opened as ./--NAME."},
    {Wording::UnknownOption, "unknown option %s"},       // the option
    {Wording::NotANumber, "%s: not a number: %s"},       // the option, its value
    {Wording::CentsNotHeld, "%s: too large to keep to the cent: %s"},  // the option, its value
    {Wording::NoTripForm, "No claim form: every sheet of the trip must be read."},
    {Wording::StandardOutputFailed, "Unable to write to standard output: %s"},  // why
    {Wording::NoTotals, "No totals: every sheet named must be read."},
    {Wording::NamedMoreThanOnce, "One sheet named more than once: %s"},  // its names

    // --list's tables: the columns' heads (the table's widths place them), a sheet's totals
    // line and the grand total's.
    {Wording::ListNumber, "R#"},
    {Wording::ListDate, "DATE"},
    {Wording::ListDescription, "DESCRIPTION"},
    {Wording::ListTotal, "TOTAL"},
    {Wording::ListOther, "OTHER"},
    {Wording::ListTaxGst, "TAX/GST"},
    {Wording::ListPst, "PST"},
    {Wording::ListSheetTotal, "Total"},
    {Wording::ListGrandTotal, "Grand total, %d sheets"},  // how many sheets
    // --totals' columns, after its lines' kind, file and province, and the records that
    // count; its amounts are headed as --list's.
    {Wording::TotalsKind, "KIND"},
    {Wording::TotalsFile, "FILE"},
    {Wording::TotalsProvince, "PROVINCE"},
    {Wording::TotalsRecords, "RECORDS"},
    // A province's taxes, as its TAX/GST and PST columns hold them.
    {Wording::TaxesHst, "HST"},
    {Wording::TaxesGstPst, "GST and PST"},
    {Wording::TaxesGstRst, "GST and RST"},
    {Wording::TaxesGstQst, "GST and QST"},
    {Wording::TaxesGst, "GST"},

    // The claim form, each row a whole line with its margin; the formats take the answer
    // or the amount.
    {Wording::FormTitle, "  Travel expense claim form"},
    {Wording::FormName, "  Name: %s"},
    {Wording::FormClaimDate, "  Claim date: %s"},
    {Wording::FormPurpose, "  Purpose of travel:"},
    {Wording::FormHeading,
     "  DATE       R#  DESCRIPTION                TAX/GST      PST    OTHER    TOTAL"},
    {Wording::FormTotalTaxGst, "  Total TAX/GST: %.2f"},
    {Wording::FormTotalPst, "  Total PST: %.2f"},
    {Wording::FormTotalExpenses, "  Total expenses: %.2f"},
    // "Personnal" is the form's own spelling, kept on purpose.
    {Wording::FormPersonal, "  Personnal expenses: %.2f"},
    {Wording::FormTotalClaimed, "  Total claimed: %.2f"},
    {Wording::FormSignature, "                                            Signature"},

    // The settings file, on standard error: a fault, after the file's name and line (the
    // settings' keys and values stand in it as the file spells them), and why a file could
    // not be read; then --settings' comments (after "# ") on where each setting came from.
    {Wording::SettingNoEquals, "no '=' in \"%s\""},         // the line
    {Wording::SettingNoKey, "no setting before '='"},
    {Wording::SettingUnknown, "unknown setting %s"},         // the key
    {Wording::SettingAgain, "%s is set again (first on line %d)"},  // the key, the line
    {Wording::SettingTakes, "%s takes %s, not \"%s\""},  // the key, what it takes, the value
    {Wording::TakesPercentage, "a percentage from 0 to 100"},
    {Wording::TakesPstBase, "price or price-and-gst"},
    {Wording::TakesYesNo, "yes or no"},
    {Wording::TakesProvince, "a province's or territory's code or none"},
    {Wording::SettingsCannotRead, "cannot be read: %s"},  // why
    {Wording::SettingsNotRegular, "not a regular file"},
    {Wording::SettingsTooLarge, "larger than %zu bytes, so no settings file"},  // the limit
    // A folder's file that someone else could have written: after why (its owner, who may
    // write in it or its folder).
    {Wording::SettingsNotRead, ", so it is not read"},
    // --settings' first comment when no file and no option sets anything, the codes put in.
    {Wording::FirstVersionRules,
     "No settings file: these are the rules of Fernlowe's first version, GST at 7 percent\n"
     "# and the PST charged on the price with its GST. Today's taxes of a province or\n"
     "# territory, in a file of your own:\n"
     "#     flowe --settings --province CODE --write\n"
     "# (CODE: %s)"},
    {Wording::SettingsForSheetIn, "Fernlowe's settings in force for a sheet in %s"},  // a folder
    {Wording::SettingsThisFolder, "this folder"},
    {Wording::SettingsNoHome, "no settings file of your own: no home folder is known"},
    {Wording::SettingsNoFile, "no file %s"},                 // the file looked for
    {Wording::SettingsReadFrom, "read from %s"},             // the file
    {Wording::SettingsOverThem, "over them the option %s"},  // --province CODE
    {Wording::SettingFromLine, "from %s, line %d"},          // the file, the line
    {Wording::SettingFromOption, "from the option %s"},      // --province CODE
    {Wording::SettingDefault, "the default"},
    {Wording::UnknownProvince, "unknown province or territory %s; the codes are %s"},
    // --settings --write: the file there already, one that could not be written (and why),
    // and no folder to write in.
    {Wording::ReadyFileThere, "%s is there already, and is left as it is"},
    {Wording::CannotWrite, "Cannot write %s: %s"},
    {Wording::NoSettingsFolder, "No settings folder to write in: no home folder is known"},

    // The kept copy, said on standard error once the terminal is restored, by a signal
    // handler too: its formats take only %s, which BoundedText::add_filled puts in.
    {Wording::ChangesKept, "Unsaved changes to %s were kept in %s"},  // the sheet, the copy
    {Wording::ChangesNotKept, "Could not keep the unsaved changes to %s: %s"},  // the sheet, why
    {Wording::NorIn, "; nor in %s: %s"},  // a further folder, why
    {Wording::CopyTookTooLong, "writing %s took longer than a quarter of a second"},  // the copy
    {Wording::NoStateFolder, "a state folder"},
    {Wording::NoStateFolderWhy, "none is known"},

    // Why the folder rule refused a folder for the kept copies, said as the reason of the
    // message above (the formats take the folder on the way, as %s); and the words for a
    // system error the C library has none for.
    {Wording::FolderOthers, "it belongs to another user"},
    {Wording::FolderOnTheWayOthers, "%s belongs to another user"},
    {Wording::OthersMayWriteInIt, "others may write in it"},
    {Wording::OthersMayWriteIn, "others may write in %s"},
    {Wording::OthersMayWriteItsFolder, "others may write in its folder"},
    {Wording::OthersLink, "%s is another user's link in a folder others may write in"},
    {Wording::UnknownError, "Unknown error"},

    // At the top left of a window too small for the screen: the least size, the window's.
    {Wording::WindowTooSmall, "Fernlowe needs %dx%d (now %dx%d)"},
};

constexpr bool one_row_each_in_order() {
    if (std::size(ROWS) != WORDING_COUNT) return false;
    for (std::size_t i = 0; i < std::size(ROWS); ++i) {
        if (static_cast<std::size_t>(ROWS[i].id) != i) return false;
    }
    return true;
}
static_assert(one_row_each_in_order(), "one row for each Wording, in the enum's order");

}  // namespace

std::string_view words(Wording id) {
    const auto index = static_cast<std::size_t>(id);
    return index < std::size(ROWS) ? ROWS[index].english : std::string_view();
}

std::string vformatted(const char* format, va_list args) {
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatted(format, args);
    va_end(args);
    return text;
}
