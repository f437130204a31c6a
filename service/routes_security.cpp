// Device trust: a device signed in to an account is trusted only after the
// 6-digit code mailed to the account's address is typed on it. Until then
// the service refuses its calls beyond sign-in and these two (Service::caller
// with `trusted`). A code lasts 5 minutes and allows 5 attempts.
#include "service/service.hpp"

namespace brisko::service {

namespace {

constexpr int64_t kCodeLifeMs = 5 * 60 * 1000;
constexpr int kCodeAttempts = 5;
constexpr int kCodesPerHour = 6;

bool isSixDigits(const std::string& code) {
  if (code.size() != 6) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Response Service::trustStart(const Request& r) {
  Response refusal;
  auto c = caller(r, false, refusal);
  if (!c) return refusal;
  auto body = objectBody(r);
  auto device = body ? textMember(*body, "deviceId", 64) : std::nullopt;
  if (!device) return fail(400, "This device's id is missing.");
  // The device is the one the session signed in on, whatever the body says.
  if (!device->empty() && *device != c->deviceId) return fail(403, "This session belongs to another device.");
  if (store_.isTrusted(c->uid, c->deviceId)) return ok({{"required", false}});
  auto account = store_.accountById(c->uid);
  if (!account) return fail(401, "Session expired — sign in again.", "auth/session-revoked");
  if (store_.countAttempt("code:" + c->uid, now(), 60 * 60 * 1000) > kCodesPerHour) {
    return fail(429, "Too many attempts. Wait a minute and try again.", "auth/too-many-requests");
  }
  const std::string code = randomDigits(6);
  EmailCode ec{randomId("otp"), c->uid, c->deviceId, {}, now() + kCodeLifeMs, kCodeAttempts};
  ec.digest = signer_.digest("code", ec.id + ":" + code);
  store_.addCode(ec);
  if (!mail_.send({account->email, "Your Brisko code: " + code,
                   "Your Brisko code is " + code + ".\n\nType it on the device you are signing in on. It expires in 5 "
                   "minutes.\nIf you did not try to sign in, change your password.\n",
                   "", "", ""})) {
    store_.removeCode(ec.id);
    return fail(503, "The code could not be sent. Try again in a minute.");
  }
  return ok({{"required", true}, {"otpId", ec.id}, {"to", account->email}});
}

Response Service::trustVerify(const Request& r) {
  Response refusal;
  auto c = caller(r, false, refusal);
  if (!c) return refusal;
  auto body = objectBody(r);
  auto otpId = body ? textMember(*body, "otpId", 64) : std::nullopt;
  auto code = body ? textMember(*body, "code", 16) : std::nullopt;
  if (!otpId || !code || !isSixDigits(*code)) return fail(400, "Enter the 6-digit code.");
  auto stored = store_.useCodeAttempt(*otpId);
  if (!stored || stored->uid != c->uid || stored->deviceId != c->deviceId || stored->expiresMs < now()) {
    return fail(400, "This code has expired or was tried too often. Send a new code.", "auth/code-expired");
  }
  if (!sameBytes(stored->digest, signer_.digest("code", stored->id + ":" + *code))) {
    json answer = {{"ok", false}, {"error", "Enter the 6-digit code."}, {"attemptsLeft", stored->attemptsLeft - 1}};
    return Response{200, answer, ""};
  }
  store_.removeCode(stored->id);
  store_.trustDevice(c->uid, c->deviceId);
  store_.markEmailVerified(c->uid);
  return ok();
}

}  // namespace brisko::service
