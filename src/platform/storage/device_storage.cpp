#include "platform/storage/device_storage.hpp"

#include <fcntl.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <unistd.h>

namespace brisko {

namespace {

// Owns a prepared statement; finalised on every path out.
class Statement {
 public:
  // A failed prepare leaves `stmt_` null, so callers test the object before binding. The error
  // code stays on the connection, where put and remove pick it up.
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() { return stmt_; }
  // An empty view may have no data pointer, which SQLite would bind as NULL.
  void bind(int i, std::string_view text) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so whatever is
    // bound must outlive the Statement. Parameter numbers start at 1.
    sqlite3_bind_text64(stmt_, i, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema = R"sql(
  CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS vault (key TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS vault_parts (key TEXT NOT NULL, gen INTEGER NOT NULL, part INTEGER NOT NULL,
                                          value TEXT NOT NULL, PRIMARY KEY (key, gen, part));
  CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS sync_base (biz TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

// The change journal's file. Its own file, with its own log and write lock:
// an entry's commit then syncs only the entry, never the megabytes a save
// of the business has written into the device database's log meanwhile,
// and it never waits for a save to let go of that database's write lock.
constexpr const char* kJournalSchema = R"sql(
  CREATE TABLE IF NOT EXISTS ops (biz TEXT NOT NULL, seq INTEGER NOT NULL, t INTEGER NOT NULL DEFAULT 0,
                                  srv INTEGER, entry TEXT NOT NULL, PRIMARY KEY (biz, seq));
)sql";

// Columns added after the tables first shipped, each with what it holds
// for the rows written before it.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* definition;
};
constexpr AddedColumn kAddedColumns[] = {
    {"vault", "gen", "INTEGER NOT NULL DEFAULT 0"},    // the generation of its parts
    {"vault", "parts", "INTEGER NOT NULL DEFAULT 0"},  // 0: the record is in `value`
    {"ops", "t", "INTEGER NOT NULL DEFAULT 0"},  // the journal of releases that kept it in the device database
    {"ops", "srv", "INTEGER"},
};

// A record of a save is written in parts of this size (or less).
constexpr size_t kRecordPart = size_t{1} << 20;

const char* tableName(StorageTable table) {
  switch (table) {
    case StorageTable::Kv: return "kv";
    case StorageTable::Vault: return "vault";
    case StorageTable::Meta: return "meta";
  }
  return "kv";
}

WriteFailure failureOf(int code) { return code == SQLITE_FULL ? WriteFailure::Full : WriteFailure::Other; }

std::string columnText(sqlite3_stmt* st, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
}

// Runs SQL without results on `db`, keeping SQLite's sentence in `error`.
WriteFailure execOn(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return WriteFailure::None;
  error = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return failureOf(rc);
}

// Where a vault record lives: in its row, or in `parts` parts of generation `gen`.
struct RecordPlace {
  std::string value;
  int64_t gen = 0, parts = 0;
};

std::optional<RecordPlace> recordPlace(sqlite3* db, std::string_view key) {
  Statement st(db, "SELECT value, gen, parts FROM vault WHERE key = ?1");
  if (!st) return std::nullopt;
  st.bind(1, key);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
  return RecordPlace{columnText(st.get(), 0), sqlite3_column_int64(st.get(), 1), sqlite3_column_int64(st.get(), 2)};
}

// SQLite's incremental reading of one value: its pages are read as the
// pieces are asked for, never all at once. Owns the blob handle.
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

// A record kept in parts, each read straight from its pages into the
// caller's buffer (SQLite's incremental reading, moved from part to part).
// The handle is let go after each read, so a reader kept around never holds
// up a write of the same connection.
class PartsReader final : public TextReader {
 public:
  struct Part {
    int64_t rowid;
    size_t start, size;
  };
  PartsReader(sqlite3* db, std::vector<Part> parts) : db_(db), parts_(std::move(parts)) {
    total_ = parts_.empty() ? 0 : parts_.back().start + parts_.back().size;
  }
  ~PartsReader() override { sqlite3_blob_close(blob_); }
  size_t size() const override { return total_; }
  size_t read(size_t offset, size_t n, char* out) override {
    size_t done = 0;
    while (done < n && offset + done < total_) {
      const size_t at = offset + done;
      const auto part = std::upper_bound(parts_.begin(), parts_.end(), at,
                                         [](size_t pos, const Part& p) { return pos < p.start; }) - 1;
      if (!openPart(part->rowid)) return 0;
      const size_t from = at - part->start;
      const size_t count = std::min(n - done, part->size - from);
      if (sqlite3_blob_read(blob_, out + done, static_cast<int>(count), static_cast<int>(from)) != SQLITE_OK) {
        done = 0;
        break;
      }
      done += count;
    }
    sqlite3_blob_close(blob_);
    blob_ = nullptr;
    return done;
  }

 private:
  bool openPart(int64_t rowid) {
    if (blob_ && rowid == current_) return true;
    const int rc = blob_ ? sqlite3_blob_reopen(blob_, rowid)
                         : sqlite3_blob_open(db_, "main", "vault_parts", "value", rowid, 0, &blob_);
    if (rc != SQLITE_OK) {
      sqlite3_blob_close(blob_);
      blob_ = nullptr;
      return false;
    }
    current_ = rowid;
    return true;
  }

  sqlite3* db_;
  std::vector<Part> parts_;
  size_t total_ = 0;
  sqlite3_blob* blob_ = nullptr;
  int64_t current_ = 0;
};

// Writes a record in parts on the writer connection (see RecordWriter).
class PartsWriter final : public RecordWriter {
 public:
  PartsWriter(sqlite3* db, std::string key) : db_(db), key_(std::move(key)) {
    // The new generation is above every one this record ever had, those of
    // parts a writer left behind included (the program ended mid-save); the
    // commit drops every generation but its own.
    Statement st(db_, "SELECT COALESCE(MAX(gen), 0) FROM (SELECT gen FROM vault WHERE key = ?1 "
                      "UNION ALL SELECT gen FROM vault_parts WHERE key = ?1)");
    if (st) {
      st.bind(1, key_);
      if (sqlite3_step(st.get()) == SQLITE_ROW) gen_ = sqlite3_column_int64(st.get(), 0) + 1;
    }
  }
  ~PartsWriter() override {
    if (!committed_ && parts_ > 0) dropGeneration();
  }

  WriteFailure append(std::string_view text) override {
    if (failed_ != WriteFailure::None) return failed_;
    buffer_.append(text);
    size_t at = 0;
    while (buffer_.size() - at >= kRecordPart) {
      if (const WriteFailure f = writePart(std::string_view(buffer_).substr(at, kRecordPart)); f != WriteFailure::None)
        return failed_ = f;
      at += kRecordPart;
    }
    buffer_.erase(0, at);
    return WriteFailure::None;
  }

  WriteFailure commit() override {
    if (failed_ != WriteFailure::None) return failed_;
    if (!buffer_.empty() || parts_ == 0)
      if (const WriteFailure f = writePart(buffer_); f != WriteFailure::None) return failed_ = f;
    std::string().swap(buffer_);
    // The switch to the new record is the one write that must be durable
    // before the save counts as done; the parts before it become durable
    // with it (they are earlier in the same log, or were synced into the
    // file by a checkpoint on the way).
    execOn(db_, "PRAGMA synchronous=FULL", error_);
    const WriteFailure f = switchToParts();
    execOn(db_, "PRAGMA synchronous=NORMAL", error_);
    if (f != WriteFailure::None) return failed_ = f;
    committed_ = true;
    // The rest of the log goes into the file here, on this thread.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return WriteFailure::None;
  }

  const std::string& lastError() const override { return error_; }

 private:
  WriteFailure failure(int code) {
    error_ = sqlite3_errmsg(db_);
    return failureOf(code);
  }

  WriteFailure writePart(std::string_view text) {
    Statement st(db_, "INSERT INTO vault_parts (key, gen, part, value) VALUES (?1, ?2, ?3, ?4)");
    if (!st) return failure(sqlite3_errcode(db_));
    st.bind(1, key_);
    sqlite3_bind_int64(st.get(), 2, gen_);
    sqlite3_bind_int64(st.get(), 3, parts_);
    st.bind(4, text);
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_DONE) return failure(rc);
    ++parts_;
    return WriteFailure::None;
  }

  WriteFailure switchToParts() {
    if (const WriteFailure begun = execOn(db_, "BEGIN IMMEDIATE", error_); begun != WriteFailure::None) return begun;
    Statement st(db_, "INSERT INTO vault (key, value, gen, parts) VALUES (?1, '', ?2, ?3) ON CONFLICT(key) DO "
                      "UPDATE SET value = '', gen = excluded.gen, parts = excluded.parts");
    int rc = SQLITE_ERROR;
    if (st) {
      st.bind(1, key_);
      sqlite3_bind_int64(st.get(), 2, gen_);
      sqlite3_bind_int64(st.get(), 3, parts_);
      rc = sqlite3_step(st.get());
    }
    WriteFailure f = rc == SQLITE_DONE ? WriteFailure::None : failure(rc);
    if (f == WriteFailure::None) f = dropPartsBut(gen_);
    if (f == WriteFailure::None) f = execOn(db_, "COMMIT", error_);
    if (f != WriteFailure::None && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return f;
  }

  // The parts of this writer's generation, of a save that did not finish.
  void dropGeneration() {
    Statement st(db_, "DELETE FROM vault_parts WHERE key = ?1 AND gen = ?2");
    if (!st) return;
    st.bind(1, key_);
    sqlite3_bind_int64(st.get(), 2, gen_);
    (void)sqlite3_step(st.get());
  }

  WriteFailure dropPartsBut(int64_t keep) {
    Statement st(db_, "DELETE FROM vault_parts WHERE key = ?1 AND gen != ?2");
    if (!st) return failure(sqlite3_errcode(db_));
    st.bind(1, key_);
    sqlite3_bind_int64(st.get(), 2, keep);
    const int rc = sqlite3_step(st.get());
    return rc == SQLITE_DONE ? WriteFailure::None : failure(rc);
  }

  sqlite3* db_;
  std::string key_;
  int64_t gen_ = 1;
  int64_t parts_ = 0;
  std::string buffer_;
  std::string error_;
  WriteFailure failed_ = WriteFailure::None;
  bool committed_ = false;
};

// The database file behind DeviceStorage: one connection for the core
// thread, one for the record writer of the save thread; and the journal's
// file, on a connection of the core thread.
class SqliteStorage final : public DeviceStorage {
 public:
  SqliteStorage(sqlite3* db, sqlite3* writer, sqlite3* journal) : db_(db), writer_(writer), journal_(journal) {}
  ~SqliteStorage() override {
    sqlite3_close(journal_);
    sqlite3_close(writer_);
    sqlite3_close(db_);
  }

  std::optional<std::string> get(StorageTable table, std::string_view key) override;
  std::unique_ptr<TextReader> openReader(StorageTable table, std::string_view key) override;
  std::unique_ptr<RecordWriter> writeRecord(std::string_view key) override {
    return std::make_unique<PartsWriter>(writer_ ? writer_ : db_, std::string(key));
  }
  bool writesRecordsElsewhere() const override { return writer_ != nullptr; }
  WriteFailure put(StorageTable table, std::string_view key, std::string_view value) override;
  WriteFailure remove(StorageTable table, std::string_view key) override;
  WriteFailure clearVaults() override {
    const WriteFailure f = exec("DELETE FROM vault");
    return f == WriteFailure::None ? exec("DELETE FROM vault_parts") : f;
  }
  std::vector<std::string> keysWithPrefix(StorageTable table, std::string_view prefix) override;
  std::vector<JournalRow> journalEntries(std::string_view biz, int64_t afterSeq) override;
  int64_t lastJournalSeq(std::string_view biz) override;
  WriteFailure putJournalEntry(std::string_view biz, const JournalRow& row) override;
  WriteFailure pruneJournal(std::string_view biz, int64_t upToSeq, int64_t writtenBefore, bool keepUnsent) override;
  WriteFailure removeJournal(std::string_view biz) override;
  WriteFailure transaction(const std::function<WriteFailure()>& writes) override;
  const std::string& lastError() const override { return lastError_; }

  WriteFailure exec(const char* sql) { return execOn(db_, sql, lastError_); }
  WriteFailure execJournal(const char* sql) { return execOn(journal_, sql, lastError_); }
  // Brings a database made by an older release up to this one's tables,
  // its journal entries moved into the journal's file (`journalPath`).
  WriteFailure upgrade(const std::string& journalPath);

 private:
  WriteFailure failure(int code, sqlite3* on = nullptr) {
    lastError_ = sqlite3_errmsg(on ? on : db_);
    return failureOf(code);
  }
  WriteFailure step(Statement& st, sqlite3* on = nullptr) {
    const int rc = sqlite3_step(st.get());
    return rc == SQLITE_DONE ? WriteFailure::None : failure(rc, on);
  }
  bool hasTable(const char* name);
  WriteFailure moveOldJournal(const std::string& journalPath);
  WriteFailure dropParts(std::string_view key);
  void rollback();

  sqlite3* db_;      // owned; the core thread's
  sqlite3* writer_;  // owned; the record writer's, or nullptr
  sqlite3* journal_;  // owned; the core thread's, on the journal's file
  // Set on a failed write or exec and not cleared by a later success, so it means something only
  // right after a failure.
  std::string lastError_;
};

std::optional<std::string> SqliteStorage::get(StorageTable table, std::string_view key) {
  if (table == StorageTable::Vault) {
    auto place = recordPlace(db_, key);
    if (!place) return std::nullopt;
    if (place->parts == 0) return std::move(place->value);
    Statement st(db_, "SELECT value FROM vault_parts WHERE key = ?1 AND gen = ?2 ORDER BY part");
    if (!st) return std::nullopt;
    st.bind(1, key);
    sqlite3_bind_int64(st.get(), 2, place->gen);
    std::string text;
    int64_t parts = 0;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
      text.append(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                  static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
      ++parts;
    }
    if (parts != place->parts) return std::nullopt;  // a part is missing: the record cannot be read
    return text;
  }
  Statement st(db_, std::string("SELECT value FROM ") + tableName(table) + " WHERE key = ?1");
  if (!st) return std::nullopt;
  st.bind(1, key);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
  return columnText(st.get(), 0);
}

std::unique_ptr<TextReader> SqliteStorage::openReader(StorageTable table, std::string_view key) {
  if (table == StorageTable::Vault) {
    auto place = recordPlace(db_, key);
    if (!place) return nullptr;
    if (place->parts > 0) {
      Statement st(db_, "SELECT rowid, length(CAST(value AS BLOB)) FROM vault_parts WHERE key = ?1 AND gen = ?2 "
                        "ORDER BY part");
      if (!st) return nullptr;
      st.bind(1, key);
      sqlite3_bind_int64(st.get(), 2, place->gen);
      std::vector<PartsReader::Part> parts;
      size_t at = 0;
      while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const auto size = static_cast<size_t>(sqlite3_column_int64(st.get(), 1));
        parts.push_back({sqlite3_column_int64(st.get(), 0), at, size});
        at += size;
      }
      if (static_cast<int64_t>(parts.size()) != place->parts) return nullptr;
      return std::make_unique<PartsReader>(db_, std::move(parts));
    }
  }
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
  const bool vault = table == StorageTable::Vault;
  // A record written whole lives in its row again; its old parts go after
  // (left behind by a crash in between, they are dropped by the next writer).
  Statement st(db_, std::string("INSERT INTO ") + tableName(table) +
                        " (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value" +
                        (vault ? ", gen = 0, parts = 0" : ""));
  if (!st) return failure(sqlite3_errcode(db_));
  st.bind(1, key);
  st.bind(2, value);
  if (const WriteFailure f = step(st); f != WriteFailure::None) return f;
  return vault ? dropParts(key) : WriteFailure::None;
}

WriteFailure SqliteStorage::remove(StorageTable table, std::string_view key) {
  Statement st(db_, std::string("DELETE FROM ") + tableName(table) + " WHERE key = ?1");
  if (!st) return failure(sqlite3_errcode(db_));
  st.bind(1, key);
  if (const WriteFailure f = step(st); f != WriteFailure::None) return f;
  return table == StorageTable::Vault ? dropParts(key) : WriteFailure::None;
}

WriteFailure SqliteStorage::dropParts(std::string_view key) {
  Statement st(db_, "DELETE FROM vault_parts WHERE key = ?1");
  if (!st) return failure(sqlite3_errcode(db_));
  st.bind(1, key);
  return step(st);
}

std::vector<std::string> SqliteStorage::keysWithPrefix(StorageTable table, std::string_view prefix) {
  std::vector<std::string> keys;
  // Comparing with substr rather than LIKE keeps "%" and "_" in a prefix literal and the match
  // case-sensitive. An empty prefix matches every key.
  Statement st(db_, std::string("SELECT key FROM ") + tableName(table) +
                        " WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  if (!st) return keys;
  st.bind(1, prefix);
  while (sqlite3_step(st.get()) == SQLITE_ROW)
    keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
  return keys;
}

std::vector<JournalRow> SqliteStorage::journalEntries(std::string_view biz, int64_t afterSeq) {
  std::vector<JournalRow> rows;
  Statement st(journal_, "SELECT seq, t, srv, entry FROM ops WHERE biz = ?1 AND seq > ?2 ORDER BY seq");
  if (!st) return rows;
  st.bind(1, biz);
  sqlite3_bind_int64(st.get(), 2, afterSeq);
  while (sqlite3_step(st.get()) == SQLITE_ROW) {
    JournalRow r;
    r.seq = sqlite3_column_int64(st.get(), 0);
    r.t = sqlite3_column_int64(st.get(), 1);
    if (sqlite3_column_type(st.get(), 2) != SQLITE_NULL) r.srv = sqlite3_column_int64(st.get(), 2);
    r.entry = columnText(st.get(), 3);
    rows.push_back(std::move(r));
  }
  return rows;
}

int64_t SqliteStorage::lastJournalSeq(std::string_view biz) {
  Statement st(journal_, "SELECT COALESCE(MAX(seq), 0) FROM ops WHERE biz = ?1");
  if (!st) return 0;
  st.bind(1, biz);
  return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : 0;
}

WriteFailure SqliteStorage::putJournalEntry(std::string_view biz, const JournalRow& row) {
  Statement st(journal_, "INSERT INTO ops (biz, seq, t, srv, entry) VALUES (?1, ?2, ?3, ?4, ?5) "
                         "ON CONFLICT(biz, seq) DO UPDATE SET t = excluded.t, srv = excluded.srv, entry = excluded.entry");
  if (!st) return failure(sqlite3_errcode(journal_), journal_);
  st.bind(1, biz);
  sqlite3_bind_int64(st.get(), 2, row.seq);
  sqlite3_bind_int64(st.get(), 3, row.t);
  if (row.srv) sqlite3_bind_int64(st.get(), 4, *row.srv);
  else sqlite3_bind_null(st.get(), 4);
  st.bind(5, row.entry);
  return step(st, journal_);
}

WriteFailure SqliteStorage::pruneJournal(std::string_view biz, int64_t upToSeq, int64_t writtenBefore,
                                         bool keepUnsent) {
  Statement st(journal_, std::string("DELETE FROM ops WHERE biz = ?1 AND seq <= ?2 AND t < ?3") +
                             (keepUnsent ? " AND srv IS NOT NULL" : ""));
  if (!st) return failure(sqlite3_errcode(journal_), journal_);
  st.bind(1, biz);
  sqlite3_bind_int64(st.get(), 2, upToSeq);
  sqlite3_bind_int64(st.get(), 3, writtenBefore);
  return step(st, journal_);
}

WriteFailure SqliteStorage::removeJournal(std::string_view biz) {
  Statement st(journal_, "DELETE FROM ops WHERE biz = ?1");
  if (!st) return failure(sqlite3_errcode(journal_), journal_);
  st.bind(1, biz);
  return step(st, journal_);
}

WriteFailure SqliteStorage::upgrade(const std::string& journalPath) {
  for (const AddedColumn& c : kAddedColumns) {
    if (!hasTable(c.table)) continue;
    Statement st(db_, std::string("SELECT 1 FROM pragma_table_info('") + c.table + "') WHERE name = '" + c.column + "'");
    if (!st) return failure(sqlite3_errcode(db_));
    if (sqlite3_step(st.get()) == SQLITE_ROW) continue;
    const std::string sql = std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.definition;
    if (const WriteFailure f = exec(sql.c_str()); f != WriteFailure::None) return f;
  }
  return hasTable("ops") ? moveOldJournal(journalPath) : WriteFailure::None;
}

bool SqliteStorage::hasTable(const char* name) {
  Statement st(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!st) return false;
  st.bind(1, name);
  return sqlite3_step(st.get()) == SQLITE_ROW;
}

// Earlier releases kept the journal in the device database: its entries
// move to the journal's file, and the table goes, in one transaction of the
// device database (an entry copied twice by a crash in between is the same
// row, kept once).
WriteFailure SqliteStorage::moveOldJournal(const std::string& journalPath) {
  if (journalPath == ":memory:") return exec("DROP TABLE ops");
  Statement attach(db_, "ATTACH DATABASE ?1 AS journal");
  if (!attach) return failure(sqlite3_errcode(db_));
  attach.bind(1, journalPath);
  if (const WriteFailure f = step(attach); f != WriteFailure::None) return f;
  const WriteFailure moved = transaction([this] {
    const WriteFailure copied = exec(
        "INSERT OR IGNORE INTO journal.ops (biz, seq, t, srv, entry) SELECT biz, seq, t, srv, entry FROM main.ops");
    return copied == WriteFailure::None ? exec("DROP TABLE main.ops") : copied;
  });
  std::string ignored;
  execOn(db_, "DETACH DATABASE journal", ignored);
  return moved;
}

// IMMEDIATE takes the write lock at the start, so a transaction never fails
// halfway for want of it; COMMIT is where the writes become durable.
WriteFailure SqliteStorage::transaction(const std::function<WriteFailure()>& writes) {
  // A failed BEGIN returns without a rollback. For a nested call this matters: the outer
  // transaction is still open and must not be undone from here.
  if (const WriteFailure begun = exec("BEGIN IMMEDIATE"); begun != WriteFailure::None) return begun;
  WriteFailure failed = WriteFailure::None;
  try {
    failed = writes();
  } catch (...) {
    rollback();
    throw;
  }
  if (failed == WriteFailure::None) failed = exec("COMMIT");
  // Covers a failed write and a failed COMMIT, which can leave the transaction open. `rollback`
  // bypasses `exec`, so `lastError_` still holds the original cause.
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
      // An empty string is still a value and is stored; only a missing one removes the key. The
      // first failure ends the loop, and `transaction` then undoes the earlier writes.
      const WriteFailure failed = w.value ? put(w.table, w.key, *w.value) : remove(w.table, w.key);
      if (failed != WriteFailure::None) return failed;
    }
    return WriteFailure::None;
  });
}

namespace {

sqlite3* openConnection(const std::string& path, std::string& why) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

// A new database starts private to this user; SQLite gives its log files
// the database file's own access.
void createPrivately(const std::string& path) {
  if (path == ":memory:") return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace

std::string journalFileOf(const std::string& databasePath) {
  if (databasePath == ":memory:") return databasePath;
  std::filesystem::path p(databasePath);
  p.replace_filename(p.stem().string() + ".changes" + p.extension().string());
  return p.string();
}

Result<std::unique_ptr<DeviceStorage>> DeviceStorage::open(const std::string& path) {
  createPrivately(path);
  std::string why;
  sqlite3* db = openConnection(path, why);
  if (!db) return Error{"The data file could not be opened (" + why + ")."};
  const std::string journalPath = journalFileOf(path);
  createPrivately(journalPath);
  sqlite3* journal = openConnection(journalPath, why);
  if (!journal) {
    sqlite3_close(db);
    return Error{"The data file could not be opened (" + why + ")."};
  }
  // The writer of saved records has a connection of its own (a database in
  // memory has none: each connection would see a database of its own).
  sqlite3* writer = path == ":memory:" ? nullptr : openConnection(path, why);
  auto storage = std::make_unique<SqliteStorage>(db, writer, journal);
  std::string ignored;
  // The core thread never copies the log into the file: the record writer
  // does, on its thread, every few megabytes of a save (so the log stays
  // small and the disk is never handed a whole record's worth at once).
  // Deleted values are zeroed only where that costs no writes (secure_delete
  // FAST): fully zeroing an old record's parts wrote all of it once more,
  // and the disk was busy for a second and more with every save, holding up
  // each journal entry's sync meanwhile. What is dropped is encrypted.
  const bool prepared = storage->exec("PRAGMA journal_mode=WAL") == WriteFailure::None &&
                        storage->exec("PRAGMA synchronous=FULL") == WriteFailure::None &&
                        storage->exec("PRAGMA wal_autocheckpoint=0") == WriteFailure::None &&
                        storage->exec("PRAGMA secure_delete=FAST") == WriteFailure::None &&
                        storage->execJournal("PRAGMA journal_mode=WAL") == WriteFailure::None &&
                        storage->execJournal("PRAGMA synchronous=FULL") == WriteFailure::None &&
                        storage->execJournal("PRAGMA secure_delete=FAST") == WriteFailure::None &&
                        storage->execJournal(kJournalSchema) == WriteFailure::None &&
                        storage->exec(kSchema) == WriteFailure::None &&
                        storage->upgrade(journalPath) == WriteFailure::None &&
                        (!writer || (execOn(writer, "PRAGMA synchronous=NORMAL", ignored) == WriteFailure::None &&
                                     execOn(writer, "PRAGMA wal_autocheckpoint=1024", ignored) == WriteFailure::None &&
                                     execOn(writer, "PRAGMA secure_delete=FAST", ignored) == WriteFailure::None));
  if (prepared) return std::unique_ptr<DeviceStorage>(std::move(storage));
  return Error{"The data file could not be prepared (" + storage->lastError() + ")."};
}

}  // namespace brisko
