// F1: splits the sales tax (one tax, GST and PST, or GST only) out of the current record.
#pragma once

#include "editor/command.h"

CommandOutcome sales_tax_command(Console& console, Session& session);
