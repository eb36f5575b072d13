// The claim answers normalised once, for the questionnaire and the command line alike.
#include "report/formats/claim_answers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "report/formats/report_text.h"
#include "text/ascii.h"

namespace {
// take_claim_text bounds its copy by the row's width alone, so a width larger than its member
// would let it write past the field. These checks stop the build when the two differ; they go by
// row position, so reordering the table means reordering them.
static_assert(CLAIM_QUESTIONS[0].width == sizeof ClaimDetails::claimant_name);
static_assert(CLAIM_QUESTIONS[1].width == sizeof ClaimDetails::company_name);
static_assert(CLAIM_QUESTIONS[2].width == sizeof ClaimDetails::claim_date);
static_assert(CLAIM_QUESTIONS[3].width == sizeof ClaimDetails::travel_purpose);

// The text field `field` names, or nullptr for the amount.
char* text_field(ClaimField field, ClaimDetails& claim) {
    switch (field) {
        case ClaimField::ClaimantName:
            return claim.claimant_name;
        case ClaimField::CompanyName:
            return claim.company_name;
        case ClaimField::ClaimDate:
            return claim.claim_date;
        case ClaimField::TravelPurpose:
            return claim.travel_purpose;
        case ClaimField::PersonalExpenses:
            break;
    }
    return nullptr;
}
}  // namespace

const ClaimQuestion* claim_question_for(std::string_view option) {
    for (const ClaimQuestion& question : CLAIM_QUESTIONS) {
        if (question.option == option) return &question;
    }
    return nullptr;
}

void take_claim_text(const ClaimQuestion& question, std::string_view text, ClaimDetails& claim) {
    char* field = text_field(question.field, claim);
    // The amount's row ends here. A width of 0 must not go further either: the unsigned width - 1
    // would wrap to a huge limit.
    if (field == nullptr || question.width == 0) return;
    // One byte stays free for the zero: at a width of 40, a text of 50 keeps 39 and a text of 5
    // keeps all 5.
    std::size_t kept = text.size() < question.width - 1 ? text.size() : question.width - 1;
    std::memcpy(field, text.data(), kept);
    field[kept] = '\0';
    // Comes after the zero byte is set, since strlen looks for it.
    if (question.field == ClaimField::CompanyName) raise_ascii(field, std::strlen(field));
}

void clear_claim_texts(ClaimDetails& claim) {
    for (const ClaimQuestion& question : CLAIM_QUESTIONS) take_claim_text(question, "", claim);
}

std::optional<float> personal_expenses_from(double amount) {
    // Beyond a float's range (or no number) there is no float to compare.
    if (!(std::fabs(amount) <= std::numeric_limits<float>::max())) return std::nullopt;
    const float held = static_cast<float>(amount);
    // The cents as the claim form writes them, of the amount typed and of the one kept.
    if (two_decimals(amount) != two_decimals(static_cast<double>(held))) return std::nullopt;
    return held;
}
