// F4: the output menu, the claim questionnaire, and writing a report named after the sheet.
#pragma once

#include <string>
#include <string_view>

#include "editor/command.h"
#include "report/formats/claim_form.h"

// `form`: the claim form's layout, as the settings give it.
Answer<CommandOutcome> output_command(Console& console, Session& session,
                                      const ClaimFormLayout& form = {});
// The claim questionnaire until the answers are confirmed.
Answer<> ask_claim_details(Console& console, Session& session);
