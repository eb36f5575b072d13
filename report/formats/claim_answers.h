// The claim questionnaire's answers as the claim form holds them, the same whether they
// were typed at F4's questions or given to --form: each text cut to its room, the company
// raised to capitals, the personal expenses as the number reader read them.
#pragma once

#include <optional>
#include <string_view>

#include "sheet/claim_details.h"

// Answers as code page 437 text (what the keyboard or the command line gave, with the
// characters the code page lacks already left out); one not given leaves its field as
// it was.
struct ClaimAnswers {
    std::optional<std::string_view> claimant_name = std::nullopt;
    std::optional<std::string_view> company_name = std::nullopt;
    std::optional<std::string_view> claim_date = std::nullopt;
    std::optional<std::string_view> travel_purpose = std::nullopt;
    std::optional<float> personal_expenses = std::nullopt;
};

void take_claim_answers(const ClaimAnswers& answers, ClaimDetails& claim);
