/*
 * Moves one account between three store fields and the device's key-value storage. keepSignedIn
 * and forgetAccount replace the user, status and token fields in a single setState, so a reader
 * finds them in agreement; setAccountStatus and keepIdToken each change one of the three.
 * restoreAccount fills the store from the device at the start of a run and takes the presence of
 * the status field as its sign that this was done, which is why forgetAccount sets that field to
 * signed out instead of clearing it. Storage may be null, and then nothing is kept on the device.
 */
#include "account/account_state.hpp"

#include <cstdio>

#include "bridge/registry.hpp"
#include "core/state.hpp"
#include "core/store.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko {

namespace {

constexpr const char* kKeptAccount = "brisko.account";
constexpr const char* kDeviceId = "td_device_id";
constexpr const char* kTrustedPrefix = "td_2fa_ok:";

Json signedOutStatus() { return Json{{"status", "signedOut"}}; }

}  // namespace

std::optional<AccountTokens> accountTokens(const State& state) {
  const Value& auth = state.value("accountAuth");
  if (!auth.is_object() || textField(auth, "refreshToken").empty()) return std::nullopt;
  return AccountTokens{textField(auth, "idToken"), auth.value("expiresAtMs", int64_t{0}),
                       textField(auth, "refreshToken")};
}

// Does nothing once the account has been forgotten, so a refresh that answers after a sign-out
// cannot bring tokens back. The record is rebuilt whole, which is why the refresh token is read
// first and written again.
void keepIdToken(Store& store, const std::string& idToken, int64_t expiresAtMs) {
  auto tokens = accountTokens(store.getState());
  if (!tokens) return;
  store.setState({{"accountAuth", Field::of(Json{{"idToken", idToken},
                                                   {"expiresAtMs", expiresAtMs},
                                                   {"refreshToken", tokens->refreshToken}})}});
}

const Value& accountStatus(const State& state) {
  static const RecordPtr signedOut = makeRecord(signedOutStatus());
  const Value& status = state.value("account");
  return status.is_object() ? status : *signedOut;
}

// Merges one level deep, starting from the signed-out status when the store holds none. A null
// removes its key: {"status": "signedIn", "fresh": null} over {"status": "verify", "fresh": true}
// leaves {"status": "signedIn"}.
void setAccountStatus(Store& store, const Json& changes) {
  Json next = toJson(accountStatus(store.getState()));
  for (const auto& [k, v] : changes.items()) {
    if (v.is_null()) next.erase(k);
    else next[k] = v;
  }
  store.setState({{"account", Field::of(std::move(next))}});
}

void keepSignedIn(Store& store, DeviceStorage* storage, const Json& user, const AccountTokens& tokens, bool fresh) {
  const std::string uid = textField(user, "uid");
  if (storage) {
    Json kept = {{"user", user}, {"refreshToken", tokens.refreshToken}};
    (void)storage->setKv(kKeptAccount, toJsonText(kept));
  }
  // Built new, not merged, so a note, code id or error left by an earlier sign-in is dropped.
  Json status = {{"status", deviceTrusted(storage, uid) ? "signedIn" : "verify"}, {"fresh", fresh}};
  store.setState({{"user", Field::of(user)},
                  {"account", Field::of(std::move(status))},
                  {"accountAuth", Field::of(Json{{"idToken", tokens.idToken},
                                                 {"expiresAtMs", tokens.expiresAtMs},
                                                 {"refreshToken", tokens.refreshToken}})}});
}

// The device id and the trust marks stay on the device, so the same account can sign in here again
// without a new code.
void forgetAccount(Store& store, DeviceStorage* storage, const std::string& noteKey) {
  if (storage) (void)storage->removeKv(kKeptAccount);
  Json status = signedOutStatus();
  if (!noteKey.empty()) status["note"] = noteKey;
  store.setState({{"user", Field::of(nullRecord())},
                  {"account", Field::of(std::move(status))},
                  {"accountAuth", Field::absent()}});
}

Result<std::nullptr_t> leaveBusinesses(AccountReach a, bool discardUnsaved) {
  if (a.vault && a.store.getState().value("locked") == false) {
    OpContext c{a.store, a.vault, a.storage, a.web};
    auto locked = operations().call(c, "lock", Json::array({discardUnsaved}));
    // A refused lock returns before the session is cleared, so the open business keeps its current
    // user.
    if (!locked.ok()) return locked.failure();
  }
  a.store.setState({{"session", Field::of(nullRecord())}, {"pickBiz", Field::of(Json(false))}});
  return nullptr;
}

