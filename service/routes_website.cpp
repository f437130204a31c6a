// The product website's paths: connection keys that link a business to its
// website, the business profile and catalogue the site shows, order status
// from the program, and e-mail sending.
#include "service/service.hpp"

namespace brisko::service {

namespace {

// The prefix is four characters long, and the literal 4s in newConnectionKey and masked count on
// that. A prefix of another length would need those numbers changed with it.
constexpr const char* kKeyPrefix = "bsk_";
constexpr int kEmailsPerHour = 30;

// A key is the prefix and 32 letters, 36 characters in all. A draw of "07" is index 7 and gives
// 'H', while "75" is dropped and drawn again. Folding it back with a modulo would make indexes 0
// to 37 twice as likely as the rest.
std::string newConnectionKey() {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string key = kKeyPrefix;
  // Rejection sampling over random digits keeps each of the 62 letters equally likely.
  while (key.size() < 4 + 32) {
    const std::string d = randomDigits(2);
    const int n = std::stoi(d);
    if (n < 62) key.push_back(kAlphabet[n]);
  }
  return key;
}

// The prefix, the first 8 characters after it, "••••" and the last 4.
std::string masked(const std::string& key) {
  // Shows 12 of the 32 random characters, enough to tell keys apart in a list. The key must hold
  // at least 12 characters, or the slices overlap or throw; newConnectionKey gives 36.
  return key.substr(0, 4) + key.substr(4, 8) + "\u2022\u2022\u2022\u2022" + key.substr(key.size() - 4);
}

// ConnectionKey carries the masked form, not the key, so this answer cannot reveal it. Times that
// are not set are sent as JSON null rather than left out.
json keyJson(const ConnectionKey& k) {
  auto opt = [](const std::optional<int64_t>& v) { return v ? json(*v) : json(nullptr); };
  return {{"id", k.id},          {"label", k.label},    {"masked", k.masked},
          {"createdAt", k.createdMs}, {"lastUsedAt", opt(k.lastUsedMs)}, {"revokedAt", opt(k.revokedMs)}};
}

}  // namespace

// The prefix and length tests turn away other tokens before a digest or a database lookup is spent
// on them. A revoked key gets the same 401 as an unknown one, because the store's lookup skips
// revoked rows. A match also updates the key's last-used time.
std::optional<ConnectionKey> Service::connectionKey(const Request& r, Response& refusal) {
  std::optional<ConnectionKey> key;
  if (r.bearer.rfind(kKeyPrefix, 0) == 0 && r.bearer.size() <= 200) {
    // The label "connkey" must be the one createKey digests with, or no stored key would ever
    // match.
    key = store_.connectionKeyByDigest(signer_.digest("connkey", r.bearer), now());
  }
  if (!key) refusal = fail(401, "The website connection key is not valid. Add your connection key again.");
  return key;
}

Response Service::listKeys(const Request& r) {
  Response refusal;
  auto c = caller(r, true, refusal);
  if (!c) return refusal;
  auto biz = r.query.find("bizId");
  // A missing bizId is passed on as "", which ownsBusiness refuses, so biz->second below is never
  // read from the end iterator.
  if (!ownsBusiness(*c, biz == r.query.end() ? "" : biz->second, refusal)) return refusal;
  json keys = json::array();
  for (const ConnectionKey& k : store_.connectionKeys(biz->second)) keys.push_back(keyJson(k));
  return ok({{"keys", keys}});
}

// The full key leaves the service once, in this answer. The store gets the masked form and a
// digest, so a lost key is replaced by a new one, not looked up.
Response Service::createKey(const Request& r) {
  Response refusal;
  auto c = caller(r, true, refusal);
  if (!c) return refusal;
  auto body = objectBody(r);
  auto biz = body ? textMember(*body, "bizId", 64) : std::nullopt;
  auto label = body ? textMember(*body, "label", 80) : std::nullopt;
  // textMember gives "" for a missing member, so this stops malformed values. A missing bizId is
  // refused by ownsBusiness, and a missing label becomes "Website".
  if (!biz || !label) return fail(400, "A business id and a label are needed.");
  if (!ownsBusiness(*c, *biz, refusal)) return refusal;
  const std::string key = newConnectionKey();
  ConnectionKey k{randomId("ck"), *biz, label->empty() ? "Website" : *label, masked(key), now(), {}, {}};
  store_.addConnectionKey(k, signer_.digest("connkey", key));
  json answer = keyJson(k);
  answer["key"] = key;
  return ok(answer);
}

// The request names just the key, so ownership is checked against the business stored with it.
// Revoking a key twice answers ok and keeps the first revocation time.
Response Service::revokeKey(const Request& r) {
  Response refusal;
  auto c = caller(r, true, refusal);
  if (!c) return refusal;
  auto id = r.query.find("id");
  auto key = id == r.query.end() ? std::nullopt : store_.connectionKeyById(id->second);
  if (!key) return fail(404, "not-found");
  if (!ownsBusiness(*c, key->bizId, refusal)) return refusal;
  store_.revokeConnectionKey(key->id, now());
  return ok();
}

Response Service::ping(const Request& r) {
  Response refusal;
  auto key = connectionKey(r, refusal);
  if (!key) return refusal;
  return ok({{"bizId", key->bizId}, {"label", key->label}});
}

Response Service::registerProfile(const Request& r) {
  Response refusal;
  json body;
  auto c = callerWithBody(r, true, body, refusal);
  if (!c) return refusal;
  json profile = json::object();
  // The first bad member in this order is the one named in the error. Missing members are stored
  // as "", except bizId, which ownsBusiness then refuses.
  for (const auto& [key, limit] : {std::pair{"bizId", 64}, {"name", 120}, {"email", 254}, {"phone", 40}, {"website", 300}}) {
    auto v = textMember(body, key, static_cast<size_t>(limit));
    if (!v) return fail(400, std::string("The profile's ") + key + " is not valid.");
    profile[key] = *v;
  }
  if (!ownsBusiness(*c, profile["bizId"].get<std::string>(), refusal)) return refusal;
  store_.addReport({"profile", c->uid, profile["bizId"], profile.dump()});
  return ok();
}

Response Service::orderStatus(const Request& r) {
  Response refusal;
  auto key = connectionKey(r, refusal);
  if (!key) return refusal;
  auto body = objectBody(r);
  auto biz = body ? textMember(*body, "bizId", 64) : std::nullopt;
  auto id = body ? textMember(*body, "id", 100) : std::nullopt;
  auto status = body ? textMember(*body, "status", 40) : std::nullopt;
  // Missing members arrive as "", hence the separate empty checks. A missing bizId passes here and
  // fails the comparison below with 403.
  if (!biz || !id || id->empty() || !status || status->empty()) return fail(400, "An order id and status are needed.");
  if (*biz != key->bizId) return fail(403, "This connection key belongs to another business.");
  store_.addReport({"order", "", key->bizId, json{{"id", *id}, {"status", *status}}.dump()});
  return ok();
}

Response Service::publishCatalog(const Request& r) {
  Response refusal;
  auto key = connectionKey(r, refusal);
  if (!key) return refusal;
  auto body = objectBody(r);
  auto biz = body ? textMember(*body, "bizId", 64) : std::nullopt;
  // When the body is not an object, biz is empty and the test stops there, before body is
  // dereferenced.
  if (!biz || !body->contains("catalog") || !(*body)["catalog"].is_object()) return fail(400, "A catalogue is needed.");
  if (*biz != key->bizId) return fail(403, "This connection key belongs to another business.");
  const json& catalog = (*body)["catalog"];
  // contains comes before each [] because reading a missing key from a const json is undefined.
  if (!catalog.contains("products") || !catalog["products"].is_array() || !catalog.contains("business") ||
      !catalog["business"].is_object())
    return fail(400, "A catalogue lists the business and its products.");
  store_.addReport({"catalog", "", key->bizId, catalog.dump()});
  return ok({{"products", catalog["products"].size()}});
}

Response Service::sendEmail(const Request& r) {
  Response refusal;
  json body;
  // Only a signed-in, verified account sends: an open sender would relay
  // anyone's mail under the product's name.
  auto c = callerWithBody(r, true, body, refusal);
  if (!c) return refusal;
  auto to = textMember(body, "to", 254);
  auto subject = textMember(body, "subject", 300);
  auto text = textMember(body, "text", 200000);
  auto html = textMember(body, "html", 400000);
  auto replyTo = textMember(body, "replyTo", 254);
  if (!to || !looksLikeEmail(*to)) return fail(400, "That email address does not look right.");
  // textMember lets line breaks through for the message text, but a subject is a single header
  // line. Empty text, html and replyTo are accepted.
  if (!subject || subject->find('\n') != std::string::npos || !text || !html || !replyTo ||
      (!replyTo->empty() && !looksLikeEmail(*replyTo)))
    return fail(400, "The email is not complete.");
  std::string via;
  if (auto smtp = body.find("smtp"); smtp != body.end() && smtp->is_object()) {
    auto user = textMember(*smtp, "user", 254);
    auto pass = textMember(*smtp, "pass", 200);
    if (!user || !looksLikeEmail(*user) || !pass || pass->size() < 8) return fail(400, "Link your email to send custom mails");
    via = *user;  // the password is used for the relay and never kept
  }
  // Counted after validation, so a malformed request costs nothing, but before sending, so a
  // failed send does. The 30th attempt in an hour gives 30 and passes; the 31st gives 31 and is
  // refused, yet is still recorded.
  if (store_.countAttempt("email:" + c->uid, now(), 60 * 60 * 1000) > kEmailsPerHour) {
    return fail(429, "Hourly limit reached");
  }
  if (!mail_.send({*to, *subject, *text, *html, *replyTo, via})) return fail(503, "The email could not be sent.");
  return ok();
}

}  // namespace brisko::service
