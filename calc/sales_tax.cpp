// F1: splits the tax out of the current record's tax-included amount (total less other):
// one sales tax at a typed rate, GST plus a typed PST rate, or GST only, under the run's
// tax rules.
#include "calc/sales_tax.h"

#include "console/menu_choice.h"

namespace {

// Reads the rate typed after `prompt` into the run's tax rate. False once input has
// ended, so a missing answer changes no record.
bool read_rate(Console& console, Session& session, const char* prompt, int answer_column) {
    console.set_cursor(7, 1);
    console.write(prompt);
    console.set_cursor(7, answer_column);
    console.read_number(session.values.tax_rate);
    return !console.input_ended();
}

// The menu's choices: the letter, the rate asked for (none for GST only) with the column
// its answer is typed at, and how the tax-included amount is split.
struct TaxChoice {
    char letter;
    const char* rate_prompt;
    int answer_column;
    std::optional<TaxParts> (*split)(double taxed, float rate, const TaxRules& rules);
};

constexpr TaxChoice CHOICES[] = {
    {'A', "Enter sales tax rate:                 ", 23, split_one_tax},
    {'B', "Enter PST rate:                       ", 17, split_gst_and_pst},
    {'C', nullptr, 0, split_gst_only},
};

}  // namespace

CommandOutcome sales_tax_command(Console& console, Session& session, const TaxRules& rules) {
    console.set_cursor(7, 1);
    console.write("    A=One tax  B=GST+PST  C=GST only   \n");
    console.write("                                       ");
    console.set_cursor(8, 1);
    const TaxChoice* choice = read_menu_entry(console, CHOICES);
    if (choice == nullptr) return {};
    if (choice->rate_prompt &&
        !read_rate(console, session, choice->rate_prompt, choice->answer_column)) {
        return {};
    }

    ExpenseRecord& record = session.sheet.records[session.state.current_record];
    // A refused split (a rate of -100, a part that is not finite) leaves the record alone.
    if (std::optional<TaxParts> parts =
            choice->split(record.total - record.other, session.values.tax_rate, rules)) {
        record.tax_gst = parts->tax_gst;
        record.pst = parts->pst;
    } else {
        console.ring_bell();
    }

    return {AfterCommand::DateField};
}
