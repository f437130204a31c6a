#pragma once
// Calls to the Brisko service and the product website: where they are, the
// identity token they carry (refreshed when it has run out), and the errors
// a caller hears, each with its sentence.
//
// Thread: core thread only; `done` runs later on the core thread, once.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class DeviceStorage;
class Store;
class Vault;
class WebFetcher;

// What the account area works with: the store, the network, the device
// database, and the vault (to lock the businesses when the account leaves).
struct AccountReach {
  Store& store;
  WebFetcher* web;
  DeviceStorage* storage;
  Vault* vault = nullptr;
};

// The service's base address: the environment's BRISKO_API_BASE, else the
// build's setting; trailing slashes removed. Empty: no service, and every
// online feature hides itself.
std::string apiBase();
// The product website's base address (BRISKO_SITE_BASE likewise), else the
// service's own.
std::string siteBase();
bool serviceConfigured();

// A failed call: `auth` (not signed in, session over), `net` (the service
// answered with an error or could not be reached) or `timeout`.
struct RestError {
  enum class Kind { Auth, Net, Timeout } kind = Kind::Net;
  std::string message;
  int code = 0;  // the HTTP status, when the service answered
  Json body;     // the service's answer, when it was JSON
};
using RestDone = std::function<void(Result<Json>, std::optional<RestError>)>;

// What the wrapper makes of an answer (exposed for tests): nothing for a 2xx,
// else the error of its status as the request wrapper words it.
std::optional<RestError> restErrorFor(int status, const Json& body);

struct ServiceCall {
  ServiceCall(std::string m, std::string p, std::optional<Json> b = std::nullopt)
      : method(std::move(m)), path(std::move(p)), body(std::move(b)) {}
  std::string method;
  std::string path;                 // "/api/…", with its query
  std::optional<Json> body;         // sent as JSON
  bool website = false;             // on the website's base address
  bool needsToken = true;           // without a signed-in account: auth "Not signed in."
  std::string bearer;               // a bearer of the caller's own (a connection key) instead of the token
  std::chrono::milliseconds timeout = std::chrono::seconds(15);
};

// Sends `call` with the signed-in account's identity token. A token that has
// run out, or a 401, is refreshed once with the refresh token and the call
// sent again; a refresh the service refuses ends the session on this device
// (sessionEnded: "Session expired — sign in again."). `done` gets the
// answer's JSON (null for an empty body) or the error.
void callService(AccountReach a, ServiceCall call, RestDone done);

// The identity token to send now (the stored one while it is fresh), or an
// auth error; refreshes when needed. For callers that only need the token.
void withIdToken(AccountReach a, std::function<void(std::optional<std::string>, std::optional<RestError>)> done);

}  // namespace brisko
