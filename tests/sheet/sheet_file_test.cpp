// The data file's bytes: the blank file, raw bytes that must survive, short and hostile
// files, the odometer text, and names that are not files.
#include "sheet/sheet_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/sheet/file_support.h"
#include "text/number.h"

using test_files::read_file;
using test_files::TempDir;
using test_files::write_file;

namespace {

// The stored form of a blank record, spelled out independently of the code.
std::string blank_record_bytes(int number) {
    // One record takes 70 bytes: number at 0 (2), first text at 2 (10), second text at 12 (26),
    // then four 8-byte values from 38. Other tests index into the file with these offsets.
    std::string r;
    r += static_cast<char>(number & 0xff);
    r += static_cast<char>(number >> 8);
    r += std::string(9, ' ') + '\0';
    r += std::string(24, ' ') + std::string(2, '\0');
    r += std::string(32, '\0');
    return r;
}

// Records are numbered from 1, so record n starts at (n - 1) * 70 here, and 3 bytes later in a
// file, behind the "FLW" magic.
std::string blank_records() {
    std::string all;
    for (int i = 1; i <= RECORD_COUNT; ++i) all += blank_record_bytes(i);
    return all;
}

// load_sheet and save_sheet take no path argument, so the name set here is what picks the file,
// and it has to outlive make_blank_sheet.
ExpenseSheet blank_sheet(const std::string& name) {
    ExpenseSheet sheet;
    sheet.file_name = name;
    make_blank_sheet(sheet);
    return sheet;
}

}  // namespace

TEST(SheetBytes, BlankSheetIs1411BytesExactly) {
    std::string bytes = serialize_sheet(blank_sheet("TRIP.FLW"));
    // 3 bytes of magic + 20 * 70 bytes of records + 8 characters of "0.000000" = 1411.
    ASSERT_EQ(bytes.size(), 1411u);
    EXPECT_EQ(bytes, "FLW" + blank_records() + "0.000000");
    // Record 20 on its own, byte for byte.
    EXPECT_EQ(bytes.substr(3 + 19 * 70, 70), blank_record_bytes(20));
    EXPECT_EQ(static_cast<unsigned char>(bytes[3 + 19 * 70]), 20);
}

TEST(SheetBytes, FieldsAreLowByteFirst) {
    ExpenseSheet sheet = blank_sheet("X");
    sheet.records[0].number = -2;  // 0xfffe
    sheet.records[0].total = 1.0;  // 0x3ff0000000000000
    // Negative zero compares equal to 0.0, so only a look at the bytes can tell whether the sign
    // was kept.
    sheet.records[0].pst = -0.0;   // only the sign bit
    std::string r = serialize_sheet(sheet).substr(3, 70);
    // The explicit lengths matter below: without them a std::string built from a literal stops at
    // the first zero byte, and the expected values would come out empty.
    EXPECT_EQ(r.substr(0, 2), std::string("\xfe\xff", 2));
    EXPECT_EQ(r.substr(38, 8), std::string("\0\0\0\0\0\0\xf0\x3f", 8));
    EXPECT_EQ(r.substr(62, 8), std::string("\0\0\0\0\0\0\0\x80", 8));
}

TEST(SheetBytes, OdometerTextIsTheSinglePrecisionValueWithSixDecimals) {
    // Expected texts follow from float rounding: 16777217 is 2^24 + 1, which a float cannot hold,
    // so it prints as 16777216. The largest float needs 39 digits before the point, 46 characters
    // in all, so the text has no fixed width.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.000000"},
        {12.5f, "12.500000"},
        {-3.0f, "-3.000000"},
        {0.1f, "0.100000"},
        {123456.7f, "123456.703125"},  // the float as held, not the digits typed
        {16777217.0f, "16777216.000000"},
        {3.4028235e38f, "340282346638528859811704183484516925440.000000"},
    };
    for (auto [value, text] : cases) {
        ExpenseSheet sheet = blank_sheet("X");
        sheet.odometer_start = value;
        // 1403 is 3 + 20 * 70, the offset where the records end and the odometer text starts.
        EXPECT_EQ(serialize_sheet(sheet).substr(1403), text);
    }
}

TEST(SheetBytes, RawBytesSurviveALoadAndASave) {
    TempDir dir;
    // Every byte value, line ends and end-of-file characters included, and bytes behind
    // the texts' zero bytes.
    std::string records;
    // 7 shares no factor with 256, so the pattern runs through all 256 byte values before it
    // repeats, and 1400 bytes hold more than five rounds.
    for (int i = 0; i < 1400; ++i) records += static_cast<char>((i * 7 + 3) % 256);
    // Offset 2 is the first byte of record 1's first text, and 70 + 12 the first byte of record
    // 2's second text. Both read as empty strings, yet the bytes behind the zero must still be
    // written back.
    records[2] = '\0';
    records[70 + 12] = '\0';
    // 97 leaves remainder 1 when divided by 3, so successive steps take line feed, carriage return
    // and 0x1a in turn.
    for (int i = 0; i < 1400; i += 97) records[i] = "\n\r\x1a"[i % 3];
    std::string file = "FLW" + records + "3.250000";
    write_file(dir / "RAW.FLW", file);

    ExpenseSheet sheet = blank_sheet(dir / "RAW.FLW");
    ASSERT_EQ(load_sheet(sheet).result, LoadResult::Loaded);
    EXPECT_EQ(sheet.odometer_start, 3.25f);
    // Compared in memory before saving, so a byte lost in loading is told apart from one lost in
    // writing. 3.25 is exact in binary, which lets the odometer text come back unchanged too.
    EXPECT_EQ(serialize_sheet(sheet), file);

    ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    EXPECT_EQ(read_file(dir / "RAW.FLW"), file);
}

