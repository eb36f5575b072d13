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
// Cuts the final path component of `file_name` at its last '.' after any leading dots
// and appends `extension`.
void replace_extension(std::string& file_name, std::string_view extension);
// The same name with `extension`, as a value: a report's name, made from the sheet's.
std::string with_extension(std::string_view file_name, std::string_view extension);
