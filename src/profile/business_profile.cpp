/*
 * Applies edits from the business settings to the stored profile and builds the view those
 * settings show. Each edit takes a copy of the profile, changes the copy and hands both the old
 * and the new version to replaceProfile, which commits them with the audit entry. Bank edits pass
 * through withBankAccounts on the way, so the default account and the older single-bank fields
 * stay in step. A refused or unmatched edit returns before replaceProfile and so leaves no state
 * change and no audit entry. The team mode also adjusts menu preferences kept per device, after
 * the profile is committed.
 */
#include "profile/business_profile.hpp"

#include <algorithm>
#include <cctype>

#include "audit/audit.hpp"
#include "billing/gstin.hpp"
#include "billing/sales_links.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "profile/onboarding.hpp"
#include "profile/profile_fields.hpp"
#include "shell/device_prefs.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// A copy of the profile to edit or to answer with: the one record is copied, never more.
Json currentProfile(const Store& store) {
  // A state without a profile record yields the empty profile, so the edits below can always work
  // on an object.
  const Value& p = store.getState().value("business");
  return p.is_object() ? toJson(p) : emptyBusinessProfile();
}

// Only ASCII letters are raised; bytes of multi-byte characters pass through unchanged, whatever
// the locale.
std::string upperNoSpaces(std::string_view text) {
  std::string out = withoutSpaces(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// "street, city, state, PIN" of the parts present, else "India".
std::string joinAddress(const Json& p) {
  // With addrLine "12 Main Road", city "Pune", no state and pin "411001" this gives "12 Main Road,
  // Pune, 411001": a blank part leaves no stray comma. wizardProfile joins the address by the same
  // rule, so change the two together.
  std::string out;
  for (const char* key : {"addrLine", "city", "state", "pin"}) {
    const std::string part = trimText(textField(p, key));
    if (part.empty()) continue;
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out.empty() ? "India" : out;
}

// The registry list with the active business under its new name (a new
// entry first when the list lacks it).
Json renamedRegistry(Store& store, const std::string& name) {
  // Works on a copy of the list, since the result only takes effect when replaceProfile commits
  // it. A matched entry keeps its place and its other fields; only the name is replaced.
  const State& s = store.getState();
  const std::string id = s.value("activeBizId").get<std::string>();
  const Value& stored = s.value("businesses");
  Json businesses = stored.is_array() ? toJson(stored) : Json::array();
  for (Json& e : businesses)
    if (textField(e, "id") == id) {
      e["name"] = name;
      return businesses;
    }
  Json out = Json::array({Json{{"id", id}, {"name", name}, {"updatedAt", store.now()}}});
  for (const Json& e : businesses) out.push_back(e);
  return out;
}

// Replaces the profile with `next` (already merged and cleaned) in one state
// change together with the registry entry, then schedules the save.
// Every profile edit lands here: the new profile, the registry's name, and
// the activity log's entry with what changed, in one state update.
void replaceProfile(Store& store, const Json& before, Json next) {
  // Everything is collected in `changes` first and committed once, so no reader of the state sees
  // the new profile beside the old registry name.
  FieldChanges changes;
  // Names are compared trimmed, so added outer spaces alone do not touch the registry. A blank new
  // name does not reach the registry either: the list keeps the name it had.
  const std::string name = trimText(textField(next, "name"));
  if (!name.empty() && name != trimText(textField(before, "name")))
    changes.emplace_back("businesses", Field::of(renamedRegistry(store, name)));
  // The audit sentence needs some name: the new one, else the one before, else "Business".
  std::string named = name.empty() ? trimText(textField(before, "name")) : name;
  if (named.empty()) named = "Business";
  Json entry = {{"action", "settings.business_update"},
                {"module", "settings"},
                {"entityType", "business"},
                {"entityId", activeBusinessId(store.getState())},
                {"summary", Said{"aud_sum_profile", {{"name", named}}}.english()},
                {"said", Said{"aud_sum_profile", {{"name", named}}}.json()}};
  // The diff has to be taken here, because the next step moves `next` away. When nothing differs
  // the entry is still written, only without a diff.
  if (Json diff = computeAuditDiff(before, next); !diff.is_null()) entry["diff"] = std::move(diff);
  changes.emplace_back("business", Field::of(std::move(next)));
  // The entry is added to the same `changes`, so the profile and its record in the activity log
  // land in one commit.
  appendAuditEntry(store, changes, entry);
  store.commit(changes);
}

// Bank accounts: exactly one default whenever any exist, and the four
// single-bank fields copied from it for readers that know only those.
Json withBankAccounts(Json profile, Json accounts) {
  // The first account marked default wins and later marks are cleared: flags false, true, true
  // become false, true, false. Callers that want a particular account as default must therefore
  // clear the earlier marks themselves.
  bool anyDefault = false;
  for (Json& a : accounts) {
    if (anyDefault) a["isDefault"] = false;
    else anyDefault = a.value("isDefault", false) == true;
  }
  // With no mark at all the first account becomes the default. An empty list stays empty; `def` is
  // then null and the four single-bank fields are blanked.
  if (!anyDefault && !accounts.empty()) accounts[0]["isDefault"] = true;
  const Json* def = nullptr;
  for (const Json& a : accounts)
    if (a.value("isDefault", false) == true) def = &a;
  profile["bankAccounts"] = accounts;
  profile["bankName"] = def ? textField(*def, "bankName") : "";
  profile["bankAccount"] = def ? textField(*def, "accountNumber") : "";
  profile["bankIfsc"] = def ? textField(*def, "ifsc") : "";
  profile["bankBranch"] = def ? textField(*def, "branch") : "";
  return profile;
}

// `uid` with fewer random characters: prefix + "_" + time + `randomChars`.
std::string shortId(Store& store, std::string_view prefix, size_t randomChars) {
  // Relies on the id from the store ending in 6 random characters: asking for 3 cuts the last 3,
  // asking for 4 cuts the last 2. `randomChars` must not exceed 6, since the subtraction is
  // unsigned.
  std::string id = store.newId(prefix);
  return id.substr(0, id.size() - (6 - randomChars));
}

}  // namespace

const Json& dialCodes() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const Json codes = {"+91", "+1",  "+44", "+971", "+966", "+974", "+965",
                             "+968", "+65", "+60", "+61",  "+977", "+880", "+94"};
  return codes;
}

Result<bool> setBusiness(Store& store, const Json& patch) {
  if (!patch.is_object()) return Error{"The changes to the business must be a record of fields."};
  // From here on only the checked copy is used, never the raw patch. The check comes before any
  // state is read or changed.
  auto checked = checkedProfilePatch(patch);
  if (!checked.ok()) return checked.failure();
  const Json& clean = checked.value();

  const Json before = currentProfile(store);
  // The GSTIN rule below looks at the merged profile, not at the patch: a patch holding only
  // gstStatus "unregistered" also clears a GSTIN stored earlier.
  Json next = mergePatch(before, clean);
  // A business that is not registered prints no GSTIN, so none is kept for it.
  if (!gstStatusHasGstin(textField(next, "gstStatus")) && !textField(next, "gstin").empty()) next["gstin"] = "";
  for (const char* part : {"addrLine", "city", "state", "pin"})
    if (clean.contains(part)) {
      // Rebuilt from the merged profile, so the parts the patch leaves out still count: with city
      // "Pune" and state "Maharashtra" stored, a patch of pin "411001" gives "Pune, Maharashtra,
      // 411001". It replaces an `address` sent in the same patch. A patch without any of the four
      // parts leaves the address alone.
      next["address"] = joinAddress(next);
      break;
    }
  replaceProfile(store, before, std::move(next));
  return true;
}

Json bankAccountsOf(const Json& profile) {
  if (!profile.is_object()) return Json::array();
  const Json* list = field(profile, "bankAccounts");
  // A stored list counts even when it is empty. That keeps an account made from the older fields
  // from coming back after the last account was deleted.
  if (list && list->is_array()) return *list;
  // Either a bank name or an account number is enough to make the older fields count as an
  // account; an IFSC or a branch alone is not.
  if (trimText(textField(profile, "bankName")).empty() && trimText(textField(profile, "bankAccount")).empty())
    return Json::array();
  std::string holder = trimText(textField(profile, "legalName"));
  if (holder.empty()) holder = textField(profile, "name");
  return Json::array({Json{{"id", "default_legacy"},
                           {"bankName", textField(profile, "bankName")},
                           {"accountNumber", textField(profile, "bankAccount")},
                           {"ifsc", textField(profile, "bankIfsc")},
                           {"branch", textField(profile, "bankBranch")},
                           {"accountHolder", holder},
                           {"upiId", ""},
                           {"isDefault", true}}});
}

Result<std::string> saveBankAccount(Store& store, const Json& input) {
  if (!input.is_object()) return Error{"The bank account must be a record of fields."};
  // The limits on the raw fields come first; the checks for missing values below run on the
  // trimmed forms that will be stored.
  if (auto why = bankAccountRefusal(input)) return Error{*why};
  const std::string bankName = trimText(textField(input, "bankName"));
  const std::string number = withoutSpaces(textField(input, "accountNumber"));
  const std::string ifsc = upperNoSpaces(textField(input, "ifsc"));
  if (bankName.empty()) return keyedError("st_err_bank_name");
  if (number.empty()) return keyedError("st_err_account_number");
  if (ifsc.empty()) return keyedError("st_err_ifsc");
  if (ifsc.size() < 8) return keyedError("st_err_ifsc_short");

  const Json before = currentProfile(store);
  // For a profile that has only the older fields this list holds the "default_legacy" account, and
  // saving writes it out as a real list entry.
  Json accounts = bankAccountsOf(before);
  const std::string wantedId = textField(input, "id");
  // An empty id matches nothing, so input without an id always adds an account, even if a stored
  // one lacks an id too.
  auto existing = std::find_if(accounts.begin(), accounts.end(),
                               [&](const Json& a) { return !wantedId.empty() && textField(a, "id") == wantedId; });
  const bool makeDefault = truthy(field(input, "isDefault"));
  // An edit starts from the stored account, so fields not set below survive. An added account gets
  // a fresh id; an unknown id in the input is not taken over.
  Json account = existing != accounts.end() ? *existing : Json{{"id", shortId(store, "bank", 3)}};
  account["bankName"] = bankName;
  account["accountNumber"] = number;
  account["ifsc"] = ifsc;
  account["branch"] = trimText(textField(input, "branch"));
  account["accountHolder"] = trimText(textField(input, "accountHolder"));
  account["upiId"] = trimText(textField(input, "upiId"));
  // Has to be read before the loop below clears every mark, or an edited default would lose its
  // place.
  const bool wasDefault = existing != accounts.end() && existing->value("isDefault", false) == true;
  // The first account ever added becomes the default without being asked to.
  account["isDefault"] = makeDefault || accounts.empty() || wasDefault;
  // The other marks must go before withBankAccounts runs, as it keeps the first mark it meets.
  // With A the default and B saved as the new default, leaving A marked would hand the default
  // back to A.
  if (account["isDefault"] == true)
    for (Json& a : accounts) a["isDefault"] = false;
  if (existing != accounts.end()) {
    // The default stays the default while it is edited: unticking it alone leaves no default.
    *std::find_if(accounts.begin(), accounts.end(),
                  [&](const Json& a) { return textField(a, "id") == wantedId; }) = account;
  } else {
    accounts.push_back(account);
  }
  const std::string id = textField(account, "id");
  replaceProfile(store, before, withBankAccounts(before, std::move(accounts)));
  return id;
}

Result<bool> deleteBankAccount(Store& store, std::string_view id) {
  const Json before = currentProfile(store);
  Json accounts = bankAccountsOf(before);
  // Deleting the last account stores an empty list and blank single-bank fields. That also works
  // for "default_legacy", which exists only as derived from those fields until something is saved.
  Json kept = Json::array();
  bool removedDefault = false, found = false;
  for (const Json& a : accounts) {
    if (textField(a, "id") == id) {
      found = true;
      removedDefault = a.value("isDefault", false) == true;
    } else {
      kept.push_back(a);
    }
  }
  if (!found) return false;
  // The account now first in the list takes over, whichever position the deleted one had.
  if (removedDefault && !kept.empty()) kept[0]["isDefault"] = true;
  replaceProfile(store, before, withBankAccounts(before, std::move(kept)));
  return true;
}

Result<bool> setDefaultBankAccount(Store& store, std::string_view id) {
  const Json before = currentProfile(store);
  Json accounts = bankAccountsOf(before);
  bool found = false;
  // Looked up before any mark is changed: an unknown id returns false and leaves the present
  // default in place.
  for (const Json& a : accounts) found = found || textField(a, "id") == id;
  if (!found) return false;
  for (Json& a : accounts) a["isDefault"] = textField(a, "id") == id;
  replaceProfile(store, before, withBankAccounts(before, std::move(accounts)));
  return true;
}

Result<std::string> addBranch(Store& store, const Json& input) {
  if (!input.is_object()) return Error{"The branch must be a record of fields."};
  if (auto why = branchRefusal(input)) return Error{*why};
  const std::string name = trimText(textField(input, "name"));
  if (name.empty()) return keyedError("st_err_branch_name");
  const Json before = currentProfile(store);
  // A missing or malformed `branches` value is treated as an empty list, and the append below
  // replaces it with a proper one.
  Json branches = before.contains("branches") && before["branches"].is_array() ? before["branches"] : Json::array();
  const std::string id = shortId(store, "br", 4);
  // "br_" + time + 4 random: the underscore the id helper puts after the prefix is the only one.
  branches.push_back(Json{{"id", id},
                          {"name", name},
                          {"addrLine", trimText(textField(input, "addrLine"))},
                          {"city", trimText(textField(input, "city"))},
                          {"state", trimText(textField(input, "state"))},
                          {"pin", digitsOnly(textField(input, "pin"), 6)},
                          {"landmark", trimText(textField(input, "landmark"))},
                          {"phone", digitsOnly(textField(input, "phone"), 12)}});
  Json next = before;
  next["branches"] = std::move(branches);
  replaceProfile(store, before, std::move(next));
  return id;
}

Result<bool> deleteBranch(Store& store, std::string_view id) {
  const Json before = currentProfile(store);
  const Json* list = field(before, "branches");
  if (!list || !list->is_array()) return false;
  Json kept = Json::array();
  for (const Json& b : *list)
    if (textField(b, "id") != id) kept.push_back(b);
  // Equal sizes mean that nothing matched, so there is nothing to write or audit.
  if (kept.size() == list->size()) return false;
  Json next = before;
  next["branches"] = std::move(kept);
  replaceProfile(store, before, std::move(next));
  return true;
}

Result<bool> setTeamMode(Store& store, DeviceStorage* storage, std::string_view mode) {
  // Only the two exact words pass; an empty mode is refused rather than read as "individual".
  if (mode != "team" && mode != "individual") return Error{"Choose Individual or Team."};
  // The mode is committed and audited before the menu is touched, so an error returned from the
  // menu steps below comes after the mode has already changed. Switching to "individual" ends here
  // and leaves this device's menu as it is.
  auto set = setBusiness(store, Json{{"staffMode", mode}});
  if (!set.ok() || mode != "team") return set;
  // The staff screens come back into this device's menu.
  const std::vector<std::string> hidden = devicePrefList(store, prefkeys::kNavHidden);
  std::vector<std::string> shown;
  for (const std::string& path : hidden)
    if (path != "/staff" && path != "/attendance" && path != "/salary") shown.push_back(path);
  // The preference is written only when one of the three paths was really hidden.
  if (shown.size() != hidden.size()) {
    auto done = setDevicePref(store, storage, prefkeys::kNavHidden, toJsonText(Json(shown)));
    if (!done.ok()) return done;
  }
  std::vector<std::string> order = devicePrefList(store, prefkeys::kNavOrder);
  // An empty list means no order is stored, and none is created. A list that already names /staff
  // keeps the user's placing.
  if (!order.empty() && std::find(order.begin(), order.end(), "/staff") == order.end()) {
    auto at = std::find(order.begin(), order.end(), "/attendance");
    // /staff goes before /attendance, else right after /invoices, else to the end: "/invoices",
    // "/stock" becomes "/invoices", "/staff", "/stock". The iterator is stepped only when
    // /invoices was found, as the end must not be passed.
    if (at == order.end()) {
      at = std::find(order.begin(), order.end(), "/invoices");
      if (at != order.end()) ++at;
    }
    order.insert(at, "/staff");
    auto done = setDevicePref(store, storage, prefkeys::kNavOrder, toJsonText(Json(order)));
    if (!done.ok()) return done;
  }
  return true;
}

std::string upiPayload(std::string_view upiId, std::string_view name, std::string_view businessName) {
  return businessUpiLink(upiId, name, businessName).value_or("");
}

bool smtpLinked(const Json& profile) {
  const std::string user = trimText(textField(profile, "smtpUser"));
  // The emptiness test is needed because isEmailAddress accepts an empty text. The password is
  // measured in bytes and untrimmed.
  return !user.empty() && isEmailAddress(user) && textField(profile, "smtpPass").size() >= 8;
}

namespace {

// A state's name compared loosely: "&" and "and", case and spacing alike.
std::string stateKey(std::string_view name) {
  // "Jammu & Kashmir" and "jammu and kashmir" both give "jammuandkashmir". The casts to unsigned
  // char matter: the character functions are undefined for negative values.
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '&') out += "and";
    else if (std::isalnum(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

}  // namespace

std::string gstinStateName(std::string_view gstin) {
  // Only the length is tested here, not the checksum, so a half-typed GSTIN names no state.
  if (cleanGstin(gstin).size() != 15) return "";
  const std::string key = stateKey(stateName(gstinState(gstin)));
  if (key.empty()) return "";
  // Returns the spelling of INDIAN_STATES rather than that of the GST code table, so the answer
  // can be matched with the list the settings offer.
  for (std::string_view s : INDIAN_STATES)
    if (stateKey(s) == key) return std::string(s);
  return "";
}

Json gstinStateMismatch(const Json& profile) {
  if (!gstStatusHasGstin(textField(profile, "gstStatus"))) return nullptr;
  const std::string fromGstin = gstinStateName(textField(profile, "gstin"));
  const std::string state = trimText(textField(profile, "state"));
  // The loose comparison keeps a mere difference in spelling, such as "&" for "and", from being
  // reported as another state.
  if (fromGstin.empty() || state.empty() || stateKey(state) == stateKey(fromGstin)) return nullptr;
  return {{"gstinState", fromGstin}, {"state", state}};
}

Json businessSettings(const Store& store) {
  Json profile = currentProfile(store);
  // Both answers depend on the password, so they are worked out before it is erased from the copy.
  // The stored profile is not affected.
  const bool passSet = !textField(profile, "smtpPass").empty();
  const bool linked = smtpLinked(profile);
  profile.erase("smtpPass");
  profile.erase("securityQuestion");
  Json states = Json::array();
  for (auto s : INDIAN_STATES) states.push_back(s);
  const std::string sender = trimText(textField(profile, "smtpUser"));
  // Built from the profile after the erasing, so neither removed field can reach the page through
  // it. The bank accounts come from bankAccountsOf, which lets an older profile show its single
  // account without anything being stored.
  return Json{{"profile", profile},
              {"smtpPassSet", passSet},
              {"bankAccounts", bankAccountsOf(profile)},
              {"upiPayload", upiPayload(textField(profile, "upiId"), textField(profile, "upiName"),
                                        textField(profile, "name"))},
              {"mail", {{"linked", linked}, {"sending", linked}, {"sender", linked ? sender : ""}}},
              {"dialCodes", dialCodes()},
              {"states", states},
              {"gstinStateMismatch", gstinStateMismatch(profile)},
              {"onlyBusiness", store.getState().value("businesses").size() <= 1}};
}

}  // namespace brisko
