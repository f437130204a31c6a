#pragma once
// What happens when a page asks for a new window: the sign-in pop-up of the
// identity service stays in the application, links for the browser, mail,
// phone, chat and payment apps go to the desktop's handler, anything else is
// refused.
#include <string>
#include <string_view>
#include <vector>

namespace brisko {

enum class NewWindowAction { OpenInApp, OpenExternally, Refuse };

struct NewWindowDecision {
  NewWindowAction action;
  std::string scheme;  // lower case; empty when the text has none
};

// Decides for `url`. `identityDomains` are domain suffixes: a host equal to
// one or ending in "." + one is an identity host.
NewWindowDecision decideNewWindow(std::string_view url, const std::vector<std::string>& identityDomains);

// The identity service's domains for this build: the comma-separated list in
// BRISKO_IDENTITY_DOMAINS when set, else the list the build was configured
// with (empty when the build uses no outside identity service).
std::vector<std::string> identityDomains();

// The host part of an http(s) URL in lower case, without user info and port.
std::string urlHost(std::string_view url);

}  // namespace brisko
