// The comma-delimited file byte for byte: twenty quoted lines, a quote in a text doubled;
// and a spreadsheet's: the filled records alone, each led by its sheet's name, a header.
#include "report/formats/csv_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the CSV writer by changing a few records of a blank sheet and comparing the output with
// lines spelled out by hand. A sheet comes from blank_sheet, goes through write_csv_file, and is
// compared whole or cut up by split_lines first. That cutter also asserts that the text ends
// exactly at a line end, so a missing final CRLF fails the calling test although the lines come
// back. An empty text gives no lines and passes.
std::vector<std::string> split_lines(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t end;
    while ((end = file.find("\r\n", start)) != std::string::npos) {
        lines.push_back(file.substr(start, end - start));
        start = end + 2;
    }
    // After the last pair, start stands just past it: for "a\r\n" it is 3, the size. For "a\r\nb"
    // it is 3 against 4, and the b is reported here, not returned as a line.
    EXPECT_EQ(start, file.size()) << "bytes after the last line end";
    return lines;
}

ExpenseSheet blank_sheet() {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    return sheet;
}

TEST(CsvFile, NewSheetGivesTwentyLinesOfBlanksAndZeros) {
    std::string file = write_csv_file(blank_sheet(), Charset::Utf8);
    std::string expected;
    for (int n = 1; n <= 20; ++n) {
        // A new record holds blanks, not empty texts: nine in the date and 24 in the description,
        // written without trimming.
        std::string line = "\"" + std::to_string(n) + "\",\"" + std::string(9, ' ') + "\",\"" +
                           std::string(24, ' ') + "\",\"0.00\",\"0.00\",\"0.00\",\"0.00\"\r\n";
        // The count for a one-digit number: 4 for the number and its comma, 12 for the date, 27
        // for the description, 27 for four amounts and 2 for the line end make 72.
        EXPECT_EQ(line.size(), n < 10 ? 72u : 73u);
        expected += line;
    }
    EXPECT_EQ(file, expected);
    // Blanks, digits and quotes are the same bytes in both character sets.
    EXPECT_EQ(write_csv_file(blank_sheet(), Charset::Ascii), expected);
}

TEST(CsvFile, RecordFieldsInTheirOrderAndQuotesInTextsDoubled) {
    ExpenseSheet sheet = blank_sheet();
    ExpenseRecord& hotel = sheet.records[1];
    std::strcpy(hotel.date, "05/11/94");
    std::strcpy(hotel.description, "Hotel");
    hotel.total = 120.5;
    hotel.other = 0;
    hotel.tax_gst = 7.88;
    hotel.pst = 8.44;
    ExpenseRecord& odd = sheet.records[2];
    // The first column is the record's own number field, not its place in the array, so the third
    // line starts with -3.
    odd.number = -3;
    std::strcpy(odd.date, "a,b ");
    std::strcpy(odd.description, "say \"hi\", then");
    odd.total = 123456789.25;
    odd.other = -0.5;
    // No zero byte at all: the texts stop at their widths.
    ExpenseRecord& full = sheet.records[3];
    std::memset(full.date, 'D', DATE_SIZE);
    std::memset(full.description, 'E', DESCRIPTION_SIZE);

    std::vector<std::string> lines = split_lines(write_csv_file(sheet, Charset::Utf8));
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[1], R"("2","05/11/94","Hotel","7.88","8.44","0.00","120.50")");
    EXPECT_EQ(lines[2], R"("-3","a,b ","say ""hi"", then","0.00","0.00","-0.50","123456789.25")");
    // The filled description gives 25 letters, one more than the 24 blanks of a new record.
    EXPECT_EQ(lines[3], "\"4\",\"DDDDDDDDD\",\"" + std::string(25, 'E') +
                            "\",\"0.00\",\"0.00\",\"0.00\",\"0.00\"");
}

