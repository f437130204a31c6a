#pragma once
// What the service keeps, behind one narrow interface: accounts, sign-in
// sessions, trusted devices, e-mail codes and reset links, businesses and
// their website connection keys, and what devices report (hello, tickets,
// crashes, notices). SQLite implements it today (sqlite_store.cpp); a
// server database can take its place without the HTTP side changing.
//
// Secrets never arrive here in clear: passwords come as their Argon2id
// hash text, tokens, codes and keys as their keyed digests (`Digest`).
//
// Thread: every method may be called from any server thread at once; the
// implementation serialises what must be.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisko::service {

using Digest = std::string;  // 32 raw bytes

struct Account {
  std::string uid;
  std::string email;  // lower case
  std::string name;
  std::string passwordHash;
  int64_t createdMs = 0;
  bool emailVerified = false;
};

struct Session {
  std::string id;
  std::string uid;
  std::string deviceId;
  int64_t createdMs = 0;
  bool revoked = false;
};

struct EmailCode {
  std::string id;
  std::string uid;
  std::string deviceId;
  Digest digest;
  int64_t expiresMs = 0;
  int attemptsLeft = 0;
};

struct ConnectionKey {
  std::string id;
  std::string bizId;
  std::string label;
  std::string masked;
  int64_t createdMs = 0;
  std::optional<int64_t> lastUsedMs;
  std::optional<int64_t> revokedMs;
};

struct Notice {
  std::string id;
  std::string title;
  std::string body;
};

// One thing a device told the service (a hello, ticket, crash report,
// catalogue, order status, business profile): kept as the JSON text it
// sent, after the route checked it.
struct Report {
  std::string kind;  // "hello", "ticket", "crash", "profile", "catalog", "order"
  std::string uid;   // empty for a crash report sent before sign-in
  std::string bizId;
  std::string body;
};

class ServiceStore {
 public:
  virtual ~ServiceStore() = default;

  // Accounts. createAccount is false when the e-mail already has one.
  virtual bool createAccount(const Account& a) = 0;
  virtual std::optional<Account> accountByEmail(const std::string& email) = 0;
  virtual std::optional<Account> accountById(const std::string& uid) = 0;
  virtual void setPassword(const std::string& uid, const std::string& passwordHash) = 0;
  virtual void markEmailVerified(const std::string& uid) = 0;
  // Removes the account and everything that belongs to it.
  virtual void deleteAccount(const std::string& uid) = 0;

  // Sessions, found by the digest of their refresh token.
  virtual void addSession(const Session& s, const Digest& refreshDigest) = 0;
  virtual std::optional<Session> sessionById(const std::string& id) = 0;
  virtual std::optional<Session> sessionByRefresh(const Digest& refreshDigest) = 0;
  virtual void revokeSession(const std::string& id) = 0;
  virtual void revokeSessionsOf(const std::string& uid) = 0;

  // Devices that passed the e-mail code for an account.
  virtual void trustDevice(const std::string& uid, const std::string& deviceId) = 0;
  virtual bool isTrusted(const std::string& uid, const std::string& deviceId) = 0;

  // E-mail codes for device trust. useCodeAttempt lowers the attempts left
  // by one and gives the code as it was before, or nothing when it is gone.
  virtual void addCode(const EmailCode& c) = 0;
  virtual std::optional<EmailCode> useCodeAttempt(const std::string& id) = 0;
  virtual void removeCode(const std::string& id) = 0;

  // Password reset links: one use each. takeResetLink removes the link and
  // gives its account while it has not expired.
  virtual void addResetLink(const Digest& digest, const std::string& uid, int64_t expiresMs) = 0;
  virtual std::optional<std::string> takeResetLink(const Digest& digest, int64_t nowMs) = 0;

  // Counting attempts within a window (sign-in failures, resets, e-mails):
  // records one at `nowMs` and gives how many fell within `windowMs`.
  virtual int countAttempt(const std::string& bucket, int64_t nowMs, int64_t windowMs) = 0;
  virtual void clearAttempts(const std::string& bucket) = 0;

  // Businesses belong to the first account that names them.
  // claimBusiness gives the owner's uid (the caller's when new).
  virtual std::string claimBusiness(const std::string& bizId, const std::string& uid) = 0;

  // Website connection keys, found by the digest of the key.
  virtual void addConnectionKey(const ConnectionKey& k, const Digest& keyDigest) = 0;
  virtual std::vector<ConnectionKey> connectionKeys(const std::string& bizId) = 0;
  virtual std::optional<ConnectionKey> connectionKeyById(const std::string& id) = 0;
  virtual std::optional<ConnectionKey> connectionKeyByDigest(const Digest& keyDigest, int64_t nowMs) = 0;
  virtual void revokeConnectionKey(const std::string& id, int64_t nowMs) = 0;

  // Notices for an app, oldest first; an operator adds them.
  virtual void addNotice(const std::string& app, const Notice& n) = 0;
  virtual std::vector<Notice> notices(const std::string& app) = 0;

  virtual void addReport(const Report& r) = 0;
  virtual std::vector<Report> reports(const std::string& kind) = 0;
};

struct OpenedStore {
  std::unique_ptr<ServiceStore> store;
  std::string error;  // why it did not open
};

// The SQLite file `service.db` in `dataDir` (created 0600 in a 0700 folder).
OpenedStore openSqliteStore(const std::string& dataDir);

}  // namespace brisko::service
