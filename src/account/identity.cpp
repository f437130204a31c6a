/*
 * Runs the sign-in conversation with the service: sign up, log in, reset, device code and sign
 * out. Input is checked locally first, then a call is made, and its answer is written through the
 * account_state functions before `done` gets a fresh accountView or a keyed error. signUp and
 * logIn both end in signedIn, which stores the account and, on a device not yet trusted, goes on
 * to startDeviceTrust; that leaves the code id in the status for verifyDeviceCode to use. Answers
 * arrive later, so state may have changed since the call was made.
 */
#include "account/identity.hpp"

#include "account/account_state.hpp"
#include "account/service_client.hpp"
#include "core/store.hpp"
#include "core/web_fetch.hpp"
#include "profile/onboarding.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Trims both ends and keeps inner blanks; text of blanks alone gives "". For "  a b \n" the first
// kept index is 2 and the last 4, so 3 characters remain.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The identity call's answer: the service's JSON (its `ok` false is a
// failure with its code), or "network-request-failed" when it could not be
// reached at all.
void identityCall(AccountReach a, ServiceCall call, std::function<void(Result<Json>)> done) {
  // These calls come before there is an account, so there is no identity token to send.
  call.needsToken = false;
  callService(a, std::move(call),
              [done = std::move(done)](Result<Json> answer, std::optional<RestError> e) {
                if (!e) return done(std::move(answer));
                // A code from the service wins over the status, because signInError can map it to
                // a translated sentence. The object check must come first, as the error body may
                // be something else.
                if (e->body.is_object() && e->body["code"].is_string()) {
                  return done(signInError(e->body["code"].get<std::string>(), textField(e->body, "error")));
                }
                if (e->code == 0) return done(signInError("network-request-failed", e->message));
                // With no code, the service's text is shown as it stands, or the transport's
                // message when there is none.
                done(signInError("", textField(e->body, "error").empty() ? e->message : textField(e->body, "error")));
              });
}

// After a sign-in answer: keep the account, then ask whether this device
// needs its code unless it passed it before.
void signedIn(AccountReach a, const Json& answer, const std::string& typedName, AccountDone done) {
  const Json* given = field(answer, "user");
  const Json* expiresIn = field(answer, "expiresIn");
  // All of this is checked before anything is stored, so a partial answer cannot leave half an
  // account behind.
  if (!given || !given->is_object() || textField(*given, "uid").empty() || textField(answer, "idToken").empty() ||
      textField(answer, "refreshToken").empty() || !expiresIn || !expiresIn->is_number()) {
    return done(signInError("", "The service's answer was not understood."));
  }
  Json user = *given;
  // logIn passes no typed name, so an account without a name becomes "Owner" there.
  if (textField(user, "name").empty()) user["name"] = typedName.empty() ? "Owner" : typedName;
  const bool fresh = truthy(field(answer, "created"));
  // The service gives a lifetime in seconds and the store keeps a moment in milliseconds: 3600
  // means now plus 3,600,000.
  keepSignedIn(a.store, a.storage, user,
               {textField(answer, "idToken"), a.store.clock().nowMs() + expiresIn->get<int64_t>() * 1000,
                textField(answer, "refreshToken")},
               fresh);
  // keepSignedIn has just decided this from the device's trust mark; a trusted device skips the
  // code call.
  if (accountStatus(a.store.getState()).value("status", "") == "signedIn") return done(accountView(a));
  startDeviceTrust(a, std::move(done));
}

}  // namespace

// Restoring first lets the first view of a run already show the kept account; later calls find the
// field set and cost nothing. Empty `to`, `otpId` and `note` are left out, as the page's shape has
// them optional.
Json accountView(AccountReach a) {
  restoreAccount(a.store, a.storage);
  const Value& status = accountStatus(a.store.getState());
  Json view = {{"online", serviceConfigured()},
               {"site", siteBase()},
               {"status", textField(status, "status").empty() ? "signedOut" : textField(status, "status")},
               {"user", toJson(a.store.getState().value("user"))},
               {"fresh", status.value("fresh", false)},
               {"skipped", status.value("skipped", false)}};
  for (const char* key : {"to", "otpId", "note"}) {
    if (!textField(status, key).empty()) view[key] = textField(status, key);
  }
  if (status.contains("trustError")) view["trustError"] = toJson(status["trustError"]);
  return view;
}

