#pragma once
// Sending an e-mail from the program through the product website
// (`sendAppEmail`): with `custom`, through the business's own mailbox. The
// answer always carries a mailto: link as the fallback for a failure.
//
// Thread: core thread only; `done` runs once on the core thread.
#include <functional>
#include <string>

#include "account/identity.hpp"
#include "core/json.hpp"

namespace brisko {

// {ok, error?, key?, ownerNeeded?, mailto}
void sendAppEmail(AccountReach a, const std::string& to, const std::string& subject, const std::string& text,
                  const Json& options, std::function<void(Json)> done);

// mailto:<to>?subject=…&body=…
std::string mailtoLink(const std::string& to, const std::string& subject, const std::string& text);

}  // namespace brisko
