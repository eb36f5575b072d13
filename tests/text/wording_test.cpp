// The table of wordings: a row for every wording, none empty and none twice, and every
// format taking the values its callers give it, so a text can neither vanish nor read its
// values wrong; and the signal handler's way of putting values in saying what printf says.
#include "text/wording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/wording_columns.h"
#include "text/bounded_text.h"

namespace {

using test_support::TRANSLATIONS;
using test_support::WORDING_COLUMNS;

// The conversions a format asks for, in order ("%s%.1f"); "" for a plain text.
std::string conversions(std::string_view text) {
    std::string found;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
        const std::size_t end = text.find_first_of("sdfz", at + 1);
        if (end == std::string_view::npos) return found + std::string(text.substr(at));
        const std::size_t last = text[end] == 'z' ? end + 1 : end;  // %zu
        found += text.substr(at, last + 1 - at);
        at = last + 1;
    }
    return found;
}

// The rows the code hands values to, with the conversions it fills; every other row is
// written as it stands and holds no conversion.
const std::map<Wording, std::string> FORMATS = {
    {Wording::ReadingPrompt, "%s"},
    {Wording::ChangeReading, "%s%.1f"},
    {Wording::OpenElsewhereProcess, "%s"},
    {Wording::MileageMiles, "%.1f%.2f"},
    {Wording::MileageKilometres, "%.1f%.2f"},
    {Wording::UnableToWrite, "%s"},
    {Wording::UnableToOpen, "%s"},
    {Wording::NotASheetNamed, "%s"},
    {Wording::NamesAFolder, "%s"},
    {Wording::NotASheetLeft, "%s"},
    {Wording::WrittenDuringSave, "%s%s"},
    {Wording::WorkKeptIn, "%s"},
    {Wording::KeptOn, "%s"},
    {Wording::OtherCopies, "%zu"},
    {Wording::NeedsCursorTerminal, "%s"},
    {Wording::NeedsKeysTerminal, "%s"},
    {Wording::TooFewFiles, "%ld%ld"},
    {Wording::UnknownOption, "%s"},
    {Wording::NotANumber, "%s%s"},
    {Wording::CentsNotHeld, "%s%s"},
    {Wording::StandardOutputFailed, "%s"},
    {Wording::NamedMoreThanOnce, "%s"},
    {Wording::ListGrandTotal, "%d"},
    {Wording::FormName, "%s"},
    {Wording::FormClaimDate, "%s"},
    {Wording::FormTotalTaxGst, "%.2f"},
    {Wording::FormTotalPst, "%.2f"},
    {Wording::FormTotalExpenses, "%.2f"},
    {Wording::FormPersonal, "%.2f"},
    {Wording::FormTotalClaimed, "%.2f"},
    {Wording::SettingNoEquals, "%s"},
    {Wording::SettingUnknown, "%s"},
    {Wording::SettingAgain, "%s%d"},
    {Wording::SettingTakes, "%s%s%s"},
    {Wording::UnknownLanguage, "%s%s"},
    {Wording::SettingsCannotRead, "%s"},
    {Wording::SettingsTooLarge, "%zu"},
    {Wording::FirstVersionRules, "%s"},
    {Wording::SettingsForSheetIn, "%s"},
    {Wording::SettingsNoFile, "%s"},
    {Wording::SettingsReadFrom, "%s"},
    {Wording::SettingsOverThem, "%s"},
    {Wording::SettingFromLine, "%s%d"},
    {Wording::SettingFromOption, "%s"},
    {Wording::UnknownProvince, "%s%s"},
    {Wording::ReadyFileThere, "%s"},
    {Wording::CannotWrite, "%s%s"},
    {Wording::ChangesKept, "%s%s"},
    {Wording::ChangesKeptUnconfirmed, "%s%s"},
    {Wording::ChangesNotKept, "%s%s"},
    {Wording::NorIn, "%s%s"},
    {Wording::CopyTookTooLong, "%s"},
    {Wording::FolderOnTheWayOthers, "%s"},
    {Wording::OthersMayWriteIn, "%s"},
    {Wording::OthersLink, "%s"},
    {Wording::WindowTooSmall, "%d%d%d%d"},
};