void sessionEnded(AccountReach a) {
  forgetAccount(a.store, a.storage, "au_session_expired");
  (void)leaveBusinesses(a, false);
}

bool restoreAccount(Store& store, DeviceStorage* storage) {
  // accountView calls this for each view; both outcomes below set the field, so storage is read
  // once.
  if (store.getState().has("account")) return accountTokens(store.getState()).has_value();
  auto kept = storage ? storage->getKv(kKeptAccount) : std::nullopt;
  auto parsed = kept ? parseJson(*kept) : Result<Json>(Error{""});
  const Json* user = parsed.ok() ? field(parsed.value(), "user") : nullptr;
  const std::string refresh = parsed.ok() ? textField(parsed.value(), "refreshToken") : "";
  // Unparsable text and a missing user, uid or refresh token all count as no account.
  if (!user || !user->is_object() || refresh.empty() || textField(*user, "uid").empty()) {
    store.setState({{"account", Field::of(signedOutStatus())}});
    return false;
  }
  // The identity token is not kept: the first call refreshes it.
  keepSignedIn(store, nullptr, *user, {"", 0, refresh}, false);
  if (!deviceTrusted(storage, textField(*user, "uid"))) setAccountStatus(store, {{"status", "verify"}});
  return true;
}

// Looks in the store, then on the device, and makes an id when both are empty. Without storage the
// new id lives in the store alone.
std::string deviceId(Store& store, DeviceStorage* storage) {
  const Value& held = store.getState().value("deviceId");
  if (held.is_string() && !held.string().empty()) return std::string(held.string());
  std::string id = storage ? storage->getKv(kDeviceId).value_or("") : "";
  if (id.empty()) {
    // A random version 4 UUID, as a browser's crypto.randomUUID() makes.
    char buf[37];
    uint32_t w[4];
    for (auto& x : w) x = store.random().next();
    // Sets the version digit to 4: 0x12345678 becomes 0x12344678, printed as 1234-4678.
    w[1] = (w[1] & 0xffff0fffu) | 0x00004000u;
    // Sets the top two bits to 10, so the fourth group starts with 8, 9, a or b: 0xffffffff
    // becomes 0xbfffffff.
    w[2] = (w[2] & 0x3fffffffu) | 0x80000000u;
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%04x%08x", w[0], w[1] >> 16, w[1] & 0xffff, w[2] >> 16,
                  w[2] & 0xffff, w[3]);
    id = buf;
    if (storage) (void)storage->setKv(kDeviceId, id);
  }
  store.setState({{"deviceId", Field::of(Json(id))}});
  return id;
}

// Trust is held per account: a mark for one uid says nothing about another on the same device.
bool deviceTrusted(DeviceStorage* storage, const std::string& uid) {
  return storage && !uid.empty() && storage->getKv(kTrustedPrefix + uid).value_or("") == "1";
}

void markDeviceTrusted(Store& store, DeviceStorage* storage, const std::string& uid) {
  if (storage && !uid.empty()) (void)storage->setKv(kTrustedPrefix + uid, "1");
  // With `fresh` gone, changeEmail signs out without deleting the account.
  setAccountStatus(store, {{"status", "signedIn"}, {"fresh", nullptr}, {"to", nullptr}, {"otpId", nullptr}});
}

std::optional<std::string> accountKey(DeviceStorage* storage, const std::string& key) {
  return storage ? storage->getKv(key) : std::nullopt;
}

// No value removes the key, while an empty string is stored as a value.
void setAccountKey(DeviceStorage* storage, const std::string& key, const std::optional<std::string>& value) {
  if (!storage) return;
  if (value) (void)storage->setKv(key, *value);
  else (void)storage->removeKv(key);
}

// The fallback also sets the expected type: with [] as fallback, a kept {"a": 1} is ignored and []
// comes back.
Json accountKeyJson(DeviceStorage* storage, const std::string& key, Json fallback) {
  auto kept = accountKey(storage, key);
  if (!kept) return fallback;
  auto parsed = parseJson(*kept);
  return parsed.ok() && parsed.value().type() == fallback.type() ? std::move(parsed).value() : fallback;
}

}  // namespace brisko
