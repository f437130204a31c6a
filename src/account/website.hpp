#pragma once
// The website connection: a business linked to the website made for it by
// a connection key ("bsk_" and 32 letters and digits). The key is kept in
// the business's own encrypted data (profile field `webConnKey`, sealed from
// staff copies); a key typed for another business waits under the device key
// "td.conn.pending" until that business is opened, and is then moved into it.
//
// Thread: core thread only; every `done` runs once on the core thread.
#include <functional>
#include <optional>
#include <string>

#include "account/identity.hpp"
#include "core/json.hpp"

namespace brisko {

class State;

inline constexpr const char* kConnectionKeyPrefix = "bsk_";

// Whether `key` has the form of a connection key.
bool looksLikeConnectionKey(const std::string& key);
// The prefix, the 8 characters after it, "••••" and the last 4.
std::string maskConnectionKey(const std::string& key);

// The open business's key, or nothing.
std::optional<std::string> storedConnectionKey(const State& state);

// {linked, masked?}: moves a pending key of this business into it first.
Json websiteConnection(AccountReach a);

// The sentence of a failed website call, as the card says it.
Error websiteError(const struct RestError& e);

using WebsiteDone = std::function<void(Result<Json>)>;
// The service's keys of the open business ({keys}).
void listConnectionKeys(AccountReach a, WebsiteDone done);
// A new key for the open business, kept in it; the answer carries the key (shown once).
void createConnectionKey(AccountReach a, const std::string& label, WebsiteDone done);
void revokeConnectionKey(AccountReach a, const std::string& id, WebsiteDone done);
// Checks a typed key with the website and keeps it ({said}: the sentence).
void saveConnectionKey(AccountReach a, const std::string& key, WebsiteDone done);
void forgetConnectionKey(AccountReach a);
// The business's name, e-mail, phone and website, for the site.
void registerWebsiteProfile(AccountReach a, WebsiteDone done);
// The open business's items as the website shows them.
Json catalogueOf(const State& state, const std::string& publishedAt);
void publishCatalogue(AccountReach a, WebsiteDone done);
void setWebsiteOrderStatus(AccountReach a, const std::string& orderId, const std::string& status, WebsiteDone done);

}  // namespace brisko
