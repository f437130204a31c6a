// The service's storage in one SQLite file. One connection, used by one
// thread at a time (the mutex); WAL so readers of the file from outside
// (backups) do not stop it. Every statement is prepared with bound values:
// nothing a client sends is ever part of SQL text.
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "service/store.hpp"

namespace brisko::service {

namespace {

// Runs at every open. IF NOT EXISTS leaves present tables as they are, so a column added here does
// not reach an existing file. Several INSERTs below give no column names, and accounts is read
// with SELECT *, so column order is part of the contract with those statements and readAccount.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  password_hash TEXT NOT NULL, created_ms INTEGER NOT NULL, email_verified INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY, uid TEXT NOT NULL, device_id TEXT NOT NULL, refresh_digest BLOB NOT NULL UNIQUE,
  created_ms INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS sessions_uid ON sessions(uid);
CREATE TABLE IF NOT EXISTS trusted_devices (uid TEXT NOT NULL, device_id TEXT NOT NULL, PRIMARY KEY (uid, device_id));
CREATE TABLE IF NOT EXISTS email_codes (
  id TEXT PRIMARY KEY, uid TEXT NOT NULL, device_id TEXT NOT NULL, digest BLOB NOT NULL,
  expires_ms INTEGER NOT NULL, attempts_left INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS reset_links (digest BLOB PRIMARY KEY, uid TEXT NOT NULL, expires_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS attempts (bucket TEXT NOT NULL, at_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS attempts_bucket ON attempts(bucket, at_ms);
CREATE TABLE IF NOT EXISTS businesses (biz_id TEXT PRIMARY KEY, owner_uid TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS connection_keys (
  id TEXT PRIMARY KEY, biz_id TEXT NOT NULL, label TEXT NOT NULL, masked TEXT NOT NULL, digest BLOB NOT NULL UNIQUE,
  created_ms INTEGER NOT NULL, last_used_ms INTEGER, revoked_ms INTEGER);
CREATE TABLE IF NOT EXISTS notices (seq INTEGER PRIMARY KEY AUTOINCREMENT, app TEXT NOT NULL, id TEXT NOT NULL,
  title TEXT NOT NULL, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS reports (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, uid TEXT NOT NULL,
  biz_id TEXT NOT NULL, body TEXT NOT NULL);
)";

// A prepared statement, finalized when it goes out of scope. Owns the handle.
class Stmt {
 public:
  // If preparing fails, s_ stays null; row() and run() then return false, and finalizing null does
  // nothing.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // SQLITE_TRANSIENT makes SQLite copy the value, so a temporary may be passed. Parameters count
  // from 1, while the column readers below count from 0.
  Stmt& bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // For digests, which are raw bytes. SQLite never finds a BLOB equal to a TEXT value, so a digest
  // must be bound with blob() both when stored and when looked up.
  Stmt& blob(int i, const std::string& v) {
    sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Stmt& bindOpt(int i, const std::optional<int64_t>& v) {
    if (v) return bind(i, *v);
    sqlite3_bind_null(s_, i);
    return *this;
  }
  // False means either no more rows or an error; the two are not told apart.
  bool row() { return s_ && sqlite3_step(s_) == SQLITE_ROW; }
  // Runs a statement that gives no rows; false when it failed (a constraint).
  bool run() { return s_ && sqlite3_step(s_) == SQLITE_DONE; }
  // The text pointer is fetched before the length, because fetching it may convert the value and
  // change its size. NULL reads as "".
  std::string text(int i) {
    const auto* p = sqlite3_column_text(s_, i);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s_, i))) : "";
  }
  std::string bytes(int i) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : "";
  }
  int64_t integer(int i) { return sqlite3_column_int64(s_, i); }
  // The type is checked first because SQLite reads NULL as the integer 0, which would pass for a
  // real time.
  std::optional<int64_t> optInteger(int i) {
    if (sqlite3_column_type(s_, i) == SQLITE_NULL) return std::nullopt;
    return integer(i);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Each override holds m_ from start to end, so methods with several statements are one step to
// other threads. The mutex is not recursive: an override that calls another would deadlock. The
// private helpers take no lock and count on the caller holding it.
class SqliteStore final : public ServiceStore {
 public:
  // Takes over the open connection, which the destructor closes.
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  ~SqliteStore() override { sqlite3_close_v2(db_); }

  // False when the uid or email is already there. The UNIQUE column decides this inside the
  // INSERT, so two sign-ups at once cannot both take one address.
  bool createAccount(const Account& a) override {
    std::lock_guard lock(m_);
    return Stmt(db_, "INSERT INTO accounts VALUES (?,?,?,?,?,?)")
        .bind(1, a.uid)
        .bind(2, a.email)
        .bind(3, a.name)
        .bind(4, a.passwordHash)
        .bind(5, a.createdMs)
        .bind(6, int64_t{a.emailVerified})
        .run();
  }
  // The match is exact, including case, so the address must be given in the form it was stored in.
  std::optional<Account> accountByEmail(const std::string& email) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT * FROM accounts WHERE email = ?");
    return readAccount(s.bind(1, email));
  }
  std::optional<Account> accountById(const std::string& uid) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT * FROM accounts WHERE uid = ?");
    return readAccount(s.bind(1, uid));
  }
  void setPassword(const std::string& uid, const std::string& hash) override {
    std::lock_guard lock(m_);
    Stmt(db_, "UPDATE accounts SET password_hash = ? WHERE uid = ?").bind(1, hash).bind(2, uid).run();
  }
  void markEmailVerified(const std::string& uid) override {
    std::lock_guard lock(m_);
    Stmt(db_, "UPDATE accounts SET email_verified = 1 WHERE uid = ?").bind(1, uid).run();
  }
  // One transaction, so a crash midway leaves the account whole. Rows in reports and attempts are
  // not touched.
  void deleteAccount(const std::string& uid) override {
    std::lock_guard lock(m_);
    exec("BEGIN IMMEDIATE");
    // The order matters: connection keys are found through businesses, so they must go before the
    // businesses do. The loop binds the uid once per statement, so a statement added here must
    // have exactly one placeholder.
    for (const char* sql :
         {"DELETE FROM sessions WHERE uid = ?", "DELETE FROM trusted_devices WHERE uid = ?",
          "DELETE FROM email_codes WHERE uid = ?", "DELETE FROM reset_links WHERE uid = ?",
          "DELETE FROM connection_keys WHERE biz_id IN (SELECT biz_id FROM businesses WHERE owner_uid = ?)",
          "DELETE FROM businesses WHERE owner_uid = ?", "DELETE FROM accounts WHERE uid = ?"}) {
      Stmt(db_, sql).bind(1, uid).run();
    }
    exec("COMMIT");
  }

  // The closing 0 in the SQL is the revoked flag: a session starts out standing.
  void addSession(const Session& s, const Digest& refresh) override {
    std::lock_guard lock(m_);
    Stmt(db_, "INSERT INTO sessions VALUES (?,?,?,?,?,0)")
        .bind(1, s.id)
        .bind(2, s.uid)
        .bind(3, s.deviceId)
        .blob(4, refresh)
        .bind(5, s.createdMs)
        .run();
  }
  // Revoked sessions are returned too, with the flag set. Service::caller tests it.
  std::optional<Session> sessionById(const std::string& id) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT id, uid, device_id, created_ms, revoked FROM sessions WHERE id = ?");
    return readSession(s.bind(1, id));
  }
  // Finds a revoked session as well, so whoever accepts the refresh value has to look at the flag.
  std::optional<Session> sessionByRefresh(const Digest& refresh) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT id, uid, device_id, created_ms, revoked FROM sessions WHERE refresh_digest = ?");
    return readSession(s.blob(1, refresh));
  }
  // The row stays and just the flag changes, so later lookups still find the session and see that
  // it ended.
  void revokeSession(const std::string& id) override {
    std::lock_guard lock(m_);
    Stmt(db_, "UPDATE sessions SET revoked = 1 WHERE id = ?").bind(1, id).run();
  }
  void revokeSessionsOf(const std::string& uid) override {
    std::lock_guard lock(m_);
    Stmt(db_, "UPDATE sessions SET revoked = 1 WHERE uid = ?").bind(1, uid).run();
  }

