// F1: splits the tax out of the current record's tax-included amount (total less other):
// one sales tax at a typed rate, GST at 7 percent plus a typed PST rate, or GST only.
#include "calc/sales_tax.h"

#include <cmath>

#include "editor/dialogue.h"

namespace {

// The GST is fixed at 7 percent: a tax-included amount is divided by 107 and times 7.
constexpr double GST_DIVISOR = 107;
constexpr double GST_FACTOR = 7;

// The tax held in a tax-included amount at `rate` percent, evaluated as written.
double tax_included(double amount, double rate) {
    return amount / (rate + 100) * rate;
}

void one_tax(double taxed, double rate, double& tax_gst, double&) {
    tax_gst = tax_included(taxed, rate);
}
void gst_and_pst(double taxed, double rate, double& tax_gst, double& pst) {
    pst = tax_included(taxed, rate);
    tax_gst = (taxed - pst) / GST_DIVISOR * GST_FACTOR;
}
void gst_only(double taxed, double, double& tax_gst, double&) {
    tax_gst = taxed / GST_DIVISOR * GST_FACTOR;
}

// The menu's choices: the letter, the rate asked for (none for GST only), and how the
// tax-included amount is split.
struct TaxChoice {
    char letter;
    const Prompt* rate_prompt;
    void (*split)(double taxed, double rate, double& tax_gst, double& pst);
};

constexpr TaxChoice CHOICES[] = {
    {'A', &SALES_TAX_RATE_PROMPT, one_tax},
    {'B', &PST_RATE_PROMPT, gst_and_pst},
    {'C', nullptr, gst_only},
};

}  // namespace

CommandOutcome sales_tax_command(Console& console, Session& session) {
    show_menu_prompt(console, TAX_MENU);
    const TaxChoice* choice = read_menu_entry(console, CHOICES);
    if (choice == nullptr) return INPUT_ENDED;
    // A rate answer that holds no number keeps the rate typed before.
    if (choice->rate_prompt &&
        ask_number(console, *choice->rate_prompt, session.values.tax_rate) == Reply::Ended) {
        return INPUT_ENDED;
    }

    ExpenseRecord& record = session.sheet.records[session.state.current_record];
    const double taxed = record.total - record.other;
    const double rate = session.values.tax_rate;
    double tax_gst = 0;
    double pst = 0;
    // A rate of -100 (as held in single precision) would divide by zero.
    bool valid = !choice->rate_prompt || session.values.tax_rate != -100.0f;
    if (valid) {
        choice->split(taxed, rate, tax_gst, pst);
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