TEST(CsvFile, ControlBytesStayInsideTheirLine) {
    ExpenseSheet sheet = blank_sheet();
    // Escape, line feed, carriage return and a code page 437 letter: UTF-8 output shows each as
    // its glyph, ASCII output as a question mark, so no raw control byte reaches the file.
    std::strcpy(sheet.records[0].description, "x\x1b[2J\ny\r\x82");
    std::vector<std::string> utf8 = split_lines(write_csv_file(sheet, Charset::Utf8));
    ASSERT_EQ(utf8.size(), 20u);
    EXPECT_EQ(utf8[0],
              "\"1\",\"         \",\"x\u2190[2J\u25D9y\u266A\u00E9\",\"0.00\",\"0.00\","
              "\"0.00\",\"0.00\"");
    std::vector<std::string> ascii = split_lines(write_csv_file(sheet, Charset::Ascii));
    ASSERT_EQ(ascii.size(), 20u);
    // The first 16 characters are the number and date columns; an opening quote and nine
    // characters of text make 26.
    EXPECT_EQ(ascii[0].substr(0, 26), "\"1\",\"         \",\"x?[2J?y??");
}

TEST(CsvFile, FilledRecordsAloneLedByTheSheetsName) {
    ExpenseSheet sheet = blank_sheet();
    sheet.file_name = "trips/\"Q1\",\xc3\xa9t\xc3\xa9.FLW";  // a quote, a comma, UTF-8 letters
    std::strcpy(sheet.records[2].date, "05/11/94");
    sheet.records[6].total = 12.5;
    std::strcpy(sheet.records[19].description, "\x82 \"x\"");
    // The name is UTF-8 already and goes through unchanged but for its doubled quotes, while the
    // description's byte 0x82 is converted to the same letter.
    const std::string name = "\"trips/\"\"Q1\"\",\xc3\xa9t\xc3\xa9.FLW\",";
    const std::string rest = "\"0.00\",\"0.00\",\"0.00\",";
    const std::vector<std::string> filled = {
        "\"3\",\"05/11/94\",\"" + std::string(24, ' ') + "\"," + rest + "\"0.00\"",
        "\"7\",\"" + std::string(9, ' ') + "\",\"" + std::string(24, ' ') + "\"," + rest +
            "\"12.50\"",
        "\"20\",\"" + std::string(9, ' ') + "\",\"\xc3\xa9 \"\"x\"\"\"," + rest + "\"0.00\"",
    };
    EXPECT_EQ(split_lines(write_csv_file(sheet, Charset::Utf8, {.filled_only = true})), filled);
    std::vector<std::string> named = split_lines(
        write_csv_file(sheet, Charset::Utf8, {.filled_only = true, .sheet_column = true}));
    ASSERT_EQ(named.size(), 3u);
    for (std::size_t i = 0; i < named.size(); ++i) EXPECT_EQ(named[i], name + filled[i]);
    // Every record, each led by the name; and none for a sheet of blank records.
    std::vector<std::string> all =
        split_lines(write_csv_file(sheet, Charset::Utf8, {.sheet_column = true}));
    ASSERT_EQ(all.size(), 20u);
    // With blank records kept, the third record is at index 2, though it comes first among the
    // filled ones.
    EXPECT_EQ(all[2], name + filled[0]);
    EXPECT_EQ(write_csv_file(blank_sheet(), Charset::Utf8, {.filled_only = true}), "");
}

TEST(CsvFile, HeaderNamesTheColumnsAsTheFormDoes) {
    // The header ends with a line end of its own, so records can follow it directly.
    EXPECT_EQ(write_csv_header({}, Charset::Utf8),
              "\"R#\",\"DATE\",\"DESCRIPTION\",\"TAX/GST\",\"PST\",\"OTHER\",\"TOTAL\"\r\n");
    EXPECT_EQ(
        write_csv_header({.sheet_column = true}, Charset::Ascii),
        "\"FILE\",\"R#\",\"DATE\",\"DESCRIPTION\",\"TAX/GST\",\"PST\",\"OTHER\",\"TOTAL\"\r\n");
}

}  // namespace