Wording nth(std::size_t index) {
    return static_cast<Wording>(index);
}

TEST(Wording, EveryWordingHasItsOwnTextInEveryLanguage) {
    for (const auto& column : WORDING_COLUMNS) {
        SCOPED_TRACE(column.language);
        std::map<std::string_view, std::size_t> seen;
        for (std::size_t i = 0; i < WORDING_COUNT; ++i) {
            const std::string_view text = column.words(nth(i));
            EXPECT_FALSE(text.empty()) << "row " << i;
            // A row is a literal: it ends in a zero byte, so it can be a format.
            EXPECT_EQ(text.data()[text.size()], '\0') << "row " << i;
            const auto [where, fresh] = seen.emplace(text, i);
            EXPECT_TRUE(fresh) << "rows " << where->second << " and " << i << ": " << text;
        }
    }
    EXPECT_TRUE(words(Wording::Count).empty());
}

TEST(Wording, FormatsTakeTheValuesTheirCallersGive) {
    for (const auto& column : WORDING_COLUMNS) {
        SCOPED_TRACE(column.language);
        for (std::size_t i = 0; i < WORDING_COUNT; ++i) {
            const auto format = FORMATS.find(nth(i));
            EXPECT_EQ(conversions(column.words(nth(i))),
                      format == FORMATS.end() ? "" : format->second)
                << "row " << i << ": " << column.words(nth(i));
        }
    }
    EXPECT_EQ(words_with(Wording::ChangeReading, "Odometer end", 120.5),
              "Odometer end: 120.5 Change? (Y/N)");
}

// What a signal handler writes with BoundedText is what printf makes of the same row.
TEST(Wording, TheSignalSafeFillingSaysWhatPrintfSays) {
    for (Wording id : {Wording::ChangesKept, Wording::ChangesNotKept, Wording::NorIn}) {
        char out[256];
        BoundedText text(out, sizeof out);
        text.add_filled(words(id), {"TRIP.FLW", "a b%s"});
        EXPECT_EQ(std::string(out), words_with(id, "TRIP.FLW", "a b%s"));
    }
    char out[256];
    BoundedText named(out, sizeof out);
    // The name as printable_name shows it.
    named.add_with_name(words(Wording::CopyTookTooLong), "TRIP\x01.FLW.save", true);
    EXPECT_EQ(std::string(out),
              "writing TRIP?.FLW.save took longer than a quarter of a second");
    // Cut to its room like every other text, and ended there.
    char small[12];
    BoundedText cut(small, sizeof small);
    cut.add_filled(words(Wording::ChangesKept), {"TRIP.FLW", "TRIP.FLW.save"});
    EXPECT_EQ(std::string(small), "Unsaved cha");
}

// A translation is code page 437 text the screen shows as it is: no control byte but the
// line ends of a text of several lines, and Quebec's words are the French ones with the
// provincial tax named TVQ, but where a row names one province's own taxes.
TEST(Wording, TranslationsAreCodePageTextAndQuebecNamesItsTax) {
    for (const auto& column : TRANSLATIONS) {
        SCOPED_TRACE(column.language);
        for (std::size_t i = 0; i < WORDING_COUNT; ++i) {
            const std::string_view text = column.words(nth(i));
            const bool lines = words(nth(i)).find('\n') != std::string_view::npos;
            for (char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                EXPECT_TRUE(byte >= 0x20 || (lines && byte == '\n')) << "row " << i << ": " << text;
            }
        }
    }
    int named = 0;
    for (std::size_t i = 0; i < WORDING_COUNT; ++i) {
        std::string french(words(nth(i), Language::French));
        if (nth(i) >= Wording::TaxesHst && nth(i) <= Wording::TaxesGst) {
            EXPECT_EQ(words(nth(i), Language::FrenchQuebec), french) << "row " << i;
            continue;
        }
        for (std::size_t at = french.find("TVP"); at != std::string::npos;
             at = french.find("TVP", at)) {
            french[at + 2] = 'Q';
            ++named;
        }
        EXPECT_EQ(words(nth(i), Language::FrenchQuebec), french) << "row " << i;
    }
    EXPECT_GT(named, 0);
    EXPECT_EQ(words(Wording::ListPst, Language::FrenchQuebec), "TVQ");
    EXPECT_EQ(words(Wording::ListPst, language_in_province(Language::French, "qc")), "TVQ");
    EXPECT_EQ(words(Wording::ListPst, language_in_province(Language::French, "ON")), "TVP");
    // British Columbia's taxes are the TPS and the TVP in Quebec too.
    EXPECT_EQ(words(Wording::TaxesGstPst, Language::FrenchQuebec), "TPS et TVP");
    EXPECT_EQ(language_in_province(Language::English, "QC"), Language::English);
}

