/*
 * Sends one message through the website's mail endpoint and turns each outcome into a single JSON
 * answer. The mailto link is built before anything can fail, so success and failure both carry it.
 * With `custom`, the business's mailbox login is checked first and a bad one is answered at once,
 * without a call; `done` can therefore run before sendAppEmail returns.
 */
#include "account/app_email.hpp"

#include "account/service_client.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "profile/onboarding.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Gives both the English sentence and its catalogue key with parameters, so the page can show its
// own language. `ownerNeeded` is present only when true.
Json failure(const Said& said, const std::string& mailto, bool ownerNeeded = false) {
  Json out = {{"ok", false}, {"error", said.english()}, {"key", said.key}, {"mailto", mailto}};
  if (!said.params.empty()) out["params"] = said.json()["params"];
  if (ownerNeeded) out["ownerNeeded"] = true;
  return out;
}

}  // namespace

// Each part is encoded, so an "&" in the text cannot start a new field: "x&y" becomes "x%26y".
std::string mailtoLink(const std::string& to, const std::string& subject, const std::string& text) {
  return "mailto:" + encodeURIComponent(to) + "?subject=" + encodeURIComponent(subject) +
         "&body=" + encodeURIComponent(text);
}

void sendAppEmail(AccountReach a, const std::string& to, const std::string& subject, const std::string& text,
                  const Json& options, std::function<void(Json)> done) {
  const std::string mailto = mailtoLink(to, subject, text);
  Json body = {{"to", to}, {"subject", subject}, {"text", text}};
  // Options of another type are left out silently, not sent or refused.
  for (const char* key : {"html", "replyTo"}) {
    if (options.contains(key) && options[key].is_string()) body[key] = options[key];
  }
  if (options.value("custom", false)) {
    const Value& p = a.store.getState().value("business");
    const std::string user = p.is_object() ? p.value("smtpUser", "") : "";
    std::string pass = p.is_object() ? p.value("smtpPass", "") : "";
    // Spaces are dropped before the length check: "abcd efgh" counts as 8 characters and passes,
    // "abcd efg" as 7 and fails.
    std::erase(pass, ' ');
    if (!isEmailAddress(user) || pass.size() < 8) return done(failure(Said{"em_link_mailbox"}, mailto, true));
    body["smtp"] = {{"user", user}, {"pass", pass}};
  }
  ServiceCall call{"POST", "/api/send-email", body};
  call.website = true;
  call.needsToken = false;
  callService(a, std::move(call),
              [mailto, done = std::move(done)](Result<Json> answer, std::optional<RestError> e) {
                // `e` is tested first because the answer has a value to read only without an
                // error. A reply without a true `ok` falls through to the failures below.
                if (!e && truthy(field(answer.value(), "ok"))) {
                  return done(Json{{"ok", true}, {"mailto", mailto}});
                }
                if (e && e->code == 0) return done(failure(Said{"em_no_connection"}, mailto));
                if (e && e->code == 429) return done(failure(Said{"em_hourly_limit"}, mailto, true));
                const Json& b = e ? e->body : answer.value();
                // The server's own sentence is passed on as it is, without a key, so it cannot be
                // translated.
                if (const Json* said = field(b, "error"); said && said->is_string()) {
                  return done(Json{{"ok", false}, {"error", *said}, {"mailto", mailto}});
                }
                // Last resort, naming the status: 502 for such an error, 200 for a reply that came
                // through but lacked `ok`.
                done(failure(Said{"em_server", {{"status", std::to_string(e ? e->code : 200)}}}, mailto));
              });
}

}  // namespace brisko
