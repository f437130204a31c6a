#pragma once
// The rules of the bridge between the page and the core that do not depend
// on the HTTP library: the session key, the Host check, the call body and the
// answer texts, the event-stream messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

// A fresh random 256-bit key as 64 lower-case hex digits, from the system's
// secure random source. Error only when the system refuses randomness.
Result<std::string> newBridgeToken();

// Compares in time independent of where the texts differ.
bool tokenMatches(std::string_view expected, std::string_view offered);

// The key of an "Authorization: Bearer <key>" header, if it has that form.
std::optional<std::string_view> bearerToken(std::string_view authorization);

// The value of `name` in a request target's query ("/api/events?token=..."), if present.
std::optional<std::string_view> queryParameter(std::string_view target, std::string_view name);

// True when the Host header is exactly localhost:<port> or 127.0.0.1:<port>
// ("localhost" in any case): refuses pages of other sites that reach the
// loopback address through a name of their own.
bool hostAllowed(std::string_view host, uint16_t port);

struct CallRequest {
  std::string op;
  Json args;  // always an array
};

// Reads {"op": name, "args": [...]}; a missing "args" is an empty list.
// Error: an English sentence saying what is wrong with the body.
Result<CallRequest> parseCallBody(std::string_view body);

// {"ok":true,"result":...} or {"ok":false,"error":"..."}; a failure that
// names its catalogue text adds "key" and "params" ({name: text}), which the
// page shows in its language, falling back to the English "error".
std::string callAnswerText(const Result<Json>& result);
std::string errorAnswerText(std::string_view message);
std::string errorAnswerText(const Error& error);

// One event-stream message: data: {"rev":R,"changed":[...]} and a blank line.
std::string eventMessage(uint64_t rev, const std::vector<std::string>& changed);
inline constexpr std::string_view kEventPing = ": ping\n\n";

}  // namespace brisko
