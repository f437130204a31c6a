// Onboarding and the business profile: workshops and layouts, the wizard
// and its draft, and the edits of Settings → Business.
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "profile/business_profile.hpp"
#include "profile/onboarding.hpp"
#include "profile/workshops.hpp"

namespace brisko {

namespace {

template <class T>
Result<Json> toJson(Result<T> r) {
  if (!r.ok()) return Error{r.error()};
  return Json(std::move(r).value());
}

// The profile argument, or the open business's profile when none is given.
Json profileArg(OpContext& c, const Args& a) {
  if (a.has(0) && !a.at(0).is_null()) return a.object(0, "the business profile");
  return c.store.getState().value("business");
}

void registerWorkshops(Registry& r) {
  r.add("profileConstants", [](OpContext&, const Args&) -> Result<Json> {
    Json workshops = Json::array(), states = Json::array(), steps = Json::array();
    for (auto id : WORKSHOP_IDS) workshops.push_back(id);
    for (auto s : INDIAN_STATES) states.push_back(s);
    for (auto s : WIZARD_STEPS) steps.push_back(s);
    return Json{{"WORKSHOP_IDS", workshops}, {"INDIAN_STATES", states}, {"WIZARD_STEPS", steps},
                {"DIAL_CODES", dialCodes()}, {"APP_ID", APP_ID}};
  });
  r.add("workshopForType", [](OpContext&, const Args& a) -> Result<Json> { return Json(workshopForType(a.text(0))); });
  r.add("layoutFor", [](OpContext& c, const Args& a) -> Result<Json> { return Json(layoutFor(profileArg(c, a))); });
  r.add("isJewelleryBiz", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(isJewelleryBiz(profileArg(c, a)));
  });
  r.add("bundledTemplate", [](OpContext&, const Args& a) -> Result<Json> { return bundledTemplate(a.text(0)); });
}

void registerWizard(Registry& r) {
  // onboardingStart() -> {step, form, resumed}: the draft within 7 days, else a fresh form.
  r.add("onboardingStart", [](OpContext& c, const Args&) -> Result<Json> { return wizardStart(c.store, c.storage); });
  r.add("saveOnboardingDraft", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(saveWizardDraft(c.store, c.storage, a.text(0), a.objectOrEmpty(1, "the form")));
  });
  r.add("clearOnboardingDraft", [](OpContext& c, const Args&) -> Result<Json> {
    return toJson(clearWizardDraft(c.store, c.storage));
  });
  // onboardingStepError(step, form) -> {field, error} or null.
  r.add("onboardingStepError", [](OpContext&, const Args& a) -> Result<Json> {
    return wizardStepError(a.text(0), a.objectOrEmpty(1, "the form"));
  });
  // onboardingProfile(form) -> the business profile to pass to createBusiness.
  r.add("onboardingProfile", [](OpContext&, const Args& a) -> Result<Json> {
    return wizardProfile(a.objectOrEmpty(0, "the form"));
  });
}

void registerBusinessSettings(Registry& r) {
  r.add("setBusiness", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(setBusiness(c.store, a.object(0, "the changes to the business")));
  });
  r.add("businessSettings", [](OpContext& c, const Args&) -> Result<Json> { return businessSettings(c.store); });
  // settingsOverview() -> {owner, lastSaved}: what the settings home shows.
  r.add("settingsOverview", [](OpContext& c, const Args&) -> Result<Json> {
    const State& s = c.store.getState();
    const Json& session = s.value("session");
    const bool owner = s.value("locked") == false && (session.is_null() || textField(session, "kind") == "owner");
    return Json{{"owner", owner}, {"lastSaved", s.value("lastSaved")}};
  });
  r.add("saveBankAccount", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(saveBankAccount(c.store, a.object(0, "the bank account")));
  });
  r.add("deleteBankAccount", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(deleteBankAccount(c.store, a.text(0)));
  });
  r.add("setDefaultBankAccount", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(setDefaultBankAccount(c.store, a.text(0)));
  });
  r.add("addBranch", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(addBranch(c.store, a.object(0, "the branch")));
  });
  r.add("deleteBranch", [](OpContext& c, const Args& a) -> Result<Json> { return toJson(deleteBranch(c.store, a.text(0))); });
  r.add("setTeamMode", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(setTeamMode(c.store, c.storage, a.text(0)));
  });
  r.add("upiPayload", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(upiPayload(a.text(0), a.text(1), textField(c.store.getState().value("business"), "name")));
  });
}

}  // namespace

void registerProfileOperations(Registry& r) {
  registerWorkshops(r);
  registerWizard(r);
  registerBusinessSettings(r);
}

}  // namespace brisko
