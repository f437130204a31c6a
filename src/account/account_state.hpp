#pragma once
// The signed-in account as the store and the device keep it. Every read and
// write of it goes through these functions:
//
// - session field `user`: {uid, name, email}, or null;
// - session field `account`: what the sign-in screens show ({status, to,
//   otpId, fresh, skipped, note}); status is "signedOut", "verify" (the
//   device waits for its e-mail code) or "signedIn";
// - session field `accountAuth`: the identity token, when it runs out, and
//   the refresh token. It never crosses the bridge (no operation answers it,
//   and getState serves only the shell's fields);
// - device keys: "brisko.account" (the account and its refresh token, so
//   the device stays signed in across starts), "td_device_id" (this device's
//   id, made on first use) and "td_2fa_ok:<uid>" (the device passed the code).
//
// Thread: core thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "account/service_client.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class DeviceStorage;
class State;
class Store;

struct AccountTokens {
  std::string idToken;
  int64_t expiresAtMs = 0;
  std::string refreshToken;
};

std::optional<AccountTokens> accountTokens(const State& state);
// A fresh identity token from a refresh.
void keepIdToken(Store& store, const std::string& idToken, int64_t expiresAtMs);

// Puts the account in the store and on the device. `fresh`: made in this run
// ("Wrong email? Change it" may delete it). The status becomes "signedIn"
// when the device already passed the code for it, else "verify".
void keepSignedIn(Store& store, DeviceStorage* storage, const Json& user, const AccountTokens& tokens, bool fresh);
// Forgets the account here and on the device; `noteKey` is a catalogue key
// the sign-in screen shows (why it came back), or empty.
void forgetAccount(Store& store, DeviceStorage* storage, const std::string& noteKey = "");
// Locks the open business as `lock` does (refused the same way while changes
// could not be saved, unless `discardUnsaved`) and clears who is using it,
// so whoever signs in next meets the PIN. Nothing to do when all is locked.
Result<std::nullptr_t> leaveBusinesses(AccountReach a, bool discardUnsaved);
// The service ended this device's session (the password was reset, the
// sign-in revoked): the account is forgotten with "Session expired — sign in
// again." and the businesses are left as Log out leaves them. A lock the disk
// refuses leaves the business open rather than lose its changes.
void sessionEnded(AccountReach a);
// Reads a kept account back into the store once per run (at start); false
// when there is none.
bool restoreAccount(Store& store, DeviceStorage* storage);

// The status fields the screens read; `changes` are laid over the current ones.
const Value& accountStatus(const State& state);
void setAccountStatus(Store& store, const Json& changes);

// This device's id for device trust, made on first use.
std::string deviceId(Store& store, DeviceStorage* storage);
bool deviceTrusted(DeviceStorage* storage, const std::string& uid);
void markDeviceTrusted(Store& store, DeviceStorage* storage, const std::string& uid);

// Device keys of other account features: the ids of service notices already
// shown, a pending website connection key.
std::optional<std::string> accountKey(DeviceStorage* storage, const std::string& key);
void setAccountKey(DeviceStorage* storage, const std::string& key, const std::optional<std::string>& value);
// A kept JSON value of such a key, or `fallback` when it is missing or unreadable.
Json accountKeyJson(DeviceStorage* storage, const std::string& key, Json fallback);

}  // namespace brisko
