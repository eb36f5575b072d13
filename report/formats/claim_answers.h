// The claim questionnaire's answers as the claim form holds them, the same whether they
// were typed at F4's questions or given to --form: one table names each answer's option,
// question, field and width, and each text is cut to its field, the company raised to
// capitals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sheet/claim_details.h"
#include "text/wording.h"

enum class ClaimField : uint8_t {
    ClaimantName,
    CompanyName,
    ClaimDate,
    TravelPurpose,
    PersonalExpenses,  // the one amount; the others are texts
};

struct ClaimQuestion {
    std::string_view option;  // --form's option that gives the answer
    Wording prompt;           // F4's question; the answer is typed on the line below it
    ClaimField field;
    std::size_t width;  // a text field's bytes, its zero byte included (0 for the amount)
};

// The answers in the questionnaire's order.
inline constexpr ClaimQuestion CLAIM_QUESTIONS[] = {
    {"--name", Wording::ClaimName, ClaimField::ClaimantName, CLAIM_TEXT_SIZE},
    {"--company", Wording::ClaimCompany, ClaimField::CompanyName, CLAIM_TEXT_SIZE},
    {"--date", Wording::ClaimDate, ClaimField::ClaimDate, CLAIM_TEXT_SIZE},
    {"--purpose", Wording::ClaimPurpose, ClaimField::TravelPurpose, PURPOSE_TEXT_SIZE},
    {"--personal", Wording::ClaimPersonal, ClaimField::PersonalExpenses, 0},
};

// The question whose answer --form's `option` gives; nullptr for none.
const ClaimQuestion* claim_question_for(std::string_view option);

// A text answer, as code page 437 text (what the keyboard or the command line gave, with
// the characters the code page lacks already left out), into its field: what fits before
// the zero byte is kept.
void take_claim_text(const ClaimQuestion& question, std::string_view text, ClaimDetails& claim);
// Every text emptied, so answers cut short show nothing of an earlier claim; the amount
// stays.
void clear_claim_texts(ClaimDetails& claim);

// The personal expenses are single precision, as they have always been kept: an amount
// (read at double precision) is taken only when the float holds it to the cent, that is
// when the amount and the float's value come out the same with two decimals, as the claim
// form writes them. Every amount to the cent up to 131071.99 is held (below 2^17 a float
// is finer than a cent); above it only those that fall on a float, such as 131072.50 or
// 10000000000, while 1234567.89 (1234567.875, shown 1234567.88) and 16777217 (16777216)
// are not, nor an amount beyond a float's range. The float, or nothing for those.
std::optional<float> personal_expenses_from(double amount);
