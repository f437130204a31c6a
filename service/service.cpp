/*
 * Routes a request to its handler and gives the handlers their shared checks. handle looks the
 * route up by method and path, limits the body size, runs the handler and turns an exception into
 * a 500. Handlers that need an account call caller or callerWithBody first and ownsBusiness after
 * it, since ownership is judged by the caller's uid. These checks fill a refusal that the handler
 * returns unchanged. A signed token is not enough alone: its session must also stand in the store,
 * which the request threads share.
 */
#include "service/service.hpp"

#include <cctype>

namespace brisko::service {

// "ok" is set last, so it replaces a member of that name in `body`. The body must be an object or
// null, since indexing another JSON type by name throws.
Response ok(json body) {
  body["ok"] = true;
  return Response{200, std::move(body), ""};
}

Response fail(int status, const std::string& error, const std::string& code) {
  json body = {{"ok", false}, {"error", error}};
  if (!code.empty()) body["code"] = code;
  return Response{status, std::move(body), ""};
}

// An empty body counts as {}, so a request without one passes and its members read as missing.
// With exceptions off, bad JSON parses to a discarded value, which is not an object and gives
// nothing, as an array does.
std::optional<json> objectBody(const Request& r) {
  json body = json::parse(r.body.empty() ? "{}" : r.body, nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

// A null member is treated as missing, so callers that need a value must also test for "". The
// limit counts UTF-8 bytes, not letters: "é" takes two.
std::optional<std::string> textMember(const json& body, const char* key, size_t maxBytes) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::string();
  if (!it->is_string()) return std::nullopt;
  std::string s = it->get<std::string>();
  if (s.size() > maxBytes) return std::nullopt;
  for (unsigned char c : s) {
    // Line feed and tab pass, but carriage return does not. Bytes from 0x80 up pass, so UTF-8 text
    // is kept.
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) return std::nullopt;
  }
  return s;
}

std::string lowerCase(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which UTF-8 bytes are where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool looksLikeEmail(const std::string& email) {
  const size_t at = email.find('@');
  if (email.size() > 254 || at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
    return false;
  const size_t dot = email.rfind('.');
  if (dot == std::string::npos || dot < at + 2 || dot + 2 > email.size()) return false;
  for (unsigned char c : email) {
    // These characters separate or wrap addresses in mail headers, so one value cannot stand for
    // several recipients.
    if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
  }
  return true;
}

bool isDeviceId(const std::string& id) {
  if (id.size() < 8 || id.size() > 64) return false;
  for (unsigned char c : id) {
    if (!std::isalnum(c) && c != '-') return false;
  }
  return true;
}

// One pass over the input, so the & of an inserted entity is not escaped again. Both quote marks
// are covered, which suits attributes quoted either way.
std::string htmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The store and mailer are kept by reference and must outlive the service. config.nowMs must be
// set, because now() calls it without a test.
Service::Service(ServiceStore& store, MailSender& mail, Signer signer, ServiceConfig config)
    : store_(store), mail_(mail), signer_(std::move(signer)), config_(std::move(config)) {}

// `hashes` is false unless given, so a new route that hashes a password must set it for
// hashesPassword to report it.
struct Service::Route {
  const char* method;
  const char* path;
  Handler handler;
  bool hashes = false;  // hashes a password
};

// The table is static, so the returned pointer stays valid. Paths match exactly, and a known path
// with another method finds nothing, which handle answers with 404.
const Service::Route* Service::findRoute(const Request& r) {
  static const Route routes[] = {
      {"POST", "/api/auth/signup", &Service::signUp, true},
      {"POST", "/api/auth/login", &Service::logIn, true},
      {"POST", "/api/auth/refresh", &Service::refresh},
      {"POST", "/api/auth/logout", &Service::logOut},
      {"GET", "/api/auth/me", &Service::me},
      {"DELETE", "/api/auth/account", &Service::deleteAccount},
      {"POST", "/api/auth/reset", &Service::sendReset},
      {"POST", "/api/auth/reset/complete", &Service::completeReset, true},
      {"GET", "/reset", &Service::resetPage},
      {"POST", "/reset", &Service::completeReset, true},
      {"POST", "/api/security/2fa/start", &Service::trustStart},
      {"POST", "/api/security/2fa/verify", &Service::trustVerify},
      {"POST", "/api/studio/hello", &Service::hello},
      {"GET", "/api/studio/notices", &Service::notices},
      {"POST", "/api/studio/tickets", &Service::ticket},
      {"POST", "/api/studio/crash", &Service::crash},
      {"GET", "/api/connect/keys", &Service::listKeys},
      {"POST", "/api/connect/keys", &Service::createKey},
      {"DELETE", "/api/connect/keys", &Service::revokeKey},
      {"GET", "/api/connect/ping", &Service::ping},
      {"POST", "/api/connect/register", &Service::registerProfile},
      {"PATCH", "/api/connect/orders", &Service::orderStatus},
      {"PUT", "/api/connect/catalog", &Service::publishCatalog},
      {"POST", "/api/send-email", &Service::sendEmail},
  };
  for (const Route& route : routes) {
    if (r.method == route.method && r.path == route.path) return &route;
  }
  return nullptr;
}

bool Service::hashesPassword(const Request& r) const {
  const Route* route = findRoute(r);
  return route && route->hashes;
}

Response Service::handle(const Request& r) {
  const Route* route = findRoute(r);
  if (!route) return fail(404, "not-found");
  if (r.body.size() > kMaxBody) return fail(413, "The request is too large.");
  try {
    return (this->*route->handler)(r);
  } catch (const std::exception&) {
    // The exception's text is kept out of the answer.
    return fail(500, "The service could not answer this request.");
  }
}

std::optional<Caller> Service::caller(const Request& r, bool trusted, Response& refusal) {
  json claims;
  // The clock runs in milliseconds and the token check takes seconds. Expired gets its own code,
  // so a client can tell it from a bad token.
  const auto verdict = r.bearer.empty() ? Signer::Verdict::Bad : signer_.verifyToken(r.bearer, now() / 1000, claims);
  if (verdict == Signer::Verdict::Expired) {
    refusal = fail(401, "Session expired — sign in again.", "auth/id-token-expired");
    return std::nullopt;
  }
  if (verdict != Signer::Verdict::Good || !claims["sid"].is_string()) {
    refusal = fail(401, "Not signed in.", "auth/invalid-token");
    return std::nullopt;
  }
  // Looking the session up on each call makes a revocation count at once, even while the token has
  // time left. The uid and device come from this row, not from the claims.
  auto session = store_.sessionById(claims["sid"].get<std::string>());
  if (!session || session->revoked) {
    refusal = fail(401, "Session expired — sign in again.", "auth/session-revoked");
    return std::nullopt;
  }
  Caller c{session->uid, session->id, session->deviceId};
  if (trusted && !store_.isTrusted(c.uid, c.deviceId)) {
    refusal = fail(403, "Verify this device with the code sent to your email first.", "auth/device-not-verified");
    return std::nullopt;
  }
  return c;
}

std::optional<Caller> Service::callerWithBody(const Request& r, bool trusted, json& body, Response& refusal) {
  // The sign-in check comes first, so a stranger with a malformed body gets 401, not 400. `body`
  // is written only on success.
  auto c = caller(r, trusted, refusal);
  if (!c) return std::nullopt;
  auto read = objectBody(r);
  if (!read) {
    refusal = fail(400, "The request is not a JSON object.");
    return std::nullopt;
  }
  body = std::move(*read);
  return c;
}

bool Service::ownsBusiness(const Caller& c, const std::string& bizId, Response& refusal) {
  if (bizId.empty() || bizId.size() > 64) {
    refusal = fail(400, "A business id is needed.");
    return false;
  }
  // claimBusiness makes the caller the owner when the id is new, so the first account to name a
  // business holds it, even through a read such as listKeys.
  if (store_.claimBusiness(bizId, c.uid) != c.uid) {
    refusal = fail(403, "This business belongs to another account.", "permission/not-owner");
    return false;
  }
  return true;
}

}  // namespace brisko::service