// Maps a service code to a catalogue key, with or without a prefix: "auth/wrong-password" is cut
// to "wrong-password" and gives au_err_wrong_credential. Codes outside the table fall back on the
// service's text.
Error signInError(const std::string& code, const std::string& serviceText) {
  static const std::pair<const char*, const char*> table[] = {
      {"invalid-credential", "au_err_wrong_credential"},
      {"invalid-login-credentials", "au_err_wrong_credential"},
      {"wrong-password", "au_err_wrong_credential"},
      {"user-not-found", "au_err_user_not_found"},
      {"email-already-in-use", "au_err_email_in_use"},
      {"weak-password", "au_err_weak_password"},
      {"invalid-email", "au_err_invalid_email"},
      {"too-many-requests", "au_err_too_many"},
      {"network-request-failed", "au_err_network"},
      {"popup-closed-by-user", "au_err_popup_closed"},
      {"popup-blocked", "au_err_popup_blocked"},
      {"account-exists-with-different-credential", "au_err_other_method"},
      {"operation-not-allowed", "au_err_not_allowed"},
      {"unauthorized-domain", "au_err_domain"},
      {"invalid-api-key", "au_err_api_key"},
      {"app-not-authorized", "au_err_app_not_authorised"},
  };
  const size_t slash = code.find('/');
  const std::string bare = slash == std::string::npos ? code : code.substr(slash + 1);
  for (const auto& [c, key] : table) {
    if (bare == c) return keyedError(key);
  }
  // Without text, an unlisted code is dropped and the general sentence is used. With text but no
  // code the text stands alone; with both, the sentence carries the two.
  if (serviceText.empty()) return keyedError("au_err_unknown");
  if (bare.empty()) return Error{serviceText};
  return keyedError("au_err_other", {{"message", serviceText}, {"code", bare}});
}

// The name and e-mail are trimmed but the password is sent exactly as typed. Lengths are counted
// in bytes, so an accented letter in UTF-8 counts as two or more.
void signUp(AccountReach a, const std::string& name, const std::string& email, const std::string& password,
            AccountDone done) {
  const std::string who = trimmed(name), address = trimmed(email);
  if (who.size() < 2) return done(keyedError("au_need_name"));
  if (!isEmailAddress(address) || password.size() < 6) return done(keyedError("au_need_email_password"));
  const std::string device = deviceId(a.store, a.storage);
  ServiceCall call{"POST", "/api/auth/signup",
                   Json{{"name", who}, {"email", address}, {"password", password}, {"deviceId", device}}};
  identityCall(a, std::move(call), [a, who, address, password, done = std::move(done)](Result<Json> answer) {
    if (answer.ok()) return signedIn(a, answer.value(), who, done);
    // The e-mail has an account: the same password logs in; otherwise the
    // sign-up's own error stands.
    if (answer.failure().key != "au_err_email_in_use") return done(std::move(answer));
    // The sign-up error is kept because a failed login would otherwise report a wrong password to
    // someone who was trying to create an account.
    Error first = answer.failure();
    logIn(a, address, password, [first, done](Result<Json> again) {
      if (again.ok()) return done(std::move(again));
      done(first);
    });
  });
}

// Also the second half of signUp when the e-mail is already in use. It applies the same limits, so
// input that signUp accepted is not refused here.
void logIn(AccountReach a, const std::string& email, const std::string& password, AccountDone done) {
  const std::string address = trimmed(email);
  if (!isEmailAddress(address) || password.size() < 6) return done(keyedError("au_need_email_password"));
  ServiceCall call{"POST", "/api/auth/login",
                   Json{{"email", address}, {"password", password}, {"deviceId", deviceId(a.store, a.storage)}}};
  identityCall(a, std::move(call), [a, done = std::move(done)](Result<Json> answer) {
    if (!answer.ok()) return done(std::move(answer));
    signedIn(a, answer.value(), "", done);
  });
}

// Success answers null instead of the service's reply, and the stored account is not touched.
void sendPasswordReset(AccountReach a, const std::string& email, AccountDone done) {
  const std::string address = trimmed(email);
  if (!isEmailAddress(address)) return done(keyedError("au_reset_need_email"));
  identityCall(a, {"POST", "/api/auth/reset", Json{{"email", address}}}, [done = std::move(done)](Result<Json> answer) {
    if (!answer.ok()) return done(std::move(answer));
    done(Json(nullptr));
  });
}

