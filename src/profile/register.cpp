// Onboarding and the business profile: workshops and layouts, the wizard
// and its draft, and the edits of Settings → Business.
#include "bridge/registry.hpp"
#include "core/contract.hpp"
#include "core/session.hpp"
#include "core/store.hpp"
#include "profile/business_profile.hpp"
#include "profile/contract.hpp"
#include "profile/onboarding.hpp"
#include "profile/workshops.hpp"

namespace brisko {

namespace {

using namespace contract;

Json orEmpty(const std::optional<In<WizardForm>>& form) { return form ? form->value : Json::object(); }

// `read` of the profile argument, or of the open business's profile when none is given.
template <class Read>
auto aboutProfile(OpContext& c, const std::optional<In<ProfileFields>>& profile, Read read) {
  return profile ? read(profile->value) : read(c.store.getState().value("business"));
}

// Answers about the business's profile when none is given: they follow it.
Policy aboutTheProfile() { return device().following({"business"}); }

void registerWorkshops(Registry& r) {
  r.op("profileConstants", {}, pure(), [] {
    Json workshops = Json::array(), states = Json::array(), steps = Json::array();
    for (auto id : WORKSHOP_IDS) workshops.push_back(id);
    for (auto s : INDIAN_STATES) states.push_back(s);
    for (auto s : WIZARD_STEPS) steps.push_back(s);
    Json withGstin = Json::array();
    for (const char* s : {"registered", "unregistered", "composition", "unsure"})
      if (gstStatusHasGstin(s)) withGstin.push_back(s);
    return Out<ProfileConstants>(Json{{"WORKSHOP_IDS", workshops},
                                      {"GSTIN_STATUSES", withGstin},
                                      {"INDIAN_STATES", states},
                                      {"WIZARD_STEPS", steps},
                                      {"DIAL_CODES", dialCodes()},
                                      {"APP_ID", APP_ID}});
  });
  r.op("workshopForType", {"type"}, pure(), [](const std::string& type) { return workshopForType(type); });
  r.op("layoutFor", {"profile"}, aboutTheProfile(),
       [](OpContext& c, std::optional<In<ProfileFields>> profile) {
         return aboutProfile(c, profile, [](const auto& p) { return layoutFor(p); });
       });
  r.op("isJewelleryBiz", {"profile"}, aboutTheProfile(),
       [](OpContext& c, std::optional<In<ProfileFields>> profile) {
         return aboutProfile(c, profile, [](const auto& p) { return isJewelleryBiz(p); });
       });
  r.op("bundledTemplate", {"id"}, pure(),
       [](const std::string& id) { return Out<WorkshopTemplate>(bundledTemplate(id)); });
}

void registerWizard(Registry& r) {
  // The draft within 7 days, else a fresh form: the device keeps the draft.
  r.op("onboardingStart", {}, device(), [](OpContext& c) { return Out<WizardStart>(wizardStart(c.store, c.storage)); });
  r.op("saveOnboardingDraft", {"step", "form"}, device(),
       [](OpContext& c, Choice<WizardStep> step, std::optional<In<WizardForm>> form) {
         return saveWizardDraft(c.store, c.storage, step.value, orEmpty(form));
       });
  r.op("clearOnboardingDraft", {}, device(), [](OpContext& c) { return clearWizardDraft(c.store, c.storage); });
  // The field that holds the step back, or null.
  r.op("onboardingStepError", {"step", "form"}, pure(),
       [](Choice<WizardStep> step, std::optional<In<WizardForm>> form) -> std::optional<Out<FieldRefusal>> {
         Json refusal = wizardStepError(step.value, orEmpty(form));
         if (refusal.is_null()) return std::nullopt;
         return Out<FieldRefusal>(std::move(refusal));
       });
  // The business profile to pass to createBusiness.
  r.op("onboardingProfile", {"form"}, pure(),
       [](std::optional<In<WizardForm>> form) { return Out<BusinessProfile>(wizardProfile(orEmpty(form))); });
}

// The settings pages are the owner's.
void registerBusinessSettings(Registry& r) {
  const Policy change = changes(ownerOnly());
  r.op("setBusiness", {"patch"}, change,
       [](OpContext& c, In<ProfilePatch> patch) { return setBusiness(c.store, patch.value); });
  r.op("businessSettings", {}, reads(ownerOnly(), {"business", "businesses"}),
       [](OpContext& c) { return Out<BusinessSettingsView>(businessSettings(c.store)); });
  // What the settings home shows; asked whoever is working, locked or not.
  r.op("settingsOverview", {}, device().following({"locked", "session", "lastSaved"}), [](OpContext& c) {
    const State& s = c.store.getState();
    const bool owner = s.value("locked") == false && isOwnerSession(s);
    return Out<SettingsOverview>(Json{{"owner", owner}, {"lastSaved", toJson(s.value("lastSaved"))}});
  });
  r.op("saveBankAccount", {"account"}, change,
       [](OpContext& c, In<BankAccountInput> account) { return saveBankAccount(c.store, account.value); });
  r.op("deleteBankAccount", {"id"}, change,
       [](OpContext& c, const std::string& id) { return deleteBankAccount(c.store, id); });
  r.op("setDefaultBankAccount", {"id"}, change,
       [](OpContext& c, const std::string& id) { return setDefaultBankAccount(c.store, id); });
  r.op("addBranch", {"branch"}, change,
       [](OpContext& c, In<BranchInput> branch) { return addBranch(c.store, branch.value); });
  r.op("deleteBranch", {"id"}, change, [](OpContext& c, const std::string& id) { return deleteBranch(c.store, id); });
  r.op("setTeamMode", {"mode"}, change,
       [](OpContext& c, Choice<TeamMode> mode) { return setTeamMode(c.store, c.storage, mode.value); });
  // The UPI QR text; the payee's name falls back to the business's.
  r.op("upiPayload", {"upiId", "name"}, aboutTheProfile(),
       [](OpContext& c, const std::string& upiId, const std::string& name) {
         return upiPayload(upiId, name, textField(c.store.getState().value("business"), "name"));
       });
}

}  // namespace

void registerProfileOperations(Registry& r) {
  registerWorkshops(r);
  registerWizard(r);
  registerBusinessSettings(r);
}

}  // namespace brisko
