// F1: splits the sales tax (one tax, GST and PST, or GST only) out of the current record.
#pragma once

#include "calc/formulas/tax_split.h"
#include "editor/command.h"

// What F1 takes from the settings, all of it in this one value: the rules it splits by (the
// GST rate, what the PST is charged on, whether parts are rounded) and the rate it uses
// while none has been typed in the run.
struct SalesTaxSettings {
    TaxRules rules;
    float starting_rate = 0;
};

Answer<CommandOutcome> sales_tax_command(Console& console, Session& session,
                                         const SalesTaxSettings& settings);
