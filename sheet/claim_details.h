// The details a claim form asks for once per run: who claims, for which company, when and
// why, and the personal part of the expenses. Never saved with the sheet.
#pragma once

#include <cstddef>

inline constexpr std::size_t CLAIM_TEXT_SIZE = 42;    // 41 characters and a zero byte
inline constexpr std::size_t PURPOSE_TEXT_SIZE = 72;  // 71 characters and a zero byte

struct ClaimDetails {
    char claimant_name[CLAIM_TEXT_SIZE] = {};
    char company_name[CLAIM_TEXT_SIZE] = {};
    char claim_date[CLAIM_TEXT_SIZE] = {};
    char travel_purpose[PURPOSE_TEXT_SIZE] = {};
    float personal_expenses = 0;
};
