// The claim form byte for byte: its forty lines, the table's columns, the totals, typed
// texts that must neither break a line nor shift a column, the PST's total when it is
// asked for, and one form over the records of several sheets.
#include "report/formats/claim_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/report/crlf_lines.h"
namespace {

// Built as 78 columns: a margin of 2, nine for the date, two blanks, two for R#, two blanks, 25
// for the description, then four amounts of nine each (2 + 9 + 2 + 2 + 2 + 25 + 36 = 78). The rows
// below are measured against this same sum.
const std::string HEADING =
    "  DATE       R#  DESCRIPTION                TAX/GST      PST    OTHER    TOTAL";
// The margin of 2 and 76 dashes end at column 78, level with the last amount.
const std::string RULE = "  " + std::string(76, '-');

// Builds the row of an empty record without calling the writer. The 13 blanks are margin, empty
// date and gap; the 27 are the gap and the empty description; so 13 + 2 + 27 + 4 * 9 = 78. The
// number is padded to two places only, so this fits numbers up to 99.
std::string blank_row(int number) {
    std::string n = number < 10 ? " " + std::to_string(number) : std::to_string(number);
    return std::string(13, ' ') + n + std::string(27, ' ') + "     0.00     0.00     0.00     0.00";
}

// A blank sheet and its claim details, which a test alters before asking for the form. The form is
// written anew at each call, so changes made between two calls show in the second.
struct Form {
    ExpenseSheet sheet;
    ClaimDetails claim;
    Form() { make_blank_sheet(sheet); }
    // The default layout is the plain English form with no PST total, the one of forty lines.
    std::string bytes(Charset charset = Charset::Utf8, const ClaimFormLayout& layout = {}) const {
        return write_claim_form(sheet, claim, charset, layout);
    }
    // Takes no layout: a test that wants another one passes it to bytes() and splits the result
    // itself.
    std::vector<std::string> lines(Charset charset = Charset::Utf8) const {
        return report_test::crlf_lines(bytes(charset));
    }
};

// Copies at most size - 1 bytes. strncpy does not touch the last byte, so it is the memset that
// keeps a text too long for its field terminated.
void set_text(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

TEST(ClaimForm, NewSheetIsTheWholeFormByteForByte) {
    Form f;
    std::strcpy(f.claim.company_name, "ACME TOOLS");
    std::strcpy(f.claim.claimant_name, "Jo Smith");
    std::strcpy(f.claim.claim_date, "05/12/94");
    std::strcpy(f.claim.travel_purpose, "Trade fair");

    std::vector<std::string> want = {"  ACME TOOLS",
                                     "  Travel expense claim form",
                                     "  Name: Jo Smith",
                                     "  Claim date: 05/12/94",
                                     "  Purpose of travel:",
                                     "  Trade fair",
                                     "",
                                     HEADING,
                                     RULE};
    for (int n = 1; n <= 20; ++n) want.push_back(blank_row(n));
    want.push_back(RULE);
    // Four totals, then four empty lines that leave room to sign: 9 + 20 + 1 + 8 + 2 makes the
    // forty lines.
    for (const char* s : {"  Total TAX/GST: 0.00", "  Total expenses: 0.00",
                          "  Personnal expenses: 0.00", "  Total claimed: 0.00", "", "", "", ""}) {
        want.push_back(s);
    }
    // The signing line starts at column 45, and the word below it starts at the same column.
    want.push_back(std::string(44, ' ') + std::string(25, '_'));
    want.push_back(std::string(44, ' ') + "Signature");
    ASSERT_EQ(want.size(), 40u);

    std::string expected;
    // CR LF stands between lines and not after the last one, so the form ends with the final
    // letters of "Signature".
    for (std::size_t i = 0; i < want.size(); ++i) {
        expected += want[i];
        if (i + 1 < want.size()) expected += "\r\n";
    }
    std::string form = f.bytes();
    EXPECT_EQ(form, expected);
    EXPECT_EQ(form.substr(form.size() - 2), "re");
    // Every line end is CR LF.
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '\n') {
            EXPECT_EQ(form[i - 1], '\r') << "at byte " << i;
        }
    }
    // These texts hold nothing outside ASCII, so the two charsets must give the same bytes.
    EXPECT_EQ(f.bytes(Charset::Ascii), expected);
}