// Also serves to ask for another code. A failed call does not reach `done` as an error: it is
// stored as `trustError` and `done` gets the view, because the account itself is signed in and
// just waits for its code.
void startDeviceTrust(AccountReach a, AccountDone done) {
  const Value& user = a.store.getState().value("user");
  if (!user.is_object()) return done(keyedError("au_not_signed_in"));
  const std::string uid = textField(user, "uid");
  const bool fresh = accountStatus(a.store.getState()).value("fresh", false);
  ServiceCall call{"POST", "/api/security/2fa/start",
                   Json{{"deviceId", deviceId(a.store, a.storage)}, {"signup", fresh}, {"app", "brisko"}}};
  callService(a, std::move(call),
              [a, uid, done = std::move(done)](Result<Json> answer, std::optional<RestError> e) {
                // The account may have been changed or forgotten while the call was out. The uid
                // taken before it shows this, and the late answer is then dropped so that it
                // cannot alter another account's status.
                if (textField(a.store.getState().value("user"), "uid") != uid) return done(accountView(a));
                if (e) {
                  // The screen keeps showing "Verify your email" with the
                  // failure and a "Resend code" button.
                  const std::string why = textField(e->body, "error").empty() ? "" : textField(e->body, "error");
                  Said said = why.empty() ? Said{"au_err_unknown"} : Said{"au_trust_failed", {{"message", why}}};
                  // The present status is kept, so a failure alone neither trusts the device nor
                  // signs it out.
                  setAccountStatus(a.store, {{"status", accountStatus(a.store.getState()).value("status", "verify")},
                                             {"trustError", said.json()}});
                  return done(accountView(a));
                }
                const Json& body = answer.value();
                // Only an explicit false skips the code. A missing or odd `required` goes on to
                // "verify", the stricter side.
                if (const Json* required = field(body, "required"); required && *required == false) {
                  markDeviceTrusted(a.store, a.storage, uid);
                  return done(accountView(a));
                }
                // Replaces the previous code's id, so verifyDeviceCode sends the newest one, and
                // the null clears the error of an earlier try.
                setAccountStatus(a.store, {{"status", "verify"},
                                           {"to", textField(body, "to")},
                                           {"otpId", textField(body, "otpId")},
                                           {"trustError", nullptr}});
                done(accountView(a));
              });
}

void verifyDeviceCode(AccountReach a, const std::string& code, AccountDone done) {
  const std::string typed = trimmed(code);
  const bool sixDigits = typed.size() == 6 && typed.find_first_not_of("0123456789") == std::string::npos;
  // Checked here so that a mistyped length or letter does not cost a call to the service.
  if (!sixDigits) return done(keyedError("au_code_needed"));
  const std::string otpId = textField(accountStatus(a.store.getState()), "otpId");
  const std::string uid = textField(a.store.getState().value("user"), "uid");
  // No id means no code is waiting: none was sent, or an earlier answer said it had expired.
  if (otpId.empty() || uid.empty()) return done(keyedError("au_code_expired"));
  ServiceCall call{"POST", "/api/security/2fa/verify",
                   Json{{"otpId", otpId}, {"code", typed}, {"deviceId", deviceId(a.store, a.storage)}}};
  callService(a, std::move(call),
              [a, uid, done = std::move(done)](Result<Json> answer, std::optional<RestError> e) {
                if (e) {
                  const bool gone = textField(e->body, "code") == "auth/code-expired";
                  // Dropping the id makes the next try stop at the check above, without a call,
                  // until startDeviceTrust stores a new one.
                  if (gone) setAccountStatus(a.store, {{"otpId", nullptr}});
                  if (e->code == 0) return done(keyedError("au_err_network"));
                  // Other refusals, such as a wrong code, keep the id, so the person can type
                  // again.
                  return done(keyedError(gone ? "au_code_expired" : "au_code_needed"));
                }
                if (!truthy(field(answer.value(), "ok"))) return done(keyedError("au_code_needed"));
                markDeviceTrusted(a.store, a.storage, uid);
                done(accountView(a));
              });
}

// `fresh` is read before anything is forgotten, since forgetAccount wipes it. An account not made
// in this run is signed out and never deleted here.
void changeEmail(AccountReach a, AccountDone done) {
  const bool fresh = accountStatus(a.store.getState()).value("fresh", false);
  auto finish = [a, done = std::move(done)] { signOutOfService(a, [a, done] { done(accountView(a)); }); };
  if (!fresh) return finish();
  callService(a, {"DELETE", "/api/auth/account"},
              [a, finish](Result<Json>, std::optional<RestError>) {
                // The account and its sessions are gone; nothing to end.
                forgetAccount(a.store, a.storage);
                // The tokens are already cleared, so signOutOfService takes its first branch and
                // sends no logout.
                finish();
              });
}

// Deals with the account alone; an open business is left to leaveBusinesses. `done` runs at once
// when there is nothing to tell the service or no way to reach it.
void signOutOfService(AccountReach a, std::function<void()> done) {
  if (!accountTokens(a.store.getState())) {
    forgetAccount(a.store, a.storage);
    return done();
  }
  // Forgotten here first: the device is signed out even when the service
  // cannot be told (it ends the session when the refresh token next fails).
  auto tokens = *accountTokens(a.store.getState());
  // Clears the stored tokens, so the refresh token had to be copied out above for the request
  // below.
  forgetAccount(a.store, a.storage);
  if (!a.web || !serviceConfigured()) return done();
  WebRequest req{"POST", apiBase() + "/api/auth/logout", {}, toJsonText(Json{{"refreshToken", tokens.refreshToken}})};
  // The result is ignored: a refusal or a timeout after 5 seconds still ends in `done`, so the
  // caller is not left waiting.
  a.web->send(std::move(req), std::chrono::seconds(5), [done = std::move(done)](Result<WebResponse>) { done(); });
}

}  // namespace brisko
