// F1: splits the tax out of the current record's tax-included amount (total less other):
// one sales tax at a typed rate, GST plus a typed PST rate, or GST only, under the rules
// the settings give. Until a rate is typed in the run, the settings' starting rate serves.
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

Answer<CommandOutcome> sales_tax_command(Console& console, Session& session,
                                         const SalesTaxSettings& settings) {
    Answer<const TaxChoice*> chosen = choose_entry(console, TAX_MENU, CHOICES);
    if (chosen.ended()) return ENDED;
    const TaxChoice* choice = *chosen;
    if (choice->rate_prompt) {
        Answer<float> rate = ask_number(console, *choice->rate_prompt);
        if (rate.ended()) return ENDED;
        // A rate answer that holds no number keeps the rate typed before.
        if (rate.given()) session.values.tax_rate = *rate;
    }
    const float rate = session.values.tax_rate.value_or(settings.starting_rate);

    ExpenseRecord& record = session.sheet.records[session.state.current_record];
    // A refused split (a rate of -100, a part that is not finite) leaves the record alone.
    if (std::optional<TaxParts> parts =
            choice->split(record.total - record.other, rate, settings.rules)) {
        record.tax_gst = parts->tax_gst;
        record.pst = parts->pst;
    } else {
        console.ring_bell();
    }

    return CommandOutcome{AfterCommand::DateField};
}