TEST(ClaimForm, HeadingStandsOverItsColumns) {
    std::string heading = Form().lines()[7];
    // Columns count from 1 and find() from 0, hence the + 1. A word that is missing gives npos +
    // 1, which wraps to 0 and matches no column.
    auto column_of = [&](const char* word) { return heading.find(word) + 1; };
    // Start index plus length is the column of the last letter, counted from 1: TAX/GST is found
    // at 44, and 44 + 7 = 51. Amounts are set flush right, so their headings are checked by where
    // they end.
    auto ends_at = [&](const char* word) { return heading.find(word) + std::strlen(word); };
    EXPECT_EQ(column_of("DATE"), 3u);
    EXPECT_EQ(column_of("R#"), 14u);
    EXPECT_EQ(column_of("DESCRIPTION"), 18u);
    EXPECT_EQ(ends_at("TAX/GST"), 51u);
    EXPECT_EQ(ends_at(" PST"), 60u);
    EXPECT_EQ(ends_at("OTHER"), 69u);
    EXPECT_EQ(ends_at("TOTAL"), 78u);
    EXPECT_EQ(Form().lines()[8], RULE);
}

// The filled records go over the start of the sheet's twenty, so a case may hold no more than
// that.
struct TotalsCase {
    const char* name;
    std::vector<ExpenseRecord> filled;  // over records 1, 2, ...
    float personal;
    std::vector<std::string> totals;  // lines 31 to 34
};

class ClaimFormTotals : public testing::TestWithParam<TotalsCase> {};

TEST_P(ClaimFormTotals, SumTaxGstAndTotalOnly) {
    Form f;
    for (std::size_t i = 0; i < GetParam().filled.size(); ++i) {
        ExpenseRecord r = GetParam().filled[i];
        // The whole record is replaced, its number included, and amounts() sets none, so the
        // number is put back here.
        r.number = static_cast<int16_t>(i + 1);
        f.sheet.records[i] = r;
    }
    f.claim.personal_expenses = GetParam().personal;
    std::vector<std::string> lines = f.lines();
    // Index 30 is the first line after nine heading lines, twenty rows and the closing rule; the
    // end index 34 is not taken.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 30, lines.begin() + 34), GetParam().totals);
}

// The order here is total, other, tax, PST, while RowCase and the printed row run tax, PST, other,
// total. Since every argument is a double, a swap compiles without a word.
ExpenseRecord amounts(double total, double other, double tax_gst, double pst) {
    ExpenseRecord r;
    r.total = total;
    r.other = other;
    r.tax_gst = tax_gst;
    r.pst = pst;
    return r;
}