  void trustDevice(const std::string& uid, const std::string& deviceId) override {
    std::lock_guard lock(m_);
    // The pair is the primary key, so trusting a device again changes nothing.
    Stmt(db_, "INSERT OR IGNORE INTO trusted_devices VALUES (?,?)").bind(1, uid).bind(2, deviceId).run();
  }
  bool isTrusted(const std::string& uid, const std::string& deviceId) override {
    std::lock_guard lock(m_);
    return Stmt(db_, "SELECT 1 FROM trusted_devices WHERE uid = ? AND device_id = ?")
        .bind(1, uid)
        .bind(2, deviceId)
        .row();
  }

  void addCode(const EmailCode& c) override {
    std::lock_guard lock(m_);
    Stmt(db_, "INSERT INTO email_codes VALUES (?,?,?,?,?,?)")
        .bind(1, c.id)
        .bind(2, c.uid)
        .bind(3, c.deviceId)
        .blob(4, c.digest)
        .bind(5, c.expiresMs)
        .bind(6, int64_t{c.attemptsLeft})
        .run();
  }
  // Spends an attempt before the caller has compared anything, so a wrong guess cannot go
  // uncounted. The returned attemptsLeft is the number before this use: a code stored with 3 comes
  // back with 3, 2 and 1, and the fourth call finds nothing. Expiry is not checked here; the
  // caller gets expiresMs.
  std::optional<EmailCode> useCodeAttempt(const std::string& id) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT id, uid, device_id, digest, expires_ms, attempts_left FROM email_codes WHERE id = ?");
    if (!s.bind(1, id).row()) return std::nullopt;
    EmailCode c{s.text(0), s.text(1), s.text(2), s.bytes(3), s.integer(4), static_cast<int>(s.integer(5))};
    // The last attempt removes the row instead of leaving one with 0.
    if (c.attemptsLeft <= 1) {
      Stmt(db_, "DELETE FROM email_codes WHERE id = ?").bind(1, id).run();
    } else {
      Stmt(db_, "UPDATE email_codes SET attempts_left = attempts_left - 1 WHERE id = ?").bind(1, id).run();
    }
    return c;
  }
  void removeCode(const std::string& id) override {
    std::lock_guard lock(m_);
    Stmt(db_, "DELETE FROM email_codes WHERE id = ?").bind(1, id).run();
  }

