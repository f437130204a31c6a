/*
 * Ties the open business to its website by a connection key and makes the service calls that
 * depend on it. A request that lacks what it needs, such as an open business or a well-formed key,
 * is answered through `done` at once, with nothing sent. The others go through websiteCall, which
 * turns failures into sentences for the card. The key is kept in the business profile; one that
 * belongs to another business waits in account storage until websiteConnection runs with that
 * business open. Answers come later, so code that keeps a key compares the business open then with
 * the one open at the start.
 */
#include "account/website.hpp"

#include "account/account_state.hpp"
#include "account/service_client.hpp"
#include "audit/audit.hpp"
#include "core/dates.hpp"
#include "core/records.hpp"
#include "core/state.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

constexpr const char* kPendingKey = "td.conn.pending";
constexpr const char* kKeyField = "webConnKey";

// The one place the key is written into the business (saved with it, encrypted).
void keepConnectionKey(Store& store, const std::optional<std::string>& key) {
  // The profile is copied, changed and committed whole, so its other fields survive. With no
  // business object there is nothing to write into, and the call does nothing. An empty `key`
  // removes the field instead of storing a blank.
  Json profile = toJson(store.getState().value("business"));
  if (!profile.is_object()) return;
  if (key) profile[kKeyField] = *key;
  else profile.erase(kKeyField);
  store.commit({{"business", Field::of(std::move(profile))}});
}

std::optional<std::string> pendingFor(AccountReach a, const std::string& bizId) {
  // One slot holds one pending key along with the id of its business. When the slot is empty the
  // fallback object gives empty texts, and an empty key fails the form check below, so the result
  // is nothing.
  const Json pending = accountKeyJson(a.storage, kPendingKey, Json::object());
  if (textField(pending, "bizId") != bizId) return std::nullopt;
  const std::string key = textField(pending, "key");
  return looksLikeConnectionKey(key) ? std::optional(key) : std::nullopt;
}

Error needsBusiness() { return keyedError("web_need_business"); }

// A website call with the identity token (key management) or the business's key.
void websiteCall(AccountReach a, ServiceCall call, WebsiteDone done) {
  call.website = true;
  // An error is looked at before the answer's value, which is read only when there is none. An
  // answer without a truthy `ok` also counts as a failure and is reported with status 200, so
  // callers that receive a value know that `ok` was set.
  callService(a, std::move(call),
              [done = std::move(done)](Result<Json> answer, std::optional<RestError> e) {
                if (e) return done(websiteError(*e));
                if (!truthy(field(answer.value(), "ok"))) {
                  return done(keyedError("web_sync_failed", {{"status", "200"}}));
                }
                done(std::move(answer));
              });
}

}  // namespace

// The prefix is 4 characters, so a key needs at least 24 in all: "bsk_" with 19 characters after
// it is refused, with 20 it passes. The character search starts at position 4 because the
// underscore of the prefix is not in the permitted set.
bool looksLikeConnectionKey(const std::string& key) {
  if (key.rfind(kConnectionKeyPrefix, 0) != 0 || key.size() < 4 + 20 || key.size() > 200) return false;
  return key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 4) ==
         std::string::npos;
}

// Needs a key of at least 4 characters, since `substr` throws when it starts past the end. Callers
// here pass keys that met looksLikeConnectionKey; the shortest of those, 24 characters, shows 12
// at the front and 4 at the back, leaving 8 hidden.
std::string maskConnectionKey(const std::string& key) {
  return key.substr(0, 4) + key.substr(4, 8) + "\u2022\u2022\u2022\u2022" + key.substr(key.size() - 4);
}

// A stored text that lacks the form of a key counts as no key, so callers can mask it or send it
// without checking again.
std::optional<std::string> storedConnectionKey(const State& state) {
  const std::string key = textField(state.value("business"), kKeyField);
  return looksLikeConnectionKey(key) ? std::optional(key) : std::nullopt;
}

// The order decides the sentence: no connection (code 0) first, then a 401 that is about signing
// in or the key, then the service's own words, and last a general sentence with the status. A 401
// saying "Please Sign in" gives web_add_key, a 401 saying "Expired" is shown as it stands, and a
// 500 without text gives web_sync_failed with status 500.
Error websiteError(const RestError& e) {
  if (e.code == 0) return keyedError("web_offline");
  const std::string said = textField(e.body, "error");
  if (e.code == 401) {
    const std::string lower = [&] {
      std::string s = said;
      // The cast to unsigned char matters: `tolower` is undefined for negative values, which bytes
      // of non-English text can be.
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    }();
    if (lower.find("sign") != std::string::npos || lower.find("connection key") != std::string::npos ||
        said.empty())
      return keyedError("web_add_key");
  }
  if (!said.empty()) return Error{said};
  return keyedError("web_sync_failed", {{"status", std::to_string(e.code)}});
}

