// The year's totals: each line's sums equal, to the cent, the totals the claim form gives
// for the same records (amounts whose sum depends on the order they are added in
// included), the records that count, the province lines in the order met, and the table
// and the CSV byte for byte.
#include "report/formats/year_totals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "report/formats/claim_form.h"
#include "report/formats/report_text.h"

namespace {

// A sheet whose record `i` holds `base` * (i + 1) and amounts that a sum rounds differently
// by the order of its additions: 0.1 and 0.2 lose a bit, 1e15 swallows a cent.
ExpenseSheet awkward_sheet(const char* name, double base) {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.file_name = name;
    for (int i = 0; i < RECORD_COUNT; i += 2) {
        ExpenseRecord& r = sheet.records[i];
        r.total = base * (i + 1) + 0.1;
        r.other = 0.2 * i;
        r.tax_gst = base / 3 + 0.005;
        r.pst = i == 4 ? 1e15 : 0.015 * i;
    }
    return sheet;
}

// The form's totals of `rows`, as it writes them: TAX/GST, PST, expenses.
std::vector<std::string> form_totals(const std::vector<ExpenseRecord>& rows) {
    const std::string form =
        write_trip_claim_form(rows, ClaimDetails{}, Charset::Utf8, {.pst_total = true});
    std::vector<std::string> totals;
    for (const char* label : {"Total TAX/GST: ", "Total PST: ", "Total expenses: "}) {
        const std::size_t at = form.find(label) + std::strlen(label);
        totals.push_back(form.substr(at, form.find("\r\n", at) - at));
    }
    return totals;
}

std::vector<std::string> line_totals(const TotalsLine& line) {
    return {report_format("%.2f", line.sums.tax_gst), report_format("%.2f", line.sums.pst),
            report_format("%.2f", line.sums.total)};
}

TEST(YearTotals, EachLineIsTheClaimFormsTotalsToTheCent) {
    const ExpenseSheet sheets[] = {awkward_sheet("QC1.FLW", 0.7), awkward_sheet("BC.FLW", 1e9),
                                   awkward_sheet("QC2.FLW", 3.3), awkward_sheet("NONE.FLW", 0.01)};
    const char* provinces[] = {"QC", "BC", "QC", ""};
    YearTotals totals;
    std::vector<ExpenseRecord> all, quebec;
    for (int s = 0; s < 4; ++s) {
        add_to_year_totals(totals, sheets[s], provinces[s], s == 1 ? "GST and PST" : "x");
        all.insert(all.end(), std::begin(sheets[s].records), std::end(sheets[s].records));
        if (s != 1 && s != 3) {
            quebec.insert(quebec.end(), std::begin(sheets[s].records), std::end(sheets[s].records));
        }
    }
    ASSERT_EQ(totals.sheets.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(sheets[s].file_name);
        const std::vector<ExpenseRecord> own(std::begin(sheets[s].records),
                                             std::end(sheets[s].records));
        EXPECT_EQ(line_totals(totals.sheets[s]), form_totals(own));
        EXPECT_EQ(totals.sheets[s].records, 10);
    }
    // The provinces in the order first met; a sheet of none is a line of its own.
    ASSERT_EQ(totals.provinces.size(), 3u);
    EXPECT_EQ(totals.provinces[0].province, "QC");
    EXPECT_EQ(totals.provinces[1].province, "BC");
    EXPECT_EQ(totals.provinces[1].file, "GST and PST");
    EXPECT_EQ(totals.provinces[2].province, "none");
    EXPECT_EQ(line_totals(totals.provinces[0]), form_totals(quebec));
    EXPECT_EQ(totals.provinces[0].records, 20);
    EXPECT_EQ(line_totals(totals.all), form_totals(all));
    EXPECT_EQ(totals.all.records, 40);
    // Summed sheet by sheet, the all line would miss the form's cent: the order counts.
    double by_sheet = 0;
    for (const TotalsLine& line : totals.sheets) by_sheet += line.sums.pst;
    EXPECT_NE(by_sheet, totals.all.sums.pst);
}

TEST(YearTotals, TheTableAndTheCsvByteForByte) {
    ExpenseSheet hotel;
    make_blank_sheet(hotel);
    hotel.file_name = "trips/montréal/HOTEL.FLW";
    hotel.records[0].total = 281.69;
    hotel.records[0].tax_gst = 12.25;
    hotel.records[0].pst = 24.44;
    hotel.records[5].pst = -0.5;  // an amount alone makes a record count
    ExpenseSheet odd;
    make_blank_sheet(odd);
    odd.file_name = "a, \"b\".FLW";
    odd.records[19].total = 52.5;
    odd.records[19].other = 2.5;
    odd.records[19].tax_gst = 2.5;
    YearTotals totals;
    add_to_year_totals(totals, hotel, "QC", "GST and QST");
    add_to_year_totals(totals, odd, "AB", "GST");

    EXPECT_EQ(write_year_totals(totals, Charset::Utf8),
              "KIND      FILE                      PROVINCE RECORDS        TOTAL        OTHER"
              "      TAX/GST          PST\n"
              "sheet     trips/montréal/HOTEL.FLW  QC             2       281.69         0.00"
              "        12.25        23.94\n"
              "sheet     a, \"b\".FLW                AB             1        52.50         2.50"
              "         2.50         0.00\n"
              "province  GST and QST               QC             2       281.69         0.00"
              "        12.25        23.94\n"
              "province  GST                       AB             1        52.50         2.50"
              "         2.50         0.00\n"
              "all                                                3       334.19         2.50"
              "        14.75        23.94\n");
    EXPECT_EQ(write_year_totals_csv(totals, Charset::Utf8),
              "KIND,FILE,PROVINCE,RECORDS,TOTAL,OTHER,TAX/GST,PST\r\n"
              "sheet,trips/montréal/HOTEL.FLW,QC,2,281.69,0.00,12.25,23.94\r\n"
              "sheet,\"a, \"\"b\"\".FLW\",AB,1,52.50,2.50,2.50,0.00\r\n"
              "province,GST and QST,QC,2,281.69,0.00,12.25,23.94\r\n"
              "province,GST,AB,1,52.50,2.50,2.50,0.00\r\n"
              "all,,,3,334.19,2.50,14.75,23.94\r\n");
    // In French the table is headed in French, each column as wide as its widest; the CSV's
    // header stays the one the scripts look its columns up by.
    const std::string french = write_year_totals(totals, Charset::Utf8, Language::French);
    EXPECT_EQ(french.substr(0, french.find('\n')),
              "TYPE      FICHIER                   PROVINCE FICHES        TOTAL        AUTRE"
              "     TAXE/TPS          TVP");
    EXPECT_NE(french.find("\nall                                               3       334.19"),
              std::string::npos)
        << french;
    // A byte of a name that could steer a terminal does not get through.
    odd.file_name = "\x1b[2J.FLW";
    YearTotals hostile;
    add_to_year_totals(hostile, odd, "", "");
    EXPECT_NE(write_year_totals(hostile, Charset::Ascii).find("sheet     ?[2J.FLW  none"),
              std::string::npos)
        << write_year_totals(hostile, Charset::Ascii);
}

}  // namespace
