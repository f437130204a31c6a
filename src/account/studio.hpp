#pragma once
// What this device tells the service and hears from it: the hello at
// sign-in, service notices (hourly, each shown once, the last 100 ids
// remembered), support tickets and crash reports (at most five a run, each
// message once). Failures are ignored: none of this may get in the way.
//
// Thread: core thread only.
#include <functional>
#include <string>

#include "account/identity.hpp"
#include "core/json.hpp"

namespace brisko {

class State;

inline constexpr const char* kAppId = "brisko";
// "windows" in the Windows build, "web" in a browser; this program is the desktop one.
inline constexpr const char* kPlatform = "windows";

// {model, os, screen, lang}: `screen` as the page measured it.
Json deviceDescription(const State& state, const std::string& screen);

// The hello, then the notices now and every hour after while signed in.
// New notices land in the session field `serviceNotices` ({items, rev}),
// oldest first, for the page to show as system notifications.
void startServiceContact(AccountReach a, const std::string& screen);
// Fetches notices once; `done` gets how many were new.
void fetchNotices(AccountReach a, std::function<void(int)> done);

// Sends a support ticket; the answer is the ticket's id.
void sendTicket(AccountReach a, const Json& ticket, std::function<void(Result<std::string>)> done);

// Whether a crash report of `message` goes out now (the filters, once per
// message, five a run), and if so sends it. False when it was held back.
bool reportCrash(AccountReach a, const std::string& message, const std::string& stack, const std::string& url,
                 bool rejection);

}  // namespace brisko