  void addResetLink(const Digest& digest, const std::string& uid, int64_t expiresMs) override {
    std::lock_guard lock(m_);
    Stmt(db_, "INSERT OR REPLACE INTO reset_links VALUES (?,?,?)").blob(1, digest).bind(2, uid).bind(3, expiresMs).run();
  }
  // A link works once: the lookup and the delete happen under one lock, so two requests with the
  // same link cannot both get the uid.
  std::optional<std::string> takeResetLink(const Digest& digest, int64_t nowMs) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT uid, expires_ms FROM reset_links WHERE digest = ?");
    if (!s.blob(1, digest).row()) return std::nullopt;
    std::string uid = s.text(0);
    const int64_t expires = s.integer(1);
    // Deleted before the expiry test, so an expired link is cleared away as well. A link whose
    // expiry equals nowMs still counts as valid.
    Stmt(db_, "DELETE FROM reset_links WHERE digest = ?").blob(1, digest).run();
    if (expires < nowMs) return std::nullopt;
    return uid;
  }

  // A sliding window: drop this bucket's old rows, add this attempt, count what is left. The
  // result includes the current attempt, so it is at least 1 once the insert has worked, and
  // callers compare it with > limit. Attempts the caller then refuses stay recorded and keep
  // counting.
  int countAttempt(const std::string& bucket, int64_t nowMs, int64_t windowMs) override {
    std::lock_guard lock(m_);
    // With now at 10,000,000 and an hour's window of 3,600,000, rows before 6,400,000 go and one
    // at exactly 6,400,000 stays. Other buckets are left alone until they are counted or cleared
    // themselves.
    Stmt(db_, "DELETE FROM attempts WHERE bucket = ? AND at_ms < ?").bind(1, bucket).bind(2, nowMs - windowMs).run();
    Stmt(db_, "INSERT INTO attempts VALUES (?,?)").bind(1, bucket).bind(2, nowMs).run();
    Stmt s(db_, "SELECT COUNT(*) FROM attempts WHERE bucket = ?");
    return s.bind(1, bucket).row() ? static_cast<int>(s.integer(0)) : 0;
  }
  void clearAttempts(const std::string& bucket) override {
    std::lock_guard lock(m_);
    Stmt(db_, "DELETE FROM attempts WHERE bucket = ?").bind(1, bucket).run();
  }

  // Returns the owner on record, who may be someone else. If A claims "shop1" and B then does, the
  // second INSERT is ignored and B gets A's uid back. The caller compares the result with its own
  // uid.
  std::string claimBusiness(const std::string& bizId, const std::string& uid) override {
    std::lock_guard lock(m_);
    Stmt(db_, "INSERT OR IGNORE INTO businesses VALUES (?,?)").bind(1, bizId).bind(2, uid).run();
    Stmt s(db_, "SELECT owner_uid FROM businesses WHERE biz_id = ?");
    return s.bind(1, bizId).row() ? s.text(0) : "";
  }

  // The two NULLs are the last-used and revoked times. Only the digest and the masked form come
  // in, so the key cannot be recovered from the file.
  void addConnectionKey(const ConnectionKey& k, const Digest& digest) override {
    std::lock_guard lock(m_);
    Stmt(db_, "INSERT INTO connection_keys VALUES (?,?,?,?,?,?,NULL,NULL)")
        .bind(1, k.id)
        .bind(2, k.bizId)
        .bind(3, k.label)
        .bind(4, k.masked)
        .blob(5, digest)
        .bind(6, k.createdMs)
        .run();
  }
  // Oldest first, with revoked keys included. The selected columns must keep the order readKey
  // expects, as in the two lookups below.
  std::vector<ConnectionKey> connectionKeys(const std::string& bizId) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT id, biz_id, label, masked, created_ms, last_used_ms, revoked_ms FROM connection_keys "
                "WHERE biz_id = ? ORDER BY created_ms");
    s.bind(1, bizId);
    std::vector<ConnectionKey> out;
    while (auto k = readKey(s)) out.push_back(*k);
    return out;
  }
  // Finds revoked keys too, which is why revoking one again does not end in a 404.
  std::optional<ConnectionKey> connectionKeyById(const std::string& id) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT id, biz_id, label, masked, created_ms, last_used_ms, revoked_ms FROM connection_keys "
                "WHERE id = ?");
    return readKey(s.bind(1, id));
  }
  // Revoked keys are filtered out in the SQL, so a caller that gets a key need not check
  // revokedMs.
  std::optional<ConnectionKey> connectionKeyByDigest(const Digest& digest, int64_t nowMs) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT id, biz_id, label, masked, created_ms, last_used_ms, revoked_ms FROM connection_keys "
                "WHERE digest = ? AND revoked_ms IS NULL");
    auto k = readKey(s.blob(1, digest));
    // The key was read before this update, so the returned lastUsedMs is the previous use, not
    // nowMs.
    if (k) Stmt(db_, "UPDATE connection_keys SET last_used_ms = ? WHERE id = ?").bind(1, nowMs).bind(2, k->id).run();
    return k;
  }
  void revokeConnectionKey(const std::string& id, int64_t nowMs) override {
    std::lock_guard lock(m_);
    // The NULL test keeps the first revocation time when a key is revoked again.
    Stmt(db_, "UPDATE connection_keys SET revoked_ms = ? WHERE id = ? AND revoked_ms IS NULL")
        .bind(1, nowMs)
        .bind(2, id)
        .run();
  }

  void addNotice(const std::string& app, const Notice& n) override {
    std::lock_guard lock(m_);
    Stmt(db_, "INSERT INTO notices (app, id, title, body) VALUES (?,?,?,?)")
        .bind(1, app)
        .bind(2, n.id)
        .bind(3, n.title)
        .bind(4, n.body)
        .run();
  }
  // In the order they were added, by seq; an app without notices gives an empty list.
  std::vector<Notice> notices(const std::string& app) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT id, title, body FROM notices WHERE app = ? ORDER BY seq");
    s.bind(1, app);
    std::vector<Notice> out;
    while (s.row()) out.push_back({s.text(0), s.text(1), s.text(2)});
    return out;
  }

  // Reports are only ever appended. A profile or catalogue sent again becomes a further row, and
  // the newest is the one with the highest seq.
  void addReport(const Report& r) override {
    std::lock_guard lock(m_);
    Stmt(db_, "INSERT INTO reports (kind, uid, biz_id, body) VALUES (?,?,?,?)")
        .bind(1, r.kind)
        .bind(2, r.uid)
        .bind(3, r.bizId)
        .bind(4, r.body)
        .run();
  }
  // Oldest first, so the latest report of a kind is the last element.
  std::vector<Report> reports(const std::string& kind) override {
    std::lock_guard lock(m_);
    Stmt s(db_, "SELECT kind, uid, biz_id, body FROM reports WHERE kind = ? ORDER BY seq");
    s.bind(1, kind);
    std::vector<Report> out;
    while (s.row()) out.push_back({s.text(0), s.text(1), s.text(2), s.text(3)});
    return out;
  }

 private:
  // For fixed SQL with no values to bind, such as the transaction marks in deleteAccount.
  void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  // Columns are read by position, in the order the table declares them. The statement must be
  // bound but not yet stepped, since this takes the first row.
  static std::optional<Account> readAccount(Stmt& s) {
    if (!s.row()) return std::nullopt;
    return Account{s.text(0), s.text(1), s.text(2), s.text(3), s.integer(4), s.integer(5) != 0};
  }
  static std::optional<Session> readSession(Stmt& s) {
    if (!s.row()) return std::nullopt;
    return Session{s.text(0), s.text(1), s.text(2), s.integer(3), s.integer(4) != 0};
  }
  // Each call steps to the next row, so one call reads a single key and connectionKeys repeats it
  // until nothing comes back. The last two columns may be NULL and stay empty.
  static std::optional<ConnectionKey> readKey(Stmt& s) {
    if (!s.row()) return std::nullopt;
    return ConnectionKey{s.text(0), s.text(1), s.text(2), s.text(3), s.integer(4), s.optInteger(5), s.optInteger(6)};
  }

  std::mutex m_;
  sqlite3* db_;  // owned; guarded by m_
};

}  // namespace

