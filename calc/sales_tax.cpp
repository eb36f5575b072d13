// F1: splits the tax out of the current record's tax-included amount (total less other):
// one sales tax at a typed rate, GST plus a typed PST rate, or GST only, under the run's
// tax rules.
#include "calc/sales_tax.h"

#include "editor/dialogue.h"

namespace {

// The menu's choices: the letter, the rate asked for (none for GST only), and how the
// tax-included amount is split.
struct TaxChoice {
    char letter;
    const Prompt* rate_prompt;
    std::optional<TaxParts> (*split)(double taxed, float rate, const TaxRules& rules);
};

constexpr TaxChoice CHOICES[] = {
    {'A', &SALES_TAX_RATE_PROMPT, split_one_tax},
    {'B', &PST_RATE_PROMPT, split_gst_and_pst},
    {'C', nullptr, split_gst_only},
};

}  // namespace

CommandOutcome sales_tax_command(Console& console, Session& session, const TaxRules& rules) {
    show_menu_prompt(console, TAX_MENU);
    const TaxChoice* choice = read_menu_entry(console, CHOICES);
    if (choice == nullptr) return INPUT_ENDED;
    // A rate answer that holds no number keeps the rate typed before.
    if (choice->rate_prompt &&
        ask_number(console, *choice->rate_prompt, session.values.tax_rate) == Reply::Ended) {
        return INPUT_ENDED;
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