TEST(Wording, LanguagesByTheirCodes) {
    EXPECT_EQ(language_named("en"), Language::English);
    EXPECT_EQ(language_named("fr"), Language::French);
    for (const char* code : {"", "FR", "fr_CA", "de", "english"}) {
        EXPECT_EQ(language_named(code), std::nullopt) << code;
    }
    EXPECT_EQ(language_code(Language::FrenchQuebec), "fr");
    EXPECT_EQ(language_code(Language::English), "en");
}

// Where a row is shown, and so how wide a translation of it may be.
enum class Fit {
    Same,        // as wide as the English: it covers what stood there, or the cursor follows it
    Answer,      // as wide, its words ending where the English ones do: the answer's column
    Room,        // within `room` columns (or the English width, when that is wider)
    Lines,       // each line within the widest English line
    NoWidth,     // a message on standard output or error, wrapped by the terminal
};

struct Place {
    Wording id;
    Fit fit;
    int room = 0;
    // Values for a format's conversions, in order: what the place is measured with.
    std::vector<std::string> values = {};
};

// A 12-column name, as the screen's messages are measured with; a six-figure reading.
const std::string NAME = "TRIPTRIP.FLW";
const std::string READING = "123456.7";

const Place PLACES[] = {
    {Wording::StatusKeys, Fit::Same},
    {Wording::StatusBrowse, Fit::Same},
    {Wording::TaxMenu, Fit::Same},
    {Wording::SalesTaxRate, Fit::Answer},
    {Wording::PstRate, Fit::Answer},
    {Wording::MileageMenu, Fit::Same},
    {Wording::OdometerStart, Fit::Room, 14},
    {Wording::OdometerEnd, Fit::Room, 12},
    {Wording::ReadingPrompt, Fit::NoWidth},  // measured with the labels, below
    {Wording::ChangeReading, Fit::Room, 39},
    {Wording::CostPrompt, Fit::Same},
    {Wording::UnitMenu, Fit::Same},
    {Wording::SaveQuestion, Fit::Answer},
    {Wording::ExitQuestion, Fit::Answer},
    {Wording::Saving, Fit::Same},
    {Wording::SaveFailed, Fit::Same},
    // Alone on the lower row, the answer two columns behind it; one column behind it.
    {Wording::ChangedOnDisk, Fit::Room, 38},
    {Wording::KeptAside, Fit::Room, 39},
    // The tail leaves the name the room the English one does.
    {Wording::OpenElsewhere, Fit::Room, 28},
    {Wording::OpenElsewhereProcess, Fit::Room, 39, {"4194304"}},
    {Wording::PressAKey, Fit::Room, 39},
    {Wording::Title, Fit::Same},
    // The title and the word before the name leave the rule between them two columns at
    // least, so the name stands where it always did.
    {Wording::TitleFile, Fit::Room, 12},
    {Wording::RecordLabels, Fit::Same},
    {Wording::DescriptionLabel, Fit::Same},
    {Wording::AmountLabels, Fit::Same},
    // From column 12 of the lower border, before its corner.
    {Wording::QuitHint, Fit::Room, 28},
    {Wording::AboutTitle, Fit::Same},
    // From column 5 of the about box, a blank before its border.
    {Wording::AboutWhat, Fit::Room, 33},
    {Wording::AboutTaxes, Fit::Room, 33},
    {Wording::AboutReports, Fit::Room, 33},
    // The record's description: 25 characters, of a long trip at a dear rate.
    {Wording::MileageMiles, Fit::Room, 25, {"12345.6", "1.25"}},
    {Wording::MileageKilometres, Fit::Room, 25, {"12345.6", "1.25"}},
    // Lines at the cursor of a cleared screen of 40 columns, never wrapped.
    {Wording::OutputMenu, Fit::Room, 39},
    {Wording::OutputClaimForm, Fit::Room, 36},  // after "a) "
    {Wording::OutputCsv, Fit::Room, 36},
    {Wording::ClaimName, Fit::Room, 39},
    {Wording::ClaimCompany, Fit::Room, 39},
    {Wording::ClaimDate, Fit::Room, 39},
    {Wording::ClaimPurpose, Fit::Room, 39},
    {Wording::ClaimPersonal, Fit::Room, 39},
    {Wording::ClaimConfirm, Fit::Room, 39},
    {Wording::UnableToWrite, Fit::Room, 39, {NAME}},
    {Wording::UnableToOpen, Fit::Room, 39, {NAME}},
    {Wording::NotASheet, Fit::Room, 39},
    {Wording::NotASheetNamed, Fit::NoWidth},
    {Wording::NamesAFolder, Fit::NoWidth},
    {Wording::NewFileQuestion, Fit::Room, 39},
    {Wording::NotASheetLeft, Fit::Room, 39, {NAME + ".save"}},
    {Wording::WrittenDuringSave, Fit::NoWidth},
    {Wording::WorkKeptIn, Fit::Room, 39, {NAME + ".save"}},
    {Wording::KeptOn, Fit::Room, 39, {"2027-01-04 14:32"}},
    {Wording::OneOtherCopy, Fit::Room, 39},
    {Wording::OtherCopies, Fit::Room, 39, {"12"}},
    {Wording::OpenCopy, Fit::Room, 39},
    {Wording::Usage, Fit::NoWidth},
    {Wording::Help, Fit::Lines},
    {Wording::NeedsCursorTerminal, Fit::NoWidth},
    {Wording::NeedsKeysTerminal, Fit::NoWidth},
    {Wording::TooFewFiles, Fit::NoWidth},
    {Wording::StandardDescriptorUntaken, Fit::NoWidth},
    {Wording::ScriptUsage, Fit::Lines},
    {Wording::UnknownOption, Fit::NoWidth},
    {Wording::NotANumber, Fit::NoWidth},
    {Wording::CentsNotHeld, Fit::NoWidth},
    {Wording::NoTripForm, Fit::NoWidth},
    {Wording::StandardOutputFailed, Fit::NoWidth},
    {Wording::NoTotals, Fit::NoWidth},
    {Wording::NamedMoreThanOnce, Fit::NoWidth},
    // --list's columns: %3s, %-9s, %-25s and %11s; the totals' labels in the description's.
    {Wording::ListNumber, Fit::Room, 3},
    {Wording::ListDate, Fit::Room, 9},
    {Wording::ListDescription, Fit::Room, 25},
    {Wording::ListTotal, Fit::Room, 11},
    {Wording::ListOther, Fit::Room, 11},
    {Wording::ListTaxGst, Fit::Room, 11},
    {Wording::ListPst, Fit::Room, 11},
    {Wording::ListSheetTotal, Fit::Room, 25},
    {Wording::ListGrandTotal, Fit::Room, 25, {"12"}},
    // --totals' heads and a province's taxes: its columns are as wide as their widest.
    {Wording::TotalsKind, Fit::NoWidth},
    {Wording::TotalsFile, Fit::NoWidth},
    {Wording::TotalsProvince, Fit::NoWidth},
    {Wording::TotalsRecords, Fit::NoWidth},
    {Wording::TaxesHst, Fit::NoWidth},
    {Wording::TaxesGstPst, Fit::NoWidth},
    {Wording::TaxesGstRst, Fit::NoWidth},
    {Wording::TaxesGstQst, Fit::NoWidth},
    {Wording::TaxesGst, Fit::NoWidth},
    // The claim form's 78 columns; its heading is checked column by column below.
    {Wording::FormTitle, Fit::Room, 78},
    {Wording::FormName, Fit::Room, 78, {std::string(41, 'n')}},
    {Wording::FormClaimDate, Fit::Room, 78, {std::string(41, 'd')}},
    {Wording::FormPurpose, Fit::Room, 78},
    {Wording::FormHeading, Fit::Same},
    {Wording::FormTotalTaxGst, Fit::Room, 78, {"-1234567.89"}},
    {Wording::FormTotalPst, Fit::Room, 78, {"-1234567.89"}},
    {Wording::FormTotalExpenses, Fit::Room, 78, {"-1234567.89"}},
    {Wording::FormPersonal, Fit::Room, 78, {"-1234567.89"}},
    {Wording::FormTotalClaimed, Fit::Room, 78, {"-1234567.89"}},
    {Wording::FormSignature, Fit::Same},
    // Messages on standard error: the settings' faults and comments (the first version's
    // note as wide as the English), the kept copies'.
    {Wording::SettingNoEquals, Fit::NoWidth},
    {Wording::SettingNoKey, Fit::NoWidth},
    {Wording::SettingUnknown, Fit::NoWidth},
    {Wording::SettingAgain, Fit::NoWidth},
    {Wording::SettingTakes, Fit::NoWidth},
    {Wording::TakesPercentage, Fit::NoWidth},
    {Wording::TakesPstBase, Fit::NoWidth},
    {Wording::TakesYesNo, Fit::NoWidth},
    {Wording::TakesProvince, Fit::NoWidth},
    {Wording::TakesLanguage, Fit::NoWidth},
    {Wording::SettingsCannotRead, Fit::NoWidth},
    {Wording::SettingsNotRegular, Fit::NoWidth},
    {Wording::SettingsTooLarge, Fit::NoWidth},
    {Wording::SettingsNotRead, Fit::NoWidth},
    {Wording::FirstVersionRules, Fit::Lines},
    {Wording::SettingsForSheetIn, Fit::NoWidth},
    {Wording::SettingsThisFolder, Fit::NoWidth},
    {Wording::SettingsNoHome, Fit::NoWidth},
    {Wording::SettingsNoFile, Fit::NoWidth},
    {Wording::SettingsReadFrom, Fit::NoWidth},
    {Wording::SettingsOverThem, Fit::NoWidth},
    {Wording::SettingFromLine, Fit::NoWidth},
    {Wording::SettingFromOption, Fit::NoWidth},
    {Wording::SettingDefault, Fit::NoWidth},
    {Wording::UnknownProvince, Fit::NoWidth},
    {Wording::UnknownLanguage, Fit::NoWidth},
    {Wording::ReadyFileThere, Fit::NoWidth},
    {Wording::CannotWrite, Fit::NoWidth},
    {Wording::NoSettingsFolder, Fit::NoWidth},
    {Wording::ChangesKept, Fit::NoWidth},
    {Wording::ChangesKeptUnconfirmed, Fit::NoWidth},
    {Wording::ChangesNotKept, Fit::NoWidth},
    {Wording::NorIn, Fit::NoWidth},
    {Wording::CopyTookTooLong, Fit::NoWidth},
    {Wording::NoStateFolder, Fit::NoWidth},
    {Wording::NoStateFolderWhy, Fit::NoWidth},
    {Wording::FolderOthers, Fit::NoWidth},
    {Wording::FolderOnTheWayOthers, Fit::NoWidth},
    {Wording::OthersMayWriteInIt, Fit::NoWidth},
    {Wording::OthersMayWriteIn, Fit::NoWidth},
    {Wording::OthersMayWriteItsFolder, Fit::NoWidth},
    {Wording::OthersLink, Fit::NoWidth},
    {Wording::TheFileItself, Fit::NoWidth},
    {Wording::UnknownError, Fit::NoWidth},
    // From the top left of a window as narrow as the English notice: cut no sooner.
    {Wording::WindowTooSmall, Fit::Room, 30, {"40", "8", "30", "6"}},
};