TEST(SheetBytes, NumberIsTakenAsStored) {
    TempDir dir;
    std::string records = blank_records();
    // Changes the low byte of the first record's number from 1 to 7; the loader must not renumber
    // records by position.
    records[0] = 7;
    write_file(dir / "A.FLW", "FLW" + records);
    ExpenseSheet sheet = blank_sheet(dir / "A.FLW");
    ASSERT_EQ(load_sheet(sheet).result, LoadResult::Loaded);
    EXPECT_EQ(sheet.records[0].number, 7);
}

TEST(LoadSheet, ShortAndOddFiles) {
    const std::string records = blank_records();
    struct Case {
        const char* what;
        std::string bytes;
        LoadResult result;
        float odometer;
    };
    // A file needs only the exact magic to load; missing records stay blank and a missing number
    // is no error. The number may follow white space and ends at the first character that does not
    // fit: "-4e1x" gives -40. 1e39 is beyond the largest float, about 3.4e38, so it counts as no
    // number and the 7 stays.
    const Case cases[] = {
        {"empty", "", LoadResult::NotASheetFile, 7},
        {"two bytes", "FL", LoadResult::NotASheetFile, 7},
        {"lower-case magic", "flw" + records + "1.0", LoadResult::NotASheetFile, 7},
        {"magic only", "FLW", LoadResult::Loaded, 7},
        {"records only", "FLW" + records, LoadResult::Loaded, 7},
        {"number, line end and junk", "FLW" + records + "12.5\nxyz\x1a", LoadResult::Loaded, 12.5},
        {"white space first", "FLW" + records + " \t\n\v\f\r-4e1x", LoadResult::Loaded, -40},
        {"no number", "FLW" + records + "abc", LoadResult::Loaded, 7},
        {"nan is no number", "FLW" + records + "nan", LoadResult::Loaded, 7},
        {"out of range", "FLW" + records + "1e39", LoadResult::Loaded, 7},
        {"old D exponent", "FLW" + records + "1.5D2", LoadResult::Loaded, 150},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir / "S.FLW", c.bytes);
        ExpenseSheet sheet = blank_sheet(dir / "S.FLW");
        sheet.odometer_start = 7;  // what a file without a number leaves alone
        // A marker in record 4: it must survive a refused file and be gone after a successful
        // load, even from "magic only", which holds no record to overwrite it.
        std::strcpy(sheet.records[3].date, "KEEP");
        ExpenseSheet before = sheet;
        LoadOutcome outcome = load_sheet(sheet);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(sheet.odometer_start, c.odometer);
        if (c.result != LoadResult::Loaded) {
            // Nothing of a file that is not a sheet is taken.
            EXPECT_EQ(serialize_sheet(sheet), serialize_sheet(before));
        } else {
            // Loading starts from the blank form.
            EXPECT_STREQ(sheet.records[3].date, "         ");
        }
    }
}

TEST(LoadSheet, FiveRecordsThenTheTextTakesTheTextAsRecordSix) {
    TempDir dir;
    std::string five;
    for (int i = 1; i <= 5; ++i) {
        std::string r = blank_record_bytes(i);
        // Gives the five records different first text bytes, 'B' to 'F', so a swapped or repeated
        // record shows up.
        r[2] = static_cast<char>('A' + i);
        five += r;
    }
    write_file(dir / "F.FLW", "FLW" + five + "120.000000");
    ExpenseSheet sheet = blank_sheet(dir / "F.FLW");
    ASSERT_EQ(load_sheet(sheet).result, LoadResult::Loaded);
    // The ten characters went into record six, so no text is left for the odometer and it keeps
    // the blank sheet's 0.
    EXPECT_EQ(sheet.odometer_start, 0.0f);

    std::string bytes = serialize_sheet(sheet);
    EXPECT_EQ(bytes.substr(3, 350), five);
    std::string sixth = blank_record_bytes(6);
    // '1' and '2' land in the number, low byte first, as 0x3231 = 12849; the other eight
    // characters fill the start of the first text. The rest of the record stays blank.
    sixth.replace(0, 10, "120.000000");
    EXPECT_EQ(bytes.substr(3 + 5 * 70, 70), sixth);
    EXPECT_EQ(bytes.substr(3 + 6 * 70, 14 * 70), blank_records().substr(6 * 70));
}

