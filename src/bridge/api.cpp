/*
 * Turns request text into checked values and results back into the text that goes out. A call body
 * is parsed into an operation name and argument list, and the Result of a call is written as an
 * answer whose "ok" tells success from failure. Beside that path stand the session key helpers,
 * the header and query readers and the Host check. The functions share no state, and the views
 * returned by the readers point into the caller's text, which must outlive them.
 */
#include "bridge/api.hpp"

#include <sys/random.h>

#include <cctype>
#include <cerrno>

namespace brisko {

Result<std::string> newBridgeToken() {
  unsigned char bytes[32];
  size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so each pass asks
    // only for what is still missing.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{"The system gave no random numbers for the session key."};
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : bytes) {
    // High half first, so byte 0xa7 becomes "a7" and 32 bytes fill the 64 characters reserved.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

bool tokenMatches(std::string_view expected, std::string_view offered) {
  if (expected.empty() || expected.size() != offered.size()) return false;
  // Differences are gathered over the full length with no early exit, so the time taken does not
  // show where the first mismatch lies.
  unsigned char diff = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i] ^ offered[i]);
  return diff == 0;
}

// The scheme matches in any letter case and spaces around the token are dropped: "BEARER  abc "
// gives "abc".
std::optional<std::string_view> bearerToken(std::string_view authorization) {
  constexpr std::string_view kScheme = "bearer ";
  if (authorization.size() <= kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(authorization[i])) != kScheme[i]) return std::nullopt;
  std::string_view token = authorization.substr(kScheme.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  if (token.empty()) return std::nullopt;
  return token;
}

std::optional<std::string_view> queryParameter(std::string_view target, std::string_view name) {
  if (auto hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
  const auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    // Without '=', eq is npos and the whole pair is the name, so "?a&b=2" gives empty text for
    // "a". The first match wins, and values are returned still percent-encoded.
    if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

// The port must be written out: with port 8080, "LocalHost:8080" passes, while "localhost" and
// ":8080" do not.
bool hostAllowed(std::string_view host, uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  if (name == "127.0.0.1") return true;
  constexpr std::string_view kLocalhost = "localhost";
  if (name.size() != kLocalhost.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kLocalhost[i]) return false;
  return true;
}

Result<CallRequest> parseCallBody(std::string_view body) {
  auto parsed = parseJson(body);
  if (!parsed.ok()) return Error{"The request body is not valid JSON: " + parsed.error()};
  Json& value = parsed.value();
  if (!value.is_object()) return Error{"The request body must be an object with \"op\" and \"args\"."};
  const Json* op = field(value, "op");
  if (!op || !op->is_string() || op->get_ref<const std::string&>().empty())
    return Error{"The request needs the operation's name as text in \"op\"."};
  CallRequest call{op->get<std::string>(), Json::array()};
  // An absent or null "args" keeps the empty list set above.
  if (const Json* args = field(value, "args"); args && !args->is_null()) {
    if (!args->is_array()) return Error{"The \"args\" of a request must be a list."};
    call.args = *args;
  }
  return call;
}

std::string callAnswerText(const Result<Json>& result) {
  if (!result.ok()) return errorAnswerText(result.failure());
  std::string out = "{\"ok\":true,\"result\":";
  writeJson(out, result.value());
  out.push_back('}');
  return out;
}

std::string errorAnswerText(std::string_view message) { return errorAnswerText(Error{std::string(message)}); }

std::string errorAnswerText(const Error& error) {
  std::string out = "{\"ok\":false,\"error\":";
  appendJsonString(out, error.message);
  // Params are written only along with a key; without one, the answer carries just the message.
  if (!error.key.empty()) {
    out += ",\"key\":";
    appendJsonString(out, error.key);
    out += ",\"params\":{";
    bool first = true;
    for (const auto& [name, value] : error.params) {
      if (!first) out.push_back(',');
      first = false;
      appendJsonString(out, name);
      out.push_back(':');
      appendJsonString(out, value);
    }
    out.push_back('}');
  }
  out.push_back('}');
  return out;
}

std::string eventMessage(uint64_t rev, const std::vector<std::string>& changed) {
  Json names = Json::array();
  for (const auto& n : changed) names.push_back(n);
  std::string out = "data: {\"rev\":";
  out += std::to_string(rev);
  out += ",\"changed\":";
  writeJson(out, names);
  // The blank line ends the server-sent event; without it the browser would not dispatch the
  // message.
  out += "}\n\n";
  return out;
}

}  // namespace brisko
