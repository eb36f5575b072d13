// Any bytes as a data file: the loader never fails on them, takes the records exactly as
// the file holds them over the blank form, and a loaded sheet saves back to its own bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "sheet/sheet_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// What a load leaves in odometer_start when the file holds no number there.
constexpr float UNTOUCHED_ODOMETER = 12.5f;

ExpenseSheet fresh_sheet(const std::string& name) {
    ExpenseSheet sheet;
    sheet.file_name = name;
    sheet.odometer_start = UNTOUCHED_ODOMETER;
    return sheet;
}

std::string printf_odometer(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratch_dir() + "/FUZZ.FLW";
    static const std::string again_path = fuzz::scratch_dir() + "/AGAIN.FLW";
    std::string_view file(reinterpret_cast<const char*>(data), size);
    fuzz::write_file(path, file);

    ExpenseSheet sheet = fresh_sheet(path);
    const std::string before = serialize_sheet(sheet);
    LoadOutcome outcome = load_sheet(sheet);

    bool magic = file.substr(0, SHEET_RECORDS_OFFSET) == SHEET_MAGIC;
    if (!magic) {
        FUZZ_CHECK(outcome.result == LoadResult::NotASheetFile);
        FUZZ_CHECK(serialize_sheet(sheet) == before);
        return 0;
    }
    FUZZ_CHECK(outcome.result == LoadResult::Loaded);
    FUZZ_CHECK(sheet.file_name == path);

    // The records are the file's bytes laid over the blank form: whole records as stored,
    // a short last one over the start of its blank record, the rest blank.
    ExpenseSheet blank;
    make_blank_sheet(blank);
    std::string expected = serialize_sheet(blank).substr(0, SHEET_ODOMETER_OFFSET);
    std::size_t supplied = std::min(file.size(), SHEET_ODOMETER_OFFSET);
    expected.replace(0, supplied, file.substr(0, supplied));
    const std::string stored = serialize_sheet(sheet);
    FUZZ_CHECK(stored.compare(0, SHEET_ODOMETER_OFFSET, expected) == 0);

    // Only a file with all twenty records has an odometer text; a number read is finite.
    if (file.size() <= SHEET_ODOMETER_OFFSET) {
        FUZZ_CHECK(std::memcmp(&sheet.odometer_start, &UNTOUCHED_ODOMETER, sizeof(float)) == 0);
    }
    FUZZ_CHECK(std::isfinite(sheet.odometer_start));
    FUZZ_CHECK(stored.substr(SHEET_ODOMETER_OFFSET) == printf_odometer(sheet.odometer_start));

    // A file whose odometer text is the canonical one saves back to the same bytes.
    if (file.size() > SHEET_ODOMETER_OFFSET &&
        file.substr(SHEET_ODOMETER_OFFSET) == printf_odometer(sheet.odometer_start)) {
        FUZZ_CHECK(stored == file);
    }

    // What a save writes loads back to the same sheet.
    fuzz::write_file(again_path, stored);
    ExpenseSheet again = fresh_sheet(again_path);
    FUZZ_CHECK(load_sheet(again).result == LoadResult::Loaded);
    FUZZ_CHECK(serialize_sheet(again) == stored);
    return 0;
}
