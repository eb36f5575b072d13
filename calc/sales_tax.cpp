// F1: splits the tax out of the current record's tax-included amount (total less other):
// one sales tax at a typed rate, GST at 7 percent plus a typed PST rate, or GST only.
#include "calc/sales_tax.h"

#include <cmath>

namespace {

// The GST is fixed at 7 percent: a tax-included amount is divided by 107 and times 7.
constexpr double GST_DIVISOR = 107;
constexpr double GST_FACTOR = 7;

// Waits for A, B or C (either case) and returns it, or 0 once input has ended. Each raw
// code is judged by itself, so a key without a character rings for its leading 0 and its
// scan code is then taken like a character (F7's 65 chooses A).
int read_menu_choice(Console& console) {
    for (;;) {
        int code = console.read_raw_key();
        if (console.input_ended()) return 0;
        if (code >= 'a' && code <= 'z') code -= 32;
        if (code == 'A' || code == 'B' || code == 'C') return code;
        console.ring_bell();
    }
}

// Reads the rate typed after `prompt` into the run's tax rate. False once input has
// ended, so a missing answer changes no record.
bool read_rate(Console& console, Session& session, const char* prompt, int answer_column) {
    console.set_cursor(7, 1);
    console.write(prompt);
    console.set_cursor(7, answer_column);
    console.read_number(session.values.tax_rate);
    return !console.input_ended();
}

// The tax held in a tax-included amount at `rate` percent, evaluated as written.
double tax_included(double amount, double rate) {
    return amount / (rate + 100) * rate;
}

}  // namespace

CommandOutcome sales_tax_command(Console& console, Session& session) {
    console.set_cursor(7, 1);
    console.write("    A=One tax  B=GST+PST  C=GST only   \n");
    console.write("                                       ");
    console.set_cursor(8, 1);
    int choice = read_menu_choice(console);
    if (choice == 0) return {};

    if (choice == 'A' && !read_rate(console, session, "Enter sales tax rate:                 ", 23))
        return {};
    if (choice == 'B' && !read_rate(console, session, "Enter PST rate:                       ", 17))
        return {};

    ExpenseRecord& record = session.sheet.records[session.state.current_record];
    const double taxed = record.total - record.other;
    const double rate = session.values.tax_rate;
    double tax_gst = 0;
    double pst = 0;
    // A rate of -100 (as held in single precision) would divide by zero.
    bool valid = choice == 'C' || session.values.tax_rate != -100.0f;
    if (valid) {
        if (choice == 'A') {
            tax_gst = tax_included(taxed, rate);
        } else if (choice == 'B') {
            pst = tax_included(taxed, rate);
            tax_gst = (taxed - pst) / GST_DIVISOR * GST_FACTOR;
        } else {
            tax_gst = taxed / GST_DIVISOR * GST_FACTOR;
        }
        valid = std::isfinite(tax_gst) && std::isfinite(pst);
    }
    if (valid) {
        record.tax_gst = tax_gst;
        record.pst = pst;
    } else {
        console.ring_bell();
    }

    return {AfterCommand::DateField};
}
