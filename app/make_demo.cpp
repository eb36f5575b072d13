// Writes the demo sheet, a three-day business trip, with the program's own record and file
// code, so that `make run` has something realistic to show.
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/formulas/mileage_line.h"
#include "calc/formulas/tax_split.h"
#include "sheet/sheet.h"
#include "sheet/sheet_file.h"

namespace {
void set_text(char* field, std::size_t size, const char* text) {
    std::size_t length = std::strlen(text);
    if (length > size - 1) length = size - 1;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

void add(ExpenseSheet& sheet, int index, const char* date, const char* description, double total,
         double other, double tax_gst, double pst) {
    ExpenseRecord& record = sheet.records[index];
    set_text(record.date, DATE_SIZE, date);
    set_text(record.description, DESCRIPTION_SIZE, description);
    record.total = total;
    record.other = other;
    record.tax_gst = tax_gst;
    record.pst = pst;
}

// A record whose tax parts are split out as F1 does it under the first version's rules.
void add_taxed(ExpenseSheet& sheet, int index, const char* date, const char* description,
               double total, double other,
               std::optional<TaxParts> (*split)(double, float, const TaxRules&), float rate = 0) {
    const TaxParts parts = split(total - other, rate, TaxRules{}).value_or(TaxParts{});
    add(sheet, index, date, description, total, other, parts.tax_gst, parts.pst);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: flowe-demo <output file>\n");
        return 1;
    }
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    sheet.file_name = argv[1];
    sheet.odometer_start = 48210.5f;

    add_taxed(sheet, 0, "03/14/95", "Harbour Inn, 2 nights", 268.45, 12.00, split_gst_and_pst, 8);
    add_taxed(sheet, 1, "03/14/95", "Dinner with client", 86.20, 0, split_gst_only);
    add_taxed(sheet, 2, "03/15/95", "Breakfast", 11.75, 0, split_gst_only);
    add_taxed(sheet, 3, "03/15/95", "Taxi to plant", 23.50, 2.00, split_gst_only);
    add_taxed(sheet, 4, "03/15/95", "Lunch", 18.40, 0, split_gst_only);
    add(sheet, 5, "03/16/95", "Parking", 14.00, 14.00, 0, 0);
    // 412 km at 0.31 a kilometre, as F3 b writes it.
    set_text(sheet.records[6].date, DATE_SIZE, "03/16/95");
    put_mileage_line(mileage_line(sheet.odometer_start, 48622.5f, 0.31f, MileageUnit::Kilometres),
                     sheet.records[6]);

    SaveOutcome saved = save_sheet(sheet, {});
    if (saved.result != SaveResult::Saved) {
        std::fprintf(stderr, "flowe-demo: cannot write %s: %s\n", argv[1],
                     std::strerror(saved.error));
        return 1;
    }
    return 0;
}