// Gives either a store and an empty message, or null and the reason. Both failure paths close the
// handle, which no store owns yet.
OpenedStore openSqliteStore(const std::string& dataDir) {
  std::error_code ec;
  // The error_code form does not throw. If the directory cannot be made, opening the file fails
  // below and that error is reported.
  std::filesystem::create_directories(dataDir, ec);
  ::chmod(dataDir.c_str(), 0700);
  const std::string file = (std::filesystem::path(dataDir) / "service.db").string();
  sqlite3* db = nullptr;
  // With this mask the database file is created for its owner alone. The mask belongs to the whole
  // process, so files other threads create before it is put back are affected too.
  const mode_t old = ::umask(0077);
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
  ::umask(old);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and the message lives in it, so
    // it is copied before the close. No handle means there was no memory for one.
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    return {nullptr, "could not open " + file + ": " + why};
  }
  // Waits up to five seconds for a lock held by another connection, such as a backup, before a
  // statement fails as busy.
  sqlite3_busy_timeout(db, 5000);
  char* err = nullptr;
  // In WAL mode, NORMAL syncs less often: a power cut may lose the latest commits but does not
  // corrupt the file.
  const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") + kSchema;
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // SQLite allocated the message, so it is copied first and then released with sqlite3_free.
    std::string why = err ? err : "unknown error";
    sqlite3_free(err);
    sqlite3_close_v2(db);
    return {nullptr, "could not prepare " + file + ": " + why};
  }
  // From here the store owns the connection and closes it when destroyed.
  return {std::make_unique<SqliteStore>(db), ""};
}

}  // namespace brisko::service
