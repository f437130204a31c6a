#include "account/service_client.hpp"

#include <cstdlib>
#include <memory>

#include "account/account_state.hpp"
#include "core/store.hpp"
#include "core/web_fetch.hpp"

#ifndef BRISKO_API_BASE
#define BRISKO_API_BASE ""
#endif
#ifndef BRISKO_SITE_BASE
#define BRISKO_SITE_BASE ""
#endif

namespace brisko {

namespace {

std::string setting(const char* name, const char* built) {
  const char* set = std::getenv(name);
  std::string base = set ? set : built;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// A token this close to running out is refreshed before it is sent.
constexpr int64_t kRefreshEarlyMs = 30'000;

}  // namespace

std::string apiBase() { return setting("BRISKO_API_BASE", BRISKO_API_BASE); }

std::string siteBase() {
  std::string site = setting("BRISKO_SITE_BASE", BRISKO_SITE_BASE);
  return site.empty() ? apiBase() : site;
}

bool serviceConfigured() { return !apiBase().empty(); }

std::optional<RestError> restErrorFor(int status, const Json& body) {
  using K = RestError::Kind;
  if (status >= 200 && status < 300) return std::nullopt;
  if (status == 404) return RestError{K::Net, "not-found", 404, body};
  if (status == 401) return RestError{K::Auth, "Session expired — sign in again.", 401, body};
  if (status == 409) return RestError{K::Net, "conflict", 409, body};
  if (status >= 500) return RestError{K::Net, "Server error " + std::to_string(status) + ".", status, body};
  return RestError{K::Net, "Request failed (" + std::to_string(status) + ").", status, body};
}

namespace {

RestError transportError(const std::string& sentence) {
  if (sentence == "The service did not answer in time.") return {RestError::Kind::Timeout, "Request timed out.", 0, {}};
  return {RestError::Kind::Net, sentence.empty() ? "Network error" : sentence, 0, {}};
}

Json bodyJson(const std::string& text) {
  if (text.empty()) return nullptr;
  auto parsed = parseJson(text);
  return parsed.ok() ? std::move(parsed).value() : Json(nullptr);
}

// Asks the service for a new identity token. A refusal (401) ends the
// session on this device; other failures leave it for the next try.
void refreshToken(AccountReach a, std::function<void(std::optional<std::string>, std::optional<RestError>)> done) {
  auto tokens = accountTokens(a.store.getState());
  if (!tokens) return done(std::nullopt, RestError{RestError::Kind::Auth, "Not signed in.", 0, {}});
  WebRequest req{"POST", apiBase() + "/api/auth/refresh", {}, toJsonText(Json{{"refreshToken", tokens->refreshToken}})};
  const std::string asked = tokens->refreshToken;
  a.web->send(std::move(req), std::chrono::seconds(15), [a, asked, done = std::move(done)](Result<WebResponse> answer) {
    if (!answer.ok()) return done(std::nullopt, transportError(answer.error()));
    const Json body = bodyJson(answer.value().body);
    const auto now = accountTokens(a.store.getState());
    // Signed out (or in again) while the refresh was on its way.
    if (!now || now->refreshToken != asked) {
      return done(std::nullopt, RestError{RestError::Kind::Auth, "Not signed in.", 0, {}});
    }
    if (answer.value().status == 401) {
      sessionEnded(a);
      return done(std::nullopt, RestError{RestError::Kind::Auth, "Session expired — sign in again.", 401, body});
    }
    if (auto e = restErrorFor(answer.value().status, body)) return done(std::nullopt, e);
    const Json* idToken = field(body, "idToken");
    const Json* expiresIn = field(body, "expiresIn");
    if (!idToken || !idToken->is_string() || !expiresIn || !expiresIn->is_number()) {
      return done(std::nullopt, RestError{RestError::Kind::Net, "Network error", 0, {}});
    }
    keepIdToken(a.store, idToken->get<std::string>(), a.store.clock().nowMs() + expiresIn->get<int64_t>() * 1000);
    const Json* user = field(body, "user");
    if (user && user->is_object() && !(a.store.getState().value("user") == *user)) {
      a.store.setState({{"user", Field::of(*user)}});
    }
    done(idToken->get<std::string>(), std::nullopt);
  });
}

void send(AccountReach a, const ServiceCall& call, const std::string& bearer, bool mayRefresh, RestDone done);

}  // namespace

void withIdToken(AccountReach a, std::function<void(std::optional<std::string>, std::optional<RestError>)> done) {
  auto tokens = accountTokens(a.store.getState());
  if (!tokens) return done(std::nullopt, RestError{RestError::Kind::Auth, "Not signed in.", 0, {}});
  if (!tokens->idToken.empty() && tokens->expiresAtMs - kRefreshEarlyMs > a.store.clock().nowMs()) {
    return done(tokens->idToken, std::nullopt);
  }
  if (!a.web) return done(std::nullopt, RestError{RestError::Kind::Net, "Network error", 0, {}});
  refreshToken(a, std::move(done));
}

namespace {

void send(AccountReach a, const ServiceCall& call, const std::string& bearer, bool mayRefresh, RestDone done) {
  WebRequest req;
  req.method = call.method;
  req.url = (call.website ? siteBase() : apiBase()) + call.path;
  if (!bearer.empty()) req.headers.emplace_back("Authorization", "Bearer " + bearer);
  if (call.body) req.body = toJsonText(*call.body);
  a.web->send(std::move(req), call.timeout,
              [a, call, mayRefresh, done = std::move(done)](Result<WebResponse> answer) mutable {
                if (!answer.ok()) return done(Error{""}, transportError(answer.error()));
                const int status = answer.value().status;
                Json body = bodyJson(answer.value().body);
                // An identity token the service no longer takes: refresh once and send again.
                if (status == 401 && mayRefresh && call.bearer.empty()) {
                  keepIdToken(a.store, "", 0);
                  return withIdToken(a, [a, call, done = std::move(done)](std::optional<std::string> token,
                                                                          std::optional<RestError> e) mutable {
                    if (!token) return done(Error{""}, e);
                    send(a, call, *token, false, std::move(done));
                  });
                }
                if (auto e = restErrorFor(status, body)) return done(Error{e->message}, e);
                done(std::move(body), std::nullopt);
              });
}

}  // namespace

void callService(AccountReach a, ServiceCall call, RestDone done) {
  if (!serviceConfigured() || !a.web) {
    return done(Error{"Network error"}, RestError{RestError::Kind::Net, "Network error", 0, {}});
  }
  if (!call.bearer.empty()) {
    const std::string bearer = call.bearer;
    return send(a, call, bearer, false, std::move(done));
  }
  if (!call.needsToken && !accountTokens(a.store.getState())) return send(a, call, "", false, std::move(done));
  withIdToken(a, [a, call = std::move(call), done = std::move(done)](std::optional<std::string> token,
                                                                     std::optional<RestError> e) mutable {
    if (!token) {
      // A call that may go without a token goes without one.
      if (!call.needsToken) return send(a, call, "", false, std::move(done));
      return done(Error{e->message}, e);
    }
    send(a, call, *token, true, std::move(done));
  });
}

}  // namespace brisko
