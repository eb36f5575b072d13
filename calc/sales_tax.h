// F1: splits the sales tax (one tax, GST and PST, or GST only) out of the current record.
#pragma once

#include "calc/formulas/tax_split.h"
#include "editor/command.h"

// `rules`: the GST rate, what the PST is charged on and whether parts are rounded.
Answer<CommandOutcome> sales_tax_command(Console& console, Session& session, const TaxRules& rules);
