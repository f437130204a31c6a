#include "platform/storage/device_storage.hpp"

#include <sqlite3.h>

namespace brisko {

namespace {

// Owns a prepared statement; finalised on every path out.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() { return stmt_; }
  void bind(int i, std::string_view text) {
    sqlite3_bind_text64(stmt_, i, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema = R"sql(
  CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS vault (key TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS ops (biz TEXT NOT NULL, seq INTEGER NOT NULL, entry TEXT NOT NULL,
                                  PRIMARY KEY (biz, seq));
  CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS sync_base (biz TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

}  // namespace

Result<std::unique_ptr<DeviceStorage>> DeviceStorage::open(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return Error{"The data file could not be opened (" + why + ")."};
  }
  std::unique_ptr<DeviceStorage> storage(new DeviceStorage(db));
  sqlite3_busy_timeout(db, 5000);
  if (storage->exec("PRAGMA journal_mode=WAL") == WriteFailure::None &&
      storage->exec("PRAGMA synchronous=FULL") == WriteFailure::None && storage->exec(kSchema) == WriteFailure::None)
    return storage;
  return Error{"The data file could not be prepared (" + storage->lastError() + ")."};
}

DeviceStorage::~DeviceStorage() { sqlite3_close(db_); }

WriteFailure DeviceStorage::failure(int code) {
  lastError_ = sqlite3_errmsg(db_);
  return code == SQLITE_FULL ? WriteFailure::Full : WriteFailure::Other;
}

WriteFailure DeviceStorage::exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return WriteFailure::None;
  lastError_ = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return rc == SQLITE_FULL ? WriteFailure::Full : WriteFailure::Other;
}

std::optional<std::string> DeviceStorage::get(const char* table, std::string_view key) {
  Statement st(db_, std::string("SELECT value FROM ") + table + " WHERE key = ?1");
  if (!st) return std::nullopt;
  st.bind(1, key);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
}

WriteFailure DeviceStorage::put(const char* table, std::string_view key, std::string_view value) {
  Statement st(db_, std::string("INSERT INTO ") + table +
                        " (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!st) return failure(sqlite3_errcode(db_));
  st.bind(1, key);
  st.bind(2, value);
  const int rc = sqlite3_step(st.get());
  return rc == SQLITE_DONE ? WriteFailure::None : failure(rc);
}

WriteFailure DeviceStorage::remove(const char* table, std::string_view key) {
  Statement st(db_, std::string("DELETE FROM ") + table + " WHERE key = ?1");
  if (!st) return failure(sqlite3_errcode(db_));
  st.bind(1, key);
  const int rc = sqlite3_step(st.get());
  return rc == SQLITE_DONE ? WriteFailure::None : failure(rc);
}

std::optional<std::string> DeviceStorage::getKv(std::string_view key) { return get("kv", key); }
WriteFailure DeviceStorage::setKv(std::string_view key, std::string_view value) { return put("kv", key, value); }
WriteFailure DeviceStorage::removeKv(std::string_view key) { return remove("kv", key); }

std::vector<std::string> DeviceStorage::kvKeysWithPrefix(std::string_view prefix) {
  std::vector<std::string> keys;
  Statement st(db_, "SELECT key FROM kv WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  if (!st) return keys;
  st.bind(1, prefix);
  while (sqlite3_step(st.get()) == SQLITE_ROW)
    keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
  return keys;
}

std::optional<std::string> DeviceStorage::getVault(std::string_view key) { return get("vault", key); }
WriteFailure DeviceStorage::setVault(std::string_view key, std::string_view text) { return put("vault", key, text); }
WriteFailure DeviceStorage::removeVault(std::string_view key) { return remove("vault", key); }
WriteFailure DeviceStorage::clearVaults() { return exec("DELETE FROM vault"); }

}  // namespace brisko