// In the first case tax is 7 + 3.5 = 10.50 and expenses are 100 + 50 = 150.00, less 20 personal
// gives 130.00; the 9 of other and the 4 of PST enter no total. The names become part of the test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimFormTotals,
    testing::Values(TotalsCase{"PstAndOtherLeftOut",
                               {amounts(100, 0, 7, 0), amounts(50, 9, 3.5, 4)},
                               20,
                               {"  Total TAX/GST: 10.50", "  Total expenses: 150.00",
                                "  Personnal expenses: 20.00", "  Total claimed: 130.00"}},
                    TotalsCase{"PersonalAboveExpensesGoesNegative",
                               {},
                               10,
                               {"  Total TAX/GST: 0.00", "  Total expenses: 0.00",
                                "  Personnal expenses: 10.00", "  Total claimed: -10.00"}},
                    // Sums in double: single precision would give 16777216 for 2^24 + 1.
                    TotalsCase{"SumsInDoublePrecision",
                               {amounts(16777216, 0, 0.01, 0), amounts(1, 0, 0.01, 0)},
                               0.5f,
                               {"  Total TAX/GST: 0.02", "  Total expenses: 16777217.00",
                                "  Personnal expenses: 0.50", "  Total claimed: 16777216.50"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The amounts are listed in the order the row prints them.
struct RowCase {
    const char* name;
    const char* date;
    const char* description;
    double tax_gst, pst, other, total;
    std::string row;
};

class ClaimFormRows : public testing::TestWithParam<RowCase> {};

TEST_P(ClaimFormRows, FillsTheColumnsAndLeadsWideAmountsWithABlank) {
    Form f;
    // The second record, so the row carries R# 2 and stands at index 10.
    ExpenseRecord& r = f.sheet.records[1];
    set_text(r.date, DATE_SIZE, GetParam().date);
    set_text(r.description, DESCRIPTION_SIZE, GetParam().description);
    r.tax_gst = GetParam().tax_gst;
    r.pst = GetParam().pst;
    r.other = GetParam().other;
    r.total = GetParam().total;
    EXPECT_EQ(f.lines()[10], GetParam().row);
}

// An amount of up to nine characters is padded to nine, so two full ones touch, as in
// 123456.78-99999.99. At ten characters, as 1000000.00 or -100000.00, it overflows its column and
// a blank goes first: it takes eleven places and pushes the rest of the row two to the right.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimFormRows,
    testing::Values(
        RowCase{"FullDateAndDescription", "05/11/94x", "Hotel Ritz, two nights ok", 7.88, 8.44, 0,
                120.5,
                "  05/11/94x   2  Hotel Ritz, two nights ok     7.88     8.44     0.00   120.50"},
        // nine characters fill the column and the row stays as it is
        RowCase{"NineCharactersFit", "05/11/94", "Car", 123456.78, -99999.99, 0, 999999.99,
                "  05/11/94    2  Car                      123456.78-99999.99     0.00999999.99"},
        RowCase{"MillionGetsABlankBeforeIt", "05/11/94", "Car", 1000000, 1, -5, 2,
                "  05/11/94    2  Car                       1000000.00     1.00    -5.00     2.00"},
        RowCase{"MinusHundredThousandGetsABlank", "", "Refund", 0, 0, -100000, 0,
                "              2  Refund                        0.00     0.00 -100000.00     0.00"},
        RowCase{"EveryWideAmountGetsItsBlank", "", "Big", 12345678.5, 1e9, -1234567, 10000000,
                "              2  Big                       12345678.50 1000000000.00 -1234567.00 "
                "10000000.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClaimForm, TextsAreReadNoFurtherThanTheirFields) {
    Form f;
    // No zero byte anywhere in the fields: the row takes nine and twenty-five characters.
    std::memset(f.sheet.records[0].date, 'D', DATE_SIZE);
    // Without a zero byte, a reader that looks for the terminator would run on into whatever
    // follows the field.
    std::memset(f.sheet.records[0].description, 'E', DESCRIPTION_SIZE);
    std::memset(f.claim.company_name, 'C', sizeof f.claim.company_name);
    std::vector<std::string> lines = f.lines();
    // The 44 characters are the 42 up to the end of the description and the first two blanks of
    // the tax column, which show that no further E was written.
    EXPECT_EQ(lines[9].substr(0, 44), "  DDDDDDDDD   1  " + std::string(25, 'E') + "  ");
    EXPECT_EQ(lines[0], "  " + std::string(42, 'C'));
    EXPECT_EQ(lines.size(), 40u);
}

TEST(ClaimForm, TheLargestAmountsAreWrittenWhole) {
    Form f;
    ExpenseRecord& r = f.sheet.records[0];
    // The minus makes these one character longer than the largest positive amounts, so they are
    // the longest finite amounts a row can hold.
    r.tax_gst = r.pst = r.other = r.total = -std::numeric_limits<double>::max();
    std::string row = f.lines()[9];
    // Each is a blank, a minus, 309 digits and ".00".
    EXPECT_EQ(row.size(), 42u + 4 * 314u);
    // The largest double ends in the digits 58368, so this shows the last amount written out to
    // its end and not cut by a buffer.
    EXPECT_EQ(row.substr(row.size() - 8), "58368.00");
}

// Column count of UTF-8 text: every code point takes one column here.
std::size_t columns(const std::string& utf8) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a code point and are not counted: the two bytes C3 A9 of
    // an e acute count once.
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(ClaimForm, ControlBytesInTextsKeepFortyLinesAndTheColumns) {
    Form f;
    set_text(f.sheet.records[0].description, DESCRIPTION_SIZE, "a\x1b[2J\nb");
    // The byte 82 is an e acute in the PC's character set, code page 437, and has to come out as
    // that letter among the control signs.
    set_text(f.sheet.records[0].date, DATE_SIZE, "\r\x82t\x7f");
    set_text(f.claim.travel_purpose, PURPOSE_TEXT_SIZE, "fair\nday");

    std::vector<std::string> utf8 = f.lines(Charset::Utf8);
    ASSERT_EQ(utf8.size(), 40u);
    // ESC, line feed, carriage return and DEL as the PC shows them.
    EXPECT_NE(utf8[9].find("a\u2190[2J\u25D9b"), std::string::npos) << utf8[9];
    // substr counts bytes: 2 blanks, 3 for the note, 2 for the e acute, 1 for t and 3 for the
    // house make 11 bytes, though they fill only six columns.
    EXPECT_EQ(utf8[9].substr(0, 11), "  \u266A\u00E9t\u2302");
    EXPECT_EQ(utf8[5], "  fair\u25D9day");
    // The row is 87 bytes long, as five of its signs take 14 bytes between them, so padding
    // counted in bytes would leave it short of column 78.
    EXPECT_EQ(columns(utf8[9]), 78u);

    std::vector<std::string> ascii = f.lines(Charset::Ascii);
    ASSERT_EQ(ascii.size(), 40u);
    // In ASCII, a control byte or a letter outside the set becomes one question mark, so a text
    // keeps its width.
    EXPECT_EQ(ascii[9].substr(0, 44), "  ??t?        1  a?[2J?b" + std::string(20, ' '));
    EXPECT_EQ(ascii[5], "  fair?day");
    std::string form = f.bytes(Charset::Ascii);
    for (char c : form) {
        unsigned char b = static_cast<unsigned char>(c);
        EXPECT_TRUE((b >= 32 && b < 127) || b == '\r' || b == '\n') << int(b);
    }
}

// With the PST's total asked for, the form gains that one line and is otherwise the same.
TEST(ClaimForm, PstTotalIsOneMoreLineAfterTheGsts) {
    Form f;
    std::strcpy(f.claim.company_name, "ACME");
    f.sheet.records[0] = amounts(100, 0, 7, 8.25);
    // The PST comes to 8.25 + 0.005 - 1.25 = 7.005, written as 7.01, so a half cent and a negative
    // amount both count. These records carry no number of their own, which does not matter here:
    // both forms print the same rows.
    f.sheet.records[3] = amounts(50, 9, 3.5, 0.005);
    f.sheet.records[7] = amounts(1, 0, 0, -1.25);
    f.claim.personal_expenses = 2;
    for (Charset charset : {Charset::Utf8, Charset::Ascii}) {
        const std::string plain = f.bytes(charset);
        const std::string with_pst = f.bytes(charset, {.pst_total = true});
        const std::string gst_line = "  Total TAX/GST: 10.50\r\n";
        // Worked out before the line is known to be there; the assertion that follows ends the
        // test before a wrong position can be used.
        const std::size_t after_gst = plain.find(gst_line) + gst_line.size();
        ASSERT_NE(plain.find(gst_line), std::string::npos);
        EXPECT_EQ(with_pst,
                  plain.substr(0, after_gst) + "  Total PST: 7.01\r\n" + plain.substr(after_gst));
        EXPECT_EQ(report_test::crlf_lines(with_pst).size(), 41u);
    }
}

TEST(ClaimForm, TripFormNumbersItsRowsAndTotalsThemAll) {
    std::vector<ExpenseRecord> rows;
    for (int i = 0; i < 30; ++i) {
        // Two sheets' records: their own numbers run 1 to 15 twice.
        ExpenseRecord r = amounts(10 + i, 1, 0.5, 0.25);
        // The numbers restart at the sixteenth row, so a form that printed the records' own
        // numbers would show 1 there and not 16.
        r.number = static_cast<int16_t>(i % 15 + 1);
        set_text(r.description, DESCRIPTION_SIZE, i < 15 ? "first" : "second");
        rows.push_back(r);
    }
    ClaimDetails claim;
    claim.personal_expenses = 100;
    const std::vector<std::string> lines =
        report_test::crlf_lines(write_trip_claim_form(rows, claim, Charset::Utf8));
    // A form of n rows has n + 20 lines: nine above the rows, and the rule, eight lines and two
    // for the signature below.
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[8], RULE);
    EXPECT_EQ(lines[9],
              "              1  first                         0.50     0.25     1.00    10.00");
    // Index 24 is 9 + 15, the first row of the second sheet; its total is 10 + 15 = 25.00.
    EXPECT_EQ(lines[24],
              "             16  second                        0.50     0.25     1.00    25.00");
    EXPECT_EQ(lines[38],
              "             30  second                        0.50     0.25     1.00    39.00");
    EXPECT_EQ(lines[39], RULE);
    // 10 + 11 + ... + 39 = 735.
    const std::vector<std::string> totals = {"  Total TAX/GST: 15.00", "  Total expenses: 735.00",
                                             "  Personnal expenses: 100.00",
                                             "  Total claimed: 635.00"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 40, lines.begin() + 44), totals);
    EXPECT_EQ(lines.back(), std::string(44, ' ') + "Signature");

    // The twenty records of one sheet make the sheet's own form, but for R#; no rows at all
    // still make a form, its totals zero.
    Form f;
    // The sheet's form prints the number stored in the record, while the trip form counts rows. So
    // the fifth row, at index 13, reads 99 in one and 5 in the other.
    f.sheet.records[4].number = 99;
    std::string sheet_form = f.bytes();
    std::string trip_form = write_trip_claim_form(f.sheet.records, f.claim, Charset::Utf8);
    EXPECT_NE(sheet_form, trip_form);
    EXPECT_EQ(report_test::crlf_lines(trip_form)[13], blank_row(5));
    EXPECT_EQ(report_test::crlf_lines(sheet_form)[13], blank_row(99));
    std::vector<std::string> none =
        report_test::crlf_lines(write_trip_claim_form({}, claim, Charset::Utf8));
    ASSERT_EQ(none.size(), 20u);
    // With no rows the two rules stand one right below the other, at 8 and 9, and the totals
    // follow from index 10.
    EXPECT_EQ(none[9], RULE);
    EXPECT_EQ(none[13], "  Total claimed: -100.00");
}

// A trip of a hundred rows or more: R# is as wide as its widest number, heading and rule
// too, so every column keeps its place under its heading; one of 99 is the form it was.
TEST(ClaimForm, RowNumbersOfAHundredKeepTheColumnsLinedUp) {
    ExpenseRecord row{};
    std::strcpy(row.date, "05/11/94");
    std::strcpy(row.description, "taxi");
    row.total = 12.5;
    // One hundred is the first count whose last number needs three places. The column widens for
    // the whole form, so row 1 is padded to three as well.
    const std::vector<ExpenseRecord> hundred(100, row);
    const std::vector<std::string> lines =
        report_test::crlf_lines(write_trip_claim_form(hundred, ClaimDetails{}, Charset::Utf8));
    ASSERT_EQ(lines.size(), 120u);
    EXPECT_EQ(lines[7],
              "  DATE        R#  DESCRIPTION                TAX/GST      PST    OTHER    TOTAL");
    // One dash more than RULE, for the one place that R# gained.
    EXPECT_EQ(lines[8], "  " + std::string(77, '-'));
    EXPECT_EQ(lines[9],
              "  05/11/94     1  taxi                          0.00     0.00     0.00    12.50");
    EXPECT_EQ(lines[107],
              "  05/11/94    99  taxi                          0.00     0.00     0.00    12.50");
    EXPECT_EQ(lines[108],
              "  05/11/94   100  taxi                          0.00     0.00     0.00    12.50");
    EXPECT_EQ(lines[109], lines[8]);
    for (std::size_t i = 9; i < 109; ++i) EXPECT_EQ(lines[i].size(), lines[7].size()) << i;

    // The other side of the limit: 99 still fits two places, so heading and rule must be the usual
    // ones.
    const std::vector<ExpenseRecord> ninety_nine(99, row);
    const std::vector<std::string> fewer =
        report_test::crlf_lines(write_trip_claim_form(ninety_nine, ClaimDetails{}, Charset::Utf8));
    EXPECT_EQ(fewer[7], HEADING);
    EXPECT_EQ(fewer[8], RULE);
    EXPECT_EQ(fewer[107],
              "  05/11/94   99  taxi                          0.00     0.00     0.00    12.50");
    EXPECT_EQ(fewer[108], RULE);
}

}  // namespace

namespace {

// A French form: the same lines in the same columns as the English one of the same sheet,
// the words French, the amounts with the decimal sign of the user's locale; in Quebec the
// provincial tax is the TVQ.
TEST(ClaimForm, InFrenchItIsTheEnglishFormsLayoutWithTheLocalesAmounts) {
    Form f;
    std::strcpy(f.claim.claimant_name, "Zoe Tremblay");
    f.claim.personal_expenses = 12.5f;
    f.sheet.records[0].total = 1234.5;
    f.sheet.records[0].tax_gst = 53.72;
    f.sheet.records[0].pst = 107.16;
    // The byte 93 is an o circumflex in code page 437; in the UTF-8 form it becomes C3 B4.
    std::strcpy(f.sheet.records[0].description, "H\x93tel");
    const std::vector<std::string> english = report_test::crlf_lines(f.bytes());
    // The members are, in order, whether the PST total is asked for, the language and the decimal
    // sign.
    const ClaimFormLayout in_french{true, Language::French, ','};
    const std::vector<std::string> french =
        report_test::crlf_lines(f.bytes(Charset::Utf8, in_french));
    const std::vector<std::string> with_pst =
        report_test::crlf_lines(f.bytes(Charset::Utf8, ClaimFormLayout{true}));
    ASSERT_EQ(french.size(), with_pst.size());
    for (std::size_t i = 0; i < french.size(); ++i) {
        // The words and the amounts differ; the row of each record and the rules do not move.
        if (i >= 9 && i < 29) {
            // Sizes in bytes can be compared here because both forms are UTF-8 with the same
            // description, and a comma takes one byte as a point does.
            EXPECT_EQ(french[i].size(), with_pst[i].size()) << i;
        }
    }
    // The English form was asked for without the PST total, hence one line fewer.
    EXPECT_EQ(english.size() + 1, french.size());
    EXPECT_EQ(french[1], "  Demande de remboursement de frais de voyage");
    EXPECT_EQ(french[2], "  Nom : Zoe Tremblay");
    EXPECT_EQ(french[7],
              "  DATE       N\xC2\xBA  LIBELL\xC3\x89                   TAXE/TPS      TVP    "
              "AUTRE    TOTAL");
    EXPECT_EQ(french[9], "              1  H\xC3\xB4tel                        53,72   107,16"
                         "     0,00  1234,50");
    EXPECT_EQ(french[30], "  Total TAXE/TPS : 53,72");
    EXPECT_EQ(french[31], "  Total TVP : 107,16");
    EXPECT_EQ(french[33], "  D\xC3\xA9penses personnelles : 12,50");
    // The literal is split after A9 because a hex escape takes every hex digit that follows, and
    // the c of the next letters is one. The amount is 1234.50 - 12.50 = 1222.00.
    EXPECT_EQ(french[34], "  Total r\xC3\xA9" "clam\xC3\xA9 : 1222,00");
    EXPECT_EQ(french.back(), "                                            Signature");
    // Where the locale writes a point, so does the form.
    const ClaimFormLayout with_point{false, Language::French, '.'};
    // This layout has no PST total, but that line would come after the tax line, so the tax line
    // is at index 30 either way.
    EXPECT_EQ(report_test::crlf_lines(f.bytes(Charset::Utf8, with_point))[29 + 1],
              "  Total TAXE/TPS : 53.72");
    // Quebec changes the name of the provincial tax, TVP to TVQ; the line keeps its place at index
    // 31.
    const ClaimFormLayout in_quebec{true, Language::FrenchQuebec, ','};
    EXPECT_EQ(report_test::crlf_lines(f.bytes(Charset::Utf8, in_quebec))[31],
              "  Total TVQ : 107,16");
}

}  // namespace
