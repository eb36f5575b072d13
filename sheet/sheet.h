// The expense sheet: twenty fixed-size expense records, the odometer reading at the
// start of the trip and the name of the data file that holds them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int RECORD_COUNT = 20;
// What the screen shows of a file name at most; names themselves may be longer paths.
inline constexpr int FILE_NAME_MAX = 13;
inline constexpr const char* DEFAULT_EXTENSION = ".FLW";
inline constexpr const char* SHEET_MAGIC = "FLW";

inline constexpr std::size_t DATE_SIZE = 10;         // nine characters and a zero byte
inline constexpr std::size_t DESCRIPTION_SIZE = 26;  // 25 characters and a zero byte
inline constexpr std::size_t RECORD_BYTES = 70;      // a record's stored form on disk
inline constexpr std::size_t SHEET_RECORDS_OFFSET = 3;
inline constexpr std::size_t SHEET_ODOMETER_OFFSET =
    SHEET_RECORDS_OFFSET + RECORD_COUNT * RECORD_BYTES;

// One expense line. Texts are code page 437 bytes ended by a zero byte inside the field;
// the bytes after the zero byte belong to the record and survive a load and a save.
struct ExpenseRecord {
    int16_t number = 0;
    char date[DATE_SIZE] = {};
    char description[DESCRIPTION_SIZE] = {};
    double total = 0;
    double other = 0;
    double tax_gst = 0;
    double pst = 0;
};

struct ExpenseSheet {
    std::array<ExpenseRecord, RECORD_COUNT> records{};
    float odometer_start = 0;
    std::string file_name;  // as resolved at start-up; used as given to open and save
};

// The blank form of record index i: number i+1, nine blanks, twenty-four blanks, zeros.
ExpenseRecord make_blank_record(int index);
void make_blank_sheet(ExpenseSheet& sheet);

// The length of a text field's value: up to its zero byte, never past its width.
std::size_t field_text_length(const char* field, std::size_t width);

// A record that holds nothing: its date and description only blanks, its four amounts zero.
// Its number is no part of it.
bool record_is_blank(const ExpenseRecord& record);