TEST(LoadSheet, AtMostTwentyRecordsAndTrailingBytesIgnored) {
    TempDir dir;
    std::string big = "FLW" + blank_records() + "5.5" + std::string(200000, '9');
    write_file(dir / "B.FLW", big);
    ExpenseSheet sheet = blank_sheet(dir / "B.FLW");
    ASSERT_EQ(load_sheet(sheet).result, LoadResult::Loaded);
    // Only magic and records are compared, since the run of nines joins onto "5.5" and makes the
    // odometer a different number.
    EXPECT_EQ(serialize_sheet(sheet).substr(0, 1403), big.substr(0, 1403));
}

TEST(LoadSheet, NamesThatAreNotSheetFiles) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "PIPE.FLW").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "DIR.FLW").c_str(), 0700), 0);
    struct Case {
        std::string name;
        LoadResult result;
        int error;
    };
    // A plain open of a pipe for reading waits for a writer, so a loader that did so would hang
    // here. Names that exist but are not regular files give error 0; a missing file or missing
    // parent directory gives ENOENT.
    const Case cases[] = {
        {dir / "PIPE.FLW", LoadResult::NotASheetFile, 0},  // answered at once, no writer
        {dir / "DIR.FLW", LoadResult::NotASheetFile, 0},
        {"/dev/null", LoadResult::NotASheetFile, 0},
        {dir / "MISSING.FLW", LoadResult::CannotOpen, ENOENT},
        {dir / "MISSING.FLW/X.FLW", LoadResult::CannotOpen, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpenseSheet sheet = blank_sheet(c.name);
        LoadOutcome outcome = load_sheet(sheet);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.error, c.error);
    }
}

TEST(LoadSheet, UnreadableFileIsCannotReadNotMissing) {
    TempDir dir;
    std::string name = dir / "LOCKED.FLW";
    write_file(name, serialize_sheet(blank_sheet(name)));
    ASSERT_EQ(::chmod(name.c_str(), 0000), 0);
    // Root reads any file, so the load runs as an ordinary user.
    int status = test_files::run_as_user(
        [&] {
            ExpenseSheet sheet = blank_sheet(name);
            LoadOutcome outcome = load_sheet(sheet);
            // The result leaves the callback as a status, 0 for success, and is checked outside
            // it. Both the result kind and EACCES must match.
            return outcome.result == LoadResult::CannotRead && outcome.error == EACCES ? 0 : 1;
        },
        {dir.path(), name});
    EXPECT_EQ(status, 0);
}

namespace {

// A locale whose decimal point is a comma: an installed one, or one built for the test.
const char* comma_locale(const TempDir& dir) {
    // A successful setlocale leaves that locale in force, so the caller has to restore the old
    // one. A failed call returns null and changes nothing, which makes it fit to try names in
    // turn.
    const char* installed[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    for (const char* name : installed) {
        if (std::setlocale(LC_NUMERIC, name)) return name;
    }
    std::string command =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' </dev/null >/dev/null 2>&1";
    // Null means that no such locale could be had, and the caller skips the test.
    if (std::system(command.c_str()) != 0) return nullptr;
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? "de_DE.UTF-8" : nullptr;
}

}  // namespace

TEST(SheetBytes, CommaDecimalLocaleChangesNothing) {
    TempDir dir;
    // Copied into a string because later setlocale calls may overwrite the buffer the returned
    // pointer refers to.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* locale = comma_locale(dir);
    char printed[32] = "";
    // Shows whether the C library really prints a comma now; without that the test would prove
    // nothing.
    if (locale) std::snprintf(printed, sizeof printed, "%f", 12.5);

    ExpenseSheet sheet = blank_sheet(dir / "C.FLW");
    sheet.odometer_start = 12.5f;
    // Results are only collected while the locale is changed. A failed ASSERT or a skip returns
    // from the test at once and would leave the comma locale set for later tests.
    std::string text = serialize_sheet(sheet).substr(1403);
    NumberScan point = scan_number("12.5", NumberPrecision::Single);
    NumberScan comma = scan_number("12,5", NumberPrecision::Single);
    write_file(sheet.file_name, serialize_sheet(sheet));
    // Cleared so that the 12.5 expected at the end can only have come from the file.
    sheet.odometer_start = 0;
    LoadResult loaded = load_sheet(sheet).result;

    std::setlocale(LC_NUMERIC, saved.c_str());
    ::unsetenv("LOCPATH");
    if (!locale) GTEST_SKIP() << "no locale with a decimal comma could be had";
    ASSERT_STREQ(printed, "12,500000");  // the locale is in force
    EXPECT_EQ(text, "12.500000");
    EXPECT_EQ(point.value, 12.5);
    // The comma ends the number even in this locale: "12,5" gives 12 with 2 characters used.
    EXPECT_EQ(comma.value, 12.0);
    EXPECT_EQ(comma.length, 2u);
    EXPECT_EQ(loaded, LoadResult::Loaded);
    EXPECT_EQ(sheet.odometer_start, 12.5f);
}
