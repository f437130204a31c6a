#pragma once
// The Brisko service's answers: one request in, one answer out, with no
// network code here (http_server.cpp carries requests to `handle`). Routes
// are grouped by what they serve: accounts (routes_auth.cpp), device trust
// (routes_security.cpp), device hello, notices, tickets and crash reports
// (routes_studio.cpp), and the website's connection and e-mail paths
// (routes_website.cpp).
//
// Thread: handle() may run on many server threads at once; the members are
// constant after construction or safe to share (the store, the mailer).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service/identity.hpp"
#include "service/mail.hpp"
#include "service/store.hpp"

namespace brisko::service {

using nlohmann::json;

struct Request {
  std::string method;
  std::string path;  // without the query
  std::map<std::string, std::string> query;
  std::string bearer;       // the Authorization: Bearer value, if any
  std::string contentType;  // lower case, without parameters
  std::string body;
};

struct Response {
  int status = 200;
  json body = json::object();  // answered as JSON unless `html` is set
  std::string html;
};

struct ServiceConfig {
  std::string siteBase;         // where links in e-mails point (the website's address)
  int64_t tokenSeconds = 3600;  // how long an identity token lasts
  std::function<int64_t()> nowMs;
};

// Someone whose identity token this service signed and whose session stands.
struct Caller {
  std::string uid;
  std::string sessionId;
  std::string deviceId;
};

class Service {
 public:
  Service(ServiceStore& store, MailSender& mail, Signer signer, ServiceConfig config);

  Response handle(const Request& r);
  // Whether answering `r` hashes a password (sign-up, log-in, a new
  // password): tens of milliseconds of a core, so the server answers it off
  // the threads that carry the other requests.
  bool hashesPassword(const Request& r) const;

  // The largest request body taken; larger ones are answered 413.
  static constexpr size_t kMaxBody = 4 * 1024 * 1024;

 private:
  using Handler = Response (Service::*)(const Request&);
  struct Route;
  static const Route* findRoute(const Request& r);

  // Accounts.
  Response signUp(const Request& r);
  Response logIn(const Request& r);
  Response refresh(const Request& r);
  Response logOut(const Request& r);
  Response me(const Request& r);
  Response deleteAccount(const Request& r);
  Response sendReset(const Request& r);
  Response resetPage(const Request& r);
  Response completeReset(const Request& r);
  // Device trust.
  Response trustStart(const Request& r);
  Response trustVerify(const Request& r);
  // Devices report.
  Response hello(const Request& r);
  Response notices(const Request& r);
  Response ticket(const Request& r);
  Response crash(const Request& r);
  // The website.
  Response listKeys(const Request& r);
  Response createKey(const Request& r);
  Response revokeKey(const Request& r);
  Response ping(const Request& r);
  Response registerProfile(const Request& r);
  Response orderStatus(const Request& r);
  Response publishCatalog(const Request& r);
  Response sendEmail(const Request& r);

  // A signed-in caller, or the 401 to answer. `trusted`: the device must
  // also have passed the e-mail code (else 403).
  std::optional<Caller> caller(const Request& r, bool trusted, Response& refusal);
  // caller(), with the request's body read into `body` as a JSON object (else 400).
  std::optional<Caller> callerWithBody(const Request& r, bool trusted, json& body, Response& refusal);
  // The business a signed-in caller names must be theirs (else 403).
  bool ownsBusiness(const Caller& c, const std::string& bizId, Response& refusal);
  // The website connection key in the request, or the 401 to answer.
  std::optional<ConnectionKey> connectionKey(const Request& r, Response& refusal);
  // A new session for `a` on `deviceId`, answered as the sign-in's result.
  Response signedIn(const Account& a, const std::string& deviceId, bool created);
  int64_t now() const { return config_.nowMs(); }

  ServiceStore& store_;
  MailSender& mail_;
  const Signer signer_;
  const ServiceConfig config_;
};

// Answers.
Response ok(json body = json::object());
Response fail(int status, const std::string& error, const std::string& code = "");

// The body as a JSON object, or nothing (answer 400).
std::optional<json> objectBody(const Request& r);
// The text member `key` (missing → ""); nothing when it is there but not text
// or longer than `maxBytes`, or has control characters.
std::optional<std::string> textMember(const json& body, const char* key, size_t maxBytes);

bool looksLikeEmail(const std::string& email);
std::string lowerCase(std::string s);
// A device's own id: letters, digits and dashes, 8 to 64 of them.
bool isDeviceId(const std::string& id);
std::string htmlEscape(const std::string& s);

}  // namespace brisko::service
