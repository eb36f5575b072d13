// The rules for a sheet's name: what an argument resolves to, which names are kept
// copies and of which sheet, and a name given another extension.
#include "sheet/sheet_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

// Pins down three rules as tables of plain strings: how an argument becomes a sheet name, which
// names count as kept copies, and how a name takes another extension. The first two tests loop
// over a local table and stream the failing input, so one bad row neither hides the rest nor goes
// unnamed. The extension cases run as separate parameterised tests. No state passes between tests.
TEST(ResolveFileName, FinalComponentOnly) {
    struct Case {
        const char* argument;
        const char* name;
    };
    // A folder part keeps its case and its points; .FLW is added when the final component has no
    // point, so "trips.d/berlin" gains it and "trip." does not. A backslash does not separate
    // folders, so the points in "..\\trip" belong to the component and nothing is added. Bytes
    // outside ASCII keep their value.
    const Case cases[] = {
        {"trip", "TRIP.FLW"},
        {"Trip.Dat", "TRIP.DAT"},
        {"trip.", "TRIP."},
        {"..\\trip", "..\\TRIP"},
        {"./trip", "./TRIP.FLW"},
        {"trips/berlin", "trips/BERLIN.FLW"},
        {"trips.d/berlin", "trips.d/BERLIN.FLW"},
        {"a.b/c.d/x", "a.b/c.d/X.FLW"},
        {"r\xc3\xa9sum\xc3\xa9", "R\xc3\xa9SUM\xc3\xa9.FLW"},
        {"12-3_x", "12-3_X.FLW"},
        // a kept copy's name as it was written; anything else after .save is a plain name
        {"TRIP.FLW.save", "TRIP.FLW.save"},
        {"trips/trip.flw.save.12", "trips/trip.flw.save.12"},
        {"home%2Fann%2FTRIP.FLW.save", "home%2Fann%2FTRIP.FLW.save"},
        {"save/trip", "save/TRIP.FLW"},
        {"trip.save.x", "TRIP.SAVE.X"},
        {"trip.save.", "TRIP.SAVE."},
        {"trip.saved", "TRIP.SAVED"},
        {"trip.save.1/x", "trip.save.1/X.FLW"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_file_name(c.argument), c.name) << c.argument;
}

TEST(KeptCopyBase, SaveAndANumberedSaveOnly) {
    struct Case {
        const char* name;
        // nullopt means the name is no kept copy, which differs from an empty base: ".save" gives
        // "".
        std::optional<std::string_view> base;
    };
    // One suffix comes off at most: "trip.save.save.2" loses ".save.2" and stops at "trip.save".
    // Case matters, and after ".save." digits must run to the end.
    const Case cases[] = {
        {"TRIP.FLW.save", "TRIP.FLW"},
        {"TRIP.FLW.save.1", "TRIP.FLW"},
        {"TRIP.FLW.save.120", "TRIP.FLW"},
        {"trip.save.save", "trip.save"},
        {"trip.save.save.2", "trip.save"},
        {".save", ""},
        {"TRIP.FLW", std::nullopt},
        {"TRIP.FLW.SAVE", std::nullopt},
        {"TRIP.FLW.save.", std::nullopt},
        {"TRIP.FLW.save.x", std::nullopt},
        {"TRIP.FLW.save.1x", std::nullopt},
        {"TRIP.FLW.save.1.2", std::nullopt},
        {"TRIP.FLW.saved", std::nullopt},
        {"TRIP.FLW.1", std::nullopt},
        {"save", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kept_copy_base(c.name), c.base) << c.name;
}

TEST(NamesAFolder, OnlyATrailingSlash) {
    EXPECT_TRUE(names_a_folder("trips/"));
    EXPECT_TRUE(names_a_folder("/"));
    EXPECT_FALSE(names_a_folder("trips/x"));
    // An empty name has no last character to test.
    EXPECT_FALSE(names_a_folder(""));
}

struct NameCase {
    const char* before;
    // The extension carries its own point.
    const char* extension;
    const char* after;
};

class ReplaceExtension : public testing::TestWithParam<NameCase> {};

TEST_P(ReplaceExtension, CutsTheFinalComponentAtItsLastPoint) {
    // The replacement edits the string in place, so each case works on its own copy.
    std::string name = GetParam().before;
    replace_extension(name, GetParam().extension);
    EXPECT_EQ(name, GetParam().after);
}

// Leading points start no extension: "..TRIP" becomes "..TRIP.TXT", not "..TXT".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceExtension,
    testing::Values(NameCase{"TRIP.FLW", ".TXT", "TRIP.TXT"},
                    NameCase{"TRIP.DAT", ".FLW", "TRIP.FLW"}, NameCase{"TRIP", ".CSV", "TRIP.CSV"},
                    NameCase{"TRIP.A.B", ".TXT", "TRIP.A.TXT"},
                    NameCase{"TRIP.2024.FLW", ".CSV", "TRIP.2024.CSV"},
                    NameCase{"a.b/TRIP.2024.FLW", ".FLW", "a.b/TRIP.2024.FLW"},
                    NameCase{"..\\TRIP.FLW", ".TXT", "..\\TRIP.TXT"},
                    NameCase{"..TRIP", ".TXT", "..TRIP.TXT"},
                    NameCase{"./trips.d/BERLIN.FLW", ".TXT", "./trips.d/BERLIN.TXT"},
                    NameCase{"../a.b/.HID.FLW", ".CSV", "../a.b/.HID.CSV"}));

}  // namespace
