// The table of wordings: a row for every wording, none empty and none twice, and every
// format taking the values its callers give it, so a text can neither vanish nor read its
// values wrong; and the signal handler's way of putting values in saying what printf says.
#include "text/wording.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/wording_columns.h"
#include "text/bounded_text.h"

namespace {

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
    {Wording::WorkKeptIn, "%s"},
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

}  // namespace
