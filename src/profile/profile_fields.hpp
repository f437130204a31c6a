#pragma once
// The business profile's own fields and the limits of each: the one place a
// settings edit, a new business's profile, a bank account, a branch and the
// wizard's form are checked before anything is kept. A field the profile
// does not have is refused with a sentence; stored profiles keep whatever
// they already hold (older fields are read as before), only new values pass
// through here.
//
// Every function here is pure.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

// A settings edit checked and kept in the profile's forms: texts within
// their length, phone and PIN code digits (at most 12 and 6), the GSTIN
// upper-case without spaces (15), the mailbox password without spaces, the
// mailbox address and UPI id trimmed, choices (sells, mode, staffMode,
// gstStatus, dialCode, workshop) one of their words, pictures image data
// addresses. A null clears a text. Fields other operations keep (bank
// accounts, branches, the counter's godown) and fields the profile does not
// have are refused with a sentence.
Result<Json> checkedProfilePatch(const Json& patch);

// A new business's profile (what the wizard's onboardingProfile gives, or a
// caller's own), checked as a settings edit is; the lists other operations
// keep may come only empty.
Result<Json> checkedNewProfile(const Json& profile);

// A bank account or a branch as typed: null when its texts are within their
// limits, else the sentence. Phone and PIN code digits are cut as the profile's are.
std::optional<std::string> bankAccountRefusal(const Json& input);
std::optional<std::string> branchRefusal(const Json& input);

// The longest text the wizard's form keeps in `field` (its draft is cut to it).
size_t wizardFieldLimit(std::string_view field);

}  // namespace brisko
