#pragma once
// Signing in to the Brisko service from this device: sign-up, log-in, the
// password reset e-mail, device trust by e-mail code, "Wrong email? Change
// it" and signing out. Every failure is a keyed sentence (the sign-in
// error table), checked here before anything is sent where it can be.
//
// Thread: core thread only; `done` runs once, on the core thread.
#include <functional>
#include <string>

#include "account/service_client.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

using AccountDone = std::function<void(Result<Json>)>;

// What the sign-in screens show: whether a service is configured, the
// status and the account ({online, status, user, to, fresh, note, skipped}).
Json accountView(AccountReach a);

// The sentence for an identity service error code ("invalid-credential",
// "auth/too-many-requests", …; the part before "/" is dropped) and the
// service's own text for a code not in the table.
Error signInError(const std::string& code, const std::string& serviceText);

// Each gives the account view once signed in (status "verify" when the
// device still needs its code).
void signUp(AccountReach a, const std::string& name, const std::string& email, const std::string& password,
            AccountDone done);
void logIn(AccountReach a, const std::string& email, const std::string& password, AccountDone done);
// Null once the service took it; the same whether or not the e-mail has an account.
void sendPasswordReset(AccountReach a, const std::string& email, AccountDone done);

// Asks the service whether this device needs the e-mail code and has it
// sent ("Resend code" asks again).
void startDeviceTrust(AccountReach a, AccountDone done);
void verifyDeviceCode(AccountReach a, const std::string& code, AccountDone done);

// "Wrong email? Change it": deletes an account made in this run (errors
// ignored) and signs out.
void changeEmail(AccountReach a, AccountDone done);
// Ends the session on the service (errors ignored) and forgets the account here.
void signOutOfService(AccountReach a, std::function<void()> done);

}  // namespace brisko