Json websiteConnection(AccountReach a) {
  const std::string bizId = activeBusinessId(a.store.getState());
  // This read can also change the store. A pending key is taken only when the business has no
  // usable key, so it does not replace one. It is written into the business before the slot is
  // cleared; the other way round there would be a moment when it is in neither place.
  if (!bizId.empty() && !storedConnectionKey(a.store.getState())) {
    if (auto pending = pendingFor(a, bizId)) {
      keepConnectionKey(a.store, *pending);
      setAccountKey(a.storage, kPendingKey, std::nullopt);
    }
  }
  // Read again, because the step above may just have stored a key.
  auto key = storedConnectionKey(a.store.getState());
  Json view = {{"linked", key.has_value()}};
  if (key) view["masked"] = maskConnectionKey(*key);
  return view;
}

void listConnectionKeys(AccountReach a, WebsiteDone done) {
  const std::string bizId = activeBusinessId(a.store.getState());
  if (bizId.empty()) return done(needsBusiness());
  websiteCall(a, {"GET", "/api/connect/keys?bizId=" + encodeURIComponent(bizId)},
              [done = std::move(done)](Result<Json> answer) {
                if (!answer.ok()) return done(std::move(answer));
                Json keys = Json::array();
                const Json* given = field(answer.value(), "keys");
                // A missing or wrongly typed `keys` gives an empty list, not an error. Each entry
                // is rebuilt from six named fields, so other things in the answer don't reach the
                // page, and absent dates become null.
                for (const Json& k : given && given->is_array() ? *given : Json::array()) {
                  if (!k.is_object()) continue;
                  keys.push_back({{"id", textField(k, "id")},
                                  {"label", textField(k, "label")},
                                  {"masked", textField(k, "masked")},
                                  {"createdAt", k.value("createdAt", Json(nullptr))},
                                  {"lastUsedAt", k.value("lastUsedAt", Json(nullptr))},
                                  {"revokedAt", k.value("revokedAt", Json(nullptr))}});
                }
                done(Json{{"keys", keys}});
              });
}

void createConnectionKey(AccountReach a, const std::string& label, WebsiteDone done) {
  const std::string bizId = activeBusinessId(a.store.getState());
  if (bizId.empty()) return done(needsBusiness());
  // The limit counts bytes, not letters: in a script that takes 3 bytes a letter, 26 letters (78
  // bytes) pass and 27 (81) do not.
  if (label.size() > 80) return done(keyedError("web_label_long"));
  websiteCall(a, {"POST", "/api/connect/keys", Json{{"bizId", bizId}, {"label", label}}},
              [a, bizId, done = std::move(done)](Result<Json> answer) {
                if (!answer.ok()) return done(std::move(answer));
                const std::string key = textField(answer.value(), "key");
                // Checked before the key is stored or masked, as maskConnectionKey relies on its
                // length.
                if (!looksLikeConnectionKey(key)) return done(keyedError("web_sync_failed", {{"status", "200"}}));
                // Kept only if the same business is still open.
                if (activeBusinessId(a.store.getState()) == bizId) keepConnectionKey(a.store, key);
                // The full key is answered even when the business was switched meanwhile and the
                // key was not kept, so this answer may be the only place it appears.
                done(Json{{"key", key}, {"masked", maskConnectionKey(key)}});
              });
}

void revokeConnectionKey(AccountReach a, const std::string& id, WebsiteDone done) {
  // An id that is empty or over 64 bytes gets the sentence of a status 400 without a call. No open
  // business is needed, and the key stored in the profile is left alone; forgetConnectionKey
  // removes that one.
  if (id.empty() || id.size() > 64) return done(keyedError("web_sync_failed", {{"status", "400"}}));
  websiteCall(a, {"DELETE", "/api/connect/keys?id=" + encodeURIComponent(id)},
              [done = std::move(done)](Result<Json> answer) {
                if (!answer.ok()) return done(std::move(answer));
                done(Json{{"said", Said{"web_key_revoked"}.json()}});
              });
}

void saveConnectionKey(AccountReach a, const std::string& typed, WebsiteDone done) {
  std::string key = typed;
  // Trims pasted blanks. For a text of blanks only, the first search gives `npos` and everything
  // is erased; the second then gives `npos` too, and adding 1 wraps to 0, which is harmless on the
  // empty string.
  key.erase(0, key.find_first_not_of(" \t\r\n"));
  key.erase(key.find_last_not_of(" \t\r\n") + 1);
  if (!looksLikeConnectionKey(key)) return done(keyedError("web_not_a_key", {{"prefix", kConnectionKeyPrefix}}));
  const std::string bizId = activeBusinessId(a.store.getState());
  if (bizId.empty()) return done(needsBusiness());
  ServiceCall ping{"GET", "/api/connect/ping"};
  // The call carries the typed key itself as bearer, so the answer tells which business that key
  // belongs to.
  ping.bearer = key;
  websiteCall(a, std::move(ping), [a, key, bizId, done = std::move(done)](Result<Json> answer) {
    if (!answer.ok()) return done(std::move(answer));
    const std::string owner = textField(answer.value(), "bizId");
    const std::string label = textField(answer.value(), "label");
    // Two cases end here: the key belongs to another business, or the user switched business while
    // the call ran. Either way it is parked under its owner's id, so it cannot land in the wrong
    // profile. The caller gets a sentence, not an error.
    if (owner != bizId || activeBusinessId(a.store.getState()) != bizId) {
      setAccountKey(a.storage, kPendingKey, toJsonText(Json{{"bizId", owner}, {"key", key}}));
      return done(Json{{"said", Said{"web_key_other_business", {{"label", label}}}.json()}});
    }
    keepConnectionKey(a.store, key);
    if (label.empty()) return done(Json{{"said", Said{"web_connected_site"}.json()}});
    done(Json{{"said", Said{"web_connected", {{"label", label}}}.json()}});
  });
}

