#include "platform/storage/device_storage.hpp"

#include <fcntl.h>
#include <algorithm>
#include <sqlite3.h>
#include <unistd.h>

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
  // An empty view may have no data pointer, which SQLite would bind as NULL.
  void bind(int i, std::string_view text) {
    sqlite3_bind_text64(stmt_, i, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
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

const char* tableName(StorageTable table) { return table == StorageTable::Kv ? "kv" : "vault"; }

WriteFailure failureOf(int code) { return code == SQLITE_FULL ? WriteFailure::Full : WriteFailure::Other; }

// The database file behind DeviceStorage.
class SqliteStorage final : public DeviceStorage {
 public:
  explicit SqliteStorage(sqlite3* db) : db_(db) {}
  ~SqliteStorage() override { sqlite3_close(db_); }

  std::optional<std::string> get(StorageTable table, std::string_view key) override;
  std::unique_ptr<TextReader> openReader(StorageTable table, std::string_view key) override;
  WriteFailure put(StorageTable table, std::string_view key, std::string_view value) override;
  WriteFailure remove(StorageTable table, std::string_view key) override;
  WriteFailure clearVaults() override { return exec("DELETE FROM vault"); }
  std::vector<std::string> keysWithPrefix(StorageTable table, std::string_view prefix) override;
  WriteFailure transaction(const std::function<WriteFailure()>& writes) override;
  const std::string& lastError() const override { return lastError_; }

  WriteFailure exec(const char* sql);

 private:
  WriteFailure failure(int code) {
    lastError_ = sqlite3_errmsg(db_);
    return failureOf(code);
  }
  void rollback();

  sqlite3* db_;  // owned; closed in the destructor
  std::string lastError_;
};

std::optional<std::string> SqliteStorage::get(StorageTable table, std::string_view key) {
  Statement st(db_, std::string("SELECT value FROM ") + tableName(table) + " WHERE key = ?1");
  if (!st) return std::nullopt;
  st.bind(1, key);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
}

// SQLite's incremental reading of one value: the record's pages are read as
// the pieces are asked for, never all at once. Owns the blob handle.
class BlobReader final : public TextReader {
 public:
  explicit BlobReader(sqlite3_blob* blob) : blob_(blob) {}
  ~BlobReader() override { sqlite3_blob_close(blob_); }
  size_t size() const override { return static_cast<size_t>(sqlite3_blob_bytes(blob_)); }
  size_t read(size_t offset, size_t n, char* out) override {
    const size_t total = size();
    if (offset >= total) return 0;
    const size_t count = std::min(n, total - offset);
    return sqlite3_blob_read(blob_, out, static_cast<int>(count), static_cast<int>(offset)) == SQLITE_OK ? count : 0;
  }

 private:
  sqlite3_blob* blob_;
};

std::unique_ptr<TextReader> SqliteStorage::openReader(StorageTable table, std::string_view key) {
  Statement st(db_, std::string("SELECT rowid FROM ") + tableName(table) + " WHERE key = ?1");
  if (!st) return nullptr;
  st.bind(1, key);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return nullptr;
  sqlite3_blob* blob = nullptr;
  if (sqlite3_blob_open(db_, "main", tableName(table), "value", sqlite3_column_int64(st.get(), 0), 0, &blob) !=
      SQLITE_OK) {
    sqlite3_blob_close(blob);
    return nullptr;
  }
  return std::make_unique<BlobReader>(blob);
}

WriteFailure SqliteStorage::put(StorageTable table, std::string_view key, std::string_view value) {
  Statement st(db_, std::string("INSERT INTO ") + tableName(table) +
                        " (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!st) return failure(sqlite3_errcode(db_));
  st.bind(1, key);
  st.bind(2, value);
  const int rc = sqlite3_step(st.get());
  return rc == SQLITE_DONE ? WriteFailure::None : failure(rc);
}

WriteFailure SqliteStorage::remove(StorageTable table, std::string_view key) {
  Statement st(db_, std::string("DELETE FROM ") + tableName(table) + " WHERE key = ?1");
  if (!st) return failure(sqlite3_errcode(db_));
  st.bind(1, key);
  const int rc = sqlite3_step(st.get());
  return rc == SQLITE_DONE ? WriteFailure::None : failure(rc);
}

std::vector<std::string> SqliteStorage::keysWithPrefix(StorageTable table, std::string_view prefix) {
  std::vector<std::string> keys;
  Statement st(db_, std::string("SELECT key FROM ") + tableName(table) +
                        " WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  if (!st) return keys;
  st.bind(1, prefix);
  while (sqlite3_step(st.get()) == SQLITE_ROW)
    keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
  return keys;
}

WriteFailure SqliteStorage::exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return WriteFailure::None;
  lastError_ = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return failureOf(rc);
}

// IMMEDIATE takes the write lock at the start, so a transaction never fails
// halfway for want of it; COMMIT is where the writes become durable.
WriteFailure SqliteStorage::transaction(const std::function<WriteFailure()>& writes) {
  if (const WriteFailure begun = exec("BEGIN IMMEDIATE"); begun != WriteFailure::None) return begun;
  WriteFailure failed = WriteFailure::None;
  try {
    failed = writes();
  } catch (...) {
    rollback();
    throw;
  }
  if (failed == WriteFailure::None) failed = exec("COMMIT");
  if (failed != WriteFailure::None) rollback();
  return failed;
}

// A full disk or an I/O error may have made SQLite roll back by itself; then
// the connection is out of the transaction already and there is nothing to undo.
void SqliteStorage::rollback() {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace

WriteBatch& WriteBatch::put(StorageTable table, std::string key, std::string value) {
  writes_.push_back({table, std::move(key), std::move(value)});
  return *this;
}

WriteBatch& WriteBatch::remove(StorageTable table, std::string key) {
  writes_.push_back({table, std::move(key), std::nullopt});
  return *this;
}

WriteFailure DeviceStorage::apply(const WriteBatch& batch) {
  return transaction([this, &batch] {
    for (const auto& w : batch.writes()) {
      const WriteFailure failed = w.value ? put(w.table, w.key, *w.value) : remove(w.table, w.key);
      if (failed != WriteFailure::None) return failed;
    }
    return WriteFailure::None;
  });
}

Result<std::unique_ptr<DeviceStorage>> DeviceStorage::open(const std::string& path) {
  // A new database starts private to this user; SQLite gives its journal
  // files the database file's own access.
  if (path != ":memory:") {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return Error{"The data file could not be opened (" + why + ")."};
  }
  auto storage = std::make_unique<SqliteStorage>(db);
  sqlite3_busy_timeout(db, 5000);
  if (storage->exec("PRAGMA journal_mode=WAL") == WriteFailure::None &&
      storage->exec("PRAGMA synchronous=FULL") == WriteFailure::None && storage->exec(kSchema) == WriteFailure::None)
    return std::unique_ptr<DeviceStorage>(std::move(storage));
  return Error{"The data file could not be prepared (" + storage->lastError() + ")."};
}

}  // namespace brisko
