/*
 * Builds the shapes that describe what the onboarding and Settings → Business operations take and
 * give. Larger shapes are put together from smaller ones through their `shape()` calls, so a
 * change to one, such as Branch, also reaches the shapes that nest it. The wizard's steps, staff
 * sizes and form fields are read from the constant arrays of onboarding.hpp, which keeps the
 * contract in line with the code that checks a form. Stored records and their inputs have separate
 * shapes: a bank account must carry an id and a default mark, while its input may omit both.
 */
#include "profile/contract.hpp"

#include "billing/contract.hpp"
#include "core/contract.hpp"
#include "profile/onboarding.hpp"

namespace brisko::contract {

using namespace shapes;

// ---- Workshops -------------------------------------------------------------------

BRISKO_SHAPE(ProfileConstants, object({
                                   {"WORKSHOP_IDS", listOf(text())},
                                   // The GST statuses that have a GSTIN.
                                   {"GSTIN_STATUSES", listOf(GstStatus::shape())},
                                   {"INDIAN_STATES", listOf(text())},
                                   {"WIZARD_STEPS", listOf(WizardStep::shape())},
                                   {"DIAL_CODES", listOf(text())},
                                   {"APP_ID", text()},
                               }))
// A built-in workshop; the restaurant and the agency carry their own lists.
BRISKO_SHAPE(WorkshopTemplate, object({
                                   {"id", text()},
                                   {"name", text()},
                                   {"tagline", text()},
                                   {"labels", object({{"items", text()}, {"addItem", text()}, {"stock", text()}})},
                                   {"modules", listOf(text())},
                                   {"forTypes", listOf(text())},
                                   {"features", listOf(text())},
                                   opt("recipeUnits", listOf(text())),
                                   opt("editorTypes", listOf(text())),
                                   opt("software", listOf(text())),
                                   opt("skillLevels", listOf(text())),
                               }))
// Any business profile, the name included or not.
BRISKO_INLINE_SHAPE(ProfileFields, partialOf(BusinessProfile::shape()))

// ---- The onboarding wizard -----------------------------------------------------------

BRISKO_SHAPE(WizardStep, oneOf(std::vector<std::string>(WIZARD_STEPS.begin(), WIZARD_STEPS.end())))
BRISKO_SHAPE(StaffSize, oneOf(std::vector<std::string>(STAFF_SIZES.begin(), STAFF_SIZES.end())))
// The wizard's form as the page keeps it (and the draft stores it).
BRISKO_SHAPE(WizardForm, [] {
  // Filling the list takes a loop, which a plain `object({...})` expression cannot hold, so a
  // lambda builds the shape and is called on the spot by the `()` after its body.
  std::vector<Member> members;
  // Runs over the same array as wizardForm, so a name added to WIZARD_FORM_FIELDS enters the
  // contract by itself. It also needs a limit in wizardFieldLimit: that gives 0 for a name it does
  // not know, and wizardForm would then drop every non-empty text of the field.
  for (std::string_view name : WIZARD_FORM_FIELDS) {
    // Two fields accept a closed set of words: `staff` takes "solo", "small" or "team", and
    // `gstStatus` takes the GST statuses. The rest are free text, even `pin` and `phone`, because
    // a half-typed value must still fit the form; wizardStepError judges the PIN code later.
    // Another field with fixed choices needs a branch here and a matching test in wizardForm.
    const Shape value = name == "staff" ? StaffSize::shape() : name == "gstStatus" ? GstStatus::shape() : text();
    // Each member is optional because wizardForm leaves out what is absent or not acceptable, and
    // a fresh start may fill in just `first`, `last` and `email`, or nothing. Required members
    // would make such forms break the shape.
    members.push_back(opt(std::string(name), value));
  }
  // The list is not used again, so it is moved into the shape instead of being copied.
  return object(std::move(members));
}())
BRISKO_SHAPE(WizardStart,
             object({{"step", WizardStep::shape()}, {"form", WizardForm::shape()}, {"resumed", boolean()}}))
// Which field holds a step back, and the sentence to show under it.
BRISKO_SHAPE(FieldRefusal, object({{"field", text()}, {"error", text()}}))

// ---- Settings → Business --------------------------------------------------------------

BRISKO_SHAPE(BankAccount, object({
                              {"id", text()},
                              {"bankName", text()},
                              {"accountNumber", text()},
                              {"ifsc", text()},
                              {"branch", text()},
                              {"accountHolder", text()},
                              {"upiId", text()},
                              {"isDefault", boolean()},
                          }))
BRISKO_SHAPE(BankAccountInput, object({
                                   opt("id", text()),
                                   {"bankName", text()},
                                   {"accountNumber", text()},
                                   {"ifsc", text()},
                                   opt("branch", text()),
                                   opt("accountHolder", text()),
                                   opt("upiId", text()),
                                   opt("isDefault", boolean()),
                               }))
BRISKO_SHAPE(Branch, object({
                         {"id", text()},
                         {"name", text()},
                         {"addrLine", text()},
                         {"city", text()},
                         {"state", text()},
                         {"pin", text()},
                         {"landmark", text()},
                         {"phone", text()},
                     }))
BRISKO_SHAPE(BranchInput, object({
                              opt("name", text()),
                              opt("addrLine", text()),
                              opt("city", text()),
                              opt("state", text()),
                              opt("pin", text()),
                              opt("landmark", text()),
                              opt("phone", text()),
                          }))
BRISKO_SHAPE(ProfilePatch, recordOf(either({text(), number(), boolean(), null()})))
// The mailbox password never comes back; `smtpPassSet` says whether one is kept.
BRISKO_SHAPE(BusinessSettingsView,
             object({
                 // The profile without its secrets; its branches as addBranch keeps them.
                 {"profile", object({{"name", text()}, opt("branches", listOf(Branch::shape()))}, true)},
                 {"smtpPassSet", boolean()},
                 {"bankAccounts", listOf(BankAccount::shape())},
                 {"upiPayload", text()},
                 {"mail", object({{"linked", boolean()}, {"sending", boolean()}, {"sender", text()}})},
                 {"dialCodes", listOf(text())},
                 {"states", listOf(text())},
                 // The GSTIN's state when the profile names another.
                 {"gstinStateMismatch", nullable(object({{"gstinState", text()}, {"state", text()}}))},
                 {"onlyBusiness", boolean()},
             }))
BRISKO_SHAPE(SettingsOverview, object({{"owner", boolean()}, {"lastSaved", nullable(text())}}))
BRISKO_INLINE_SHAPE(TeamMode, oneOf({"team", "individual"}))

}  // namespace brisko::contract