// `format` with each conversion given the next of `values`.
std::string filled(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%' || next == values.size()) {
            out += format[at];
            continue;
        }
        at = format.find_first_of("sdf", at);
        out += values[next++];
    }
    return out;
}

std::size_t widest_line(std::string_view text) {
    std::size_t widest = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, end - start);
        start = end + 1;
    }
    return widest;
}

// The columns where the words of a line start and end, from 1.
std::vector<std::pair<std::size_t, std::size_t>> word_runs(std::string_view line) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        runs.push_back({at + 1, end});
        at = line.find_first_not_of(' ', end);
    }
    return runs;
}

TEST(Wording, EveryTranslationFitsWhereTheEnglishStands) {
    ASSERT_EQ(std::size(PLACES), WORDING_COUNT);
    for (const auto& column : TRANSLATIONS) {
        SCOPED_TRACE(column.language);
        for (std::size_t i = 0; i < WORDING_COUNT; ++i) {
            const Place& place = PLACES[i];
            ASSERT_EQ(place.id, nth(i)) << "the places follow the table's order";
            const std::string english = filled(words(place.id), place.values);
            const std::string translated = filled(column.words(place.id), place.values);
            SCOPED_TRACE(translated);
            switch (place.fit) {
                case Fit::Answer:
                    EXPECT_EQ(translated.find_last_not_of(' '), english.find_last_not_of(' '));
                    [[fallthrough]];
                case Fit::Same:
                    EXPECT_EQ(translated.size(), english.size());
                    break;
                case Fit::Room:
                    EXPECT_LE(translated.size(),
                              std::max(english.size(), static_cast<std::size_t>(place.room)));
                    break;
                case Fit::Lines:
                    EXPECT_LE(widest_line(translated), widest_line(english));
                    break;
                case Fit::NoWidth:
                    break;
            }
        }
        // The readings' prompts await the reading where the English ones do, and their
        // questions fit the row with the widest reading.
        for (Wording label : {Wording::OdometerStart, Wording::OdometerEnd}) {
            const std::string english(words(label));
            const std::string translated(column.words(label));
            EXPECT_EQ(filled(column.words(Wording::ReadingPrompt), {translated}).size(),
                      filled(words(Wording::ReadingPrompt), {english}).size());
            EXPECT_LE(filled(column.words(Wording::ChangeReading), {translated, READING}).size(),
                      filled(words(Wording::ChangeReading), {english, READING}).size());
        }
        EXPECT_LE(column.words(Wording::Title).size() + column.words(Wording::TitleFile).size(),
                  24u);
        // The box's labels leave blank the cells the record's values are written in: the
        // number at columns 10-11 and the date at 31-39 of row 2, the description at 15-39
        // of row 3 (each row written from column 2), and a blank before each value.
        auto blank = [](std::string_view row, int first, int last) {
            return row.substr(static_cast<std::size_t>(first - 3),
                              static_cast<std::size_t>(last - first + 2)) ==
                   std::string(static_cast<std::size_t>(last - first + 2), ' ');
        };
        EXPECT_TRUE(blank(column.words(Wording::RecordLabels), 10, 11));
        EXPECT_TRUE(blank(column.words(Wording::RecordLabels), 31, 39));
        EXPECT_TRUE(blank(column.words(Wording::DescriptionLabel), 15, 39));
        // The amounts' labels stand above their amounts, ending in the same columns; the
        // form's heading over its columns: DATE and DESCRIPTION where they start, the
        // others where they end.
        const auto amounts = word_runs(words(Wording::AmountLabels));
        const auto labels = word_runs(column.words(Wording::AmountLabels));
        ASSERT_EQ(labels.size(), amounts.size());
        for (std::size_t k = 0; k < labels.size(); ++k) {
            EXPECT_EQ(labels[k].second, amounts[k].second) << "label " << k;
        }
        const auto heads = word_runs(words(Wording::FormHeading));
        const auto translated_heads = word_runs(column.words(Wording::FormHeading));
        ASSERT_EQ(translated_heads.size(), heads.size());
        for (std::size_t k = 0; k < heads.size(); ++k) {
            if (k == 0 || k == 2) {
                EXPECT_EQ(translated_heads[k].first, heads[k].first) << "head " << k;
            } else {
                EXPECT_EQ(translated_heads[k].second, heads[k].second) << "head " << k;
            }
        }
    }
}

}  // namespace