void forgetConnectionKey(AccountReach a) {
  // The check avoids a commit when there is nothing to remove. Only the profile's copy goes: the
  // service is not called, and a key pending for this business would be taken up by the next
  // websiteConnection.
  if (storedConnectionKey(a.store.getState())) keepConnectionKey(a.store, std::nullopt);
}

void registerWebsiteProfile(AccountReach a, WebsiteDone done) {
  const std::string bizId = activeBusinessId(a.store.getState());
  if (bizId.empty()) return done(needsBusiness());
  const Value& p = a.store.getState().value("business");
  // The dial code is added only to an existing number, so a business without a phone sends "" and
  // not a lone "+91 ".
  const std::string phone = textField(p, "phone").empty() ? "" : textField(p, "dialCode") + " " + textField(p, "phone");
  websiteCall(a,
              {"POST", "/api/connect/register",
               Json{{"bizId", bizId},
                    {"name", businessDisplayName(p)},
                    {"email", textField(p, "email")},
                    {"phone", phone},
                    {"website", textField(p, "website")}}},
              std::move(done));
}

Json catalogueOf(const State& state, const std::string& publishedAt) {
  const Value& p = state.value("business");
  Json business = Json::object();
  // The fields are picked by name, which keeps the rest of the profile, `webConnKey` among it, out
  // of what is published. A new profile field reaches the website only when it is added here.
  for (const char* key : {"owner", "type", "phone", "email", "address", "city", "upiId", "currency"})
    business[key] = textField(p, key);
  business["name"] = businessDisplayName(p);
  Json products = Json::array();
  for (const RecordPtr& item : *state.list("products")) {
    const Value& r = *item;
    // Archived items are left out altogether, which is why `active` can be a constant true below.
    if (textField(r, "status") == "archived") continue;
    Json out = {{"id", textField(r, "id")},      {"name", textField(r, "name")},       {"kind", textField(r, "kind")},
                {"price", r.value("price", 0.0)}, {"barcode", textField(r, "barcode")}, {"sku", textField(r, "sku")},
                {"stock", r.value("stock", 0.0)}, {"lowAt", r.value("lowAt", 0.0)}, {"unit", textField(r, "unit")},
                {"featured", r.value("featured", false)}, {"active", true}};
    // The field is present only when the item has a numeric offer price, so "no offer" stays
    // distinct from an offer of 0.
    if (r.contains("offerPrice") && r["offerPrice"].is_number()) out["offerPrice"] = r["offerPrice"].number();
    products.push_back(std::move(out));
  }
  return {{"business", business}, {"products", products}, {"publishedAt", publishedAt}};
}

void publishCatalogue(AccountReach a, WebsiteDone done) {
  const std::string bizId = activeBusinessId(a.store.getState());
  if (bizId.empty()) return done(needsBusiness());
  auto key = storedConnectionKey(a.store.getState());
  if (!key) return done(keyedError("web_key_first"));
  // The body is a snapshot taken now; later edits to items reach the website only with another
  // publish. It grows with the number of items, and the call is given 30 seconds.
  ServiceCall call{"PUT", "/api/connect/catalog",
                   Json{{"bizId", bizId}, {"catalog", catalogueOf(a.store.getState(), nowISO(a.store.clock()))}}};
  call.bearer = *key;
  call.timeout = std::chrono::seconds(30);
  websiteCall(a, std::move(call), [done = std::move(done)](Result<Json> answer) {
    if (!answer.ok()) return done(std::move(answer));
    done(Json{{"said", Said{"web_catalog_published"}.json()}});
  });
}

// The id and status are passed on as given, and the service's answer goes to `done` unchanged.
// Nothing in the local state is altered here.
void setWebsiteOrderStatus(AccountReach a, const std::string& orderId, const std::string& status, WebsiteDone done) {
  const std::string bizId = activeBusinessId(a.store.getState());
  if (bizId.empty()) return done(needsBusiness());
  auto key = storedConnectionKey(a.store.getState());
  if (!key) return done(keyedError("web_key_first"));
  ServiceCall call{"PATCH", "/api/connect/orders", Json{{"bizId", bizId}, {"id", orderId}, {"status", status}}};
  call.bearer = *key;
  websiteCall(a, std::move(call), std::move(done));
}

}  // namespace brisko
