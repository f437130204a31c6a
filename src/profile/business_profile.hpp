#pragma once
// The business profile after onboarding: field-by-field edits from Settings
// → Business, bank accounts with their single default, branches, the team
// mode and what the settings page shows about the profile.
//
// Every change goes through setBusiness's path: the profile is replaced in
// one step, the registry entry follows a new name, the change is audited as
// settings.business_update and the save is scheduled. Only the owner of an
// open business may change it: the operations' policy, checked before these
// run.
//
// Thread: the core thread.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class DeviceStorage;
class Store;

// The phone country codes the settings offer, +91 first.
const Json& dialCodes();

// The settings' name of the state a GSTIN was issued in (its first two
// digits), or "" when the GSTIN names none of the listed states.
std::string gstinStateName(std::string_view gstin);
// When the profile's GSTIN was issued in another state than the one the
// profile names: {gstinState, state}; else null (no GSTIN, no state, or
// unregistered).
Json gstinStateMismatch(const Json& profile);

// setBusiness(patch): lays `patch` over the profile, checked by
// checkedProfilePatch (profile_fields.hpp): the profile's own fields only,
// each within its limits and kept in its form (phone and PIN code digits,
// GSTIN upper-case without spaces); a GSTIN is kept only when registered or
// unsure; `address` is rebuilt when a part of it changes. A refused patch
// changes nothing.
Result<bool> setBusiness(Store& store, const Json& patch);

// The bank accounts of a profile: `bankAccounts` when the profile has that
// list, else one default account "default_legacy" made from the older
// single-bank fields (holder: legal name, else name), else none.
Json bankAccountsOf(const Json& profile);
// Adds `input` (no id, or an id not in the list) or edits the account with
// its id. The sentence of the first check that fails, in order: bank name,
// account number, IFSC, IFSC length. Gives the account's id.
Result<std::string> saveBankAccount(Store& store, const Json& input);
// Removes an account; the first remaining one becomes the default when the
// default went. False when there is no such account.
Result<bool> deleteBankAccount(Store& store, std::string_view id);
Result<bool> setDefaultBankAccount(Store& store, std::string_view id);

// Adds a branch {name (required), phone, addrLine, city, state, pin,
// landmark}; gives its id "br_" + time + 4 random characters.
Result<std::string> addBranch(Store& store, const Json& input);
Result<bool> deleteBranch(Store& store, std::string_view id);

// Switches the team mode ("team" or "individual"). Switching to team also
// shows /staff, /attendance and /salary again in this device's menu and
// puts /staff back into the stored menu order.
Result<bool> setTeamMode(Store& store, DeviceStorage* storage, std::string_view mode);

// The UPI payment address for a QR: upi://pay?pa=<id>&pn=<name>&cu=INR with
// both values URI-encoded (name: else the business name, else "Merchant").
// "" when there is no UPI id.
std::string upiPayload(std::string_view upiId, std::string_view name, std::string_view businessName);

// Whether the owner's own mailbox is linked: a valid-looking address and a
// password of at least 8 characters.
bool smtpLinked(const Json& profile);

// What Settings → Business shows: the profile without the mailbox password
// (`smtpPassSet` says whether one is kept), the bank accounts, the UPI QR
// text, the mail sending state, the dial codes and the state names.
Json businessSettings(const Store& store);

}  // namespace brisko
