// The claim answers normalised once, for the questionnaire and the command line alike.
#include "report/formats/claim_answers.h"

#include <cstring>

#include "text/ascii.h"

namespace {
// An answer longer than its room keeps what fits, before the zero byte.
template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
    std::size_t kept = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), kept);
    field[kept] = '\0';
}
}  // namespace

void take_claim_answers(const ClaimAnswers& answers, ClaimDetails& claim) {
    if (answers.claimant_name) put(claim.claimant_name, *answers.claimant_name);
    if (answers.company_name) {
        put(claim.company_name, *answers.company_name);
        raise_ascii(claim.company_name, std::strlen(claim.company_name));
    }
    if (answers.claim_date) put(claim.claim_date, *answers.claim_date);
    if (answers.travel_purpose) put(claim.travel_purpose, *answers.travel_purpose);
    if (answers.personal_expenses) claim.personal_expenses = *answers.personal_expenses;
}
