#pragma once
// The device's storage: one SQLite database in the data folder holding what a
// browser would keep in local storage and its databases.
//
//   kv     device keys: registry, preferences, indexes, sealed settings
//   vault  vault records, keyed "tandora.vault." + business id; a record a
//          save wrote in parts has them in vault_parts
//   meta   the journal state of each business
//   sync_base   the sync base (used later)
//
// and beside it, in a file of its own (`journalFileOf`), the change journal:
//
//   ops    one encrypted entry per change, by business and sequence
//
// The journal has its own file so that writing an entry never waits for a
// save: a save holds the device database's write lock while it switches to
// the new record, and syncing its log then writes out every part before.
//
// Writes are durable when the call returns (WAL, synchronous=FULL). All calls
// come from the core thread, one at a time, so writes land in call order;
// only a RecordWriter (a whole record being saved) runs on a thread of its
// own, on a connection of its own.
//
// DeviceStorage is an interface so that tests can stand between the program
// and the file and fail chosen writes; `open` gives the SQLite database.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace brisko {

enum class WriteFailure { None, Full, Other };

// The tables of keyed text the program reads and writes.
enum class StorageTable { Kv, Vault, Meta };

// One entry of the change journal as stored.
struct JournalRow {
  int64_t seq = 0;                 // the local sequence
  int64_t t = 0;                   // when it was written, milliseconds
  std::optional<int64_t> srv;      // the service's sequence, once the service has it
  std::string entry;               // the entry's JSON text
};

// A vault record written in parts as a save makes it, on the save's own
// thread. Each part lands in a short transaction of its own, so the core
// thread's writes to the device database wait at most one part for
// SQLite's single write lock, never the whole record; the new record
// takes the old one's place only at commit, in one transaction, and until
// then every reader sees the old one. A writer dropped without commit leaves
// the old record as it was.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  // Adds text to the record (written out in parts as it fills).
  virtual WriteFailure append(std::string_view text) = 0;
  // Writes the last part and puts the record in the old one's place, durably.
  virtual WriteFailure commit() = 0;
  // Why the last write failed, for logs and error results.
  virtual const std::string& lastError() const = 0;
};

// Puts and removes that land together (DeviceStorage::apply). The batch owns
// its keys and values, so a record built for it is moved in, not copied.
class WriteBatch {
 public:
  struct Write {
    StorageTable table;
    std::string key;
    std::optional<std::string> value;  // none: the key is removed
  };
  WriteBatch& put(StorageTable table, std::string key, std::string value);
  WriteBatch& remove(StorageTable table, std::string key);
  const std::vector<Write>& writes() const { return writes_; }

 private:
  std::vector<Write> writes_;
};

// Reads a stored text piece by piece, so a vault record of hundreds of
// megabytes need not be held whole. Valid until the next write of its key.
class TextReader {
 public:
  virtual ~TextReader() = default;
  virtual size_t size() const = 0;
  // Up to `n` bytes from `offset` into `out`: the bytes read, 0 past the end
  // or when the read failed.
  virtual size_t read(size_t offset, size_t n, char* out) = 0;
};

class DeviceStorage {
 public:
  // Opens (creating if needed) the SQLite database file and the journal's
  // file beside it; ":memory:" for a throw-away store.
  static Result<std::unique_ptr<DeviceStorage>> open(const std::string& path);
  virtual ~DeviceStorage() = default;

  // ---- What an implementation provides ----
  // A value, or none when the key is absent or the read failed.
  virtual std::optional<std::string> get(StorageTable table, std::string_view key) = 0;
  // Outside `transaction` each write is a transaction of its own, durable on return.
  virtual WriteFailure put(StorageTable table, std::string_view key, std::string_view value) = 0;
  virtual WriteFailure remove(StorageTable table, std::string_view key) = 0;
  virtual WriteFailure clearVaults() = 0;
  // A reader of the value of `key`, or nullptr when it is absent or cannot be read.
  virtual std::unique_ptr<TextReader> openReader(StorageTable table, std::string_view key) = 0;
  // A writer of the vault record `key` (see RecordWriter), used by one thread
  // at a time, which may be another than the core thread; nullptr when no
  // connection for it could be opened.
  virtual std::unique_ptr<RecordWriter> writeRecord(std::string_view key) = 0;
  // True when record writers have a connection of their own and so may run
  // beside the core thread's calls (not for a database held in memory).
  virtual bool writesRecordsElsewhere() const = 0;

  // The change journal. Entries of a business in sequence order, those after `afterSeq`.
  virtual std::vector<JournalRow> journalEntries(std::string_view biz, int64_t afterSeq = INT64_MIN) = 0;
  // The highest sequence of a business's entries, or 0 when it has none.
  virtual int64_t lastJournalSeq(std::string_view biz) = 0;
  virtual WriteFailure putJournalEntry(std::string_view biz, const JournalRow& row) = 0;
  // Deletes the entries with seq <= upToSeq written before `writtenBefore`;
  // with `keepUnsent`, only those the service has (a srv).
  virtual WriteFailure pruneJournal(std::string_view biz, int64_t upToSeq, int64_t writtenBefore,
                                    bool keepUnsent) = 0;
  // Every entry of a business (it is being deleted).
  virtual WriteFailure removeJournal(std::string_view biz) = 0;
  // The keys of `table` that begin with `prefix`, in order.
  virtual std::vector<std::string> keysWithPrefix(StorageTable table, std::string_view prefix) = 0;
  // Runs `writes` (calls of put and remove on this storage) as one
  // transaction. When they all succeed and the commit does, every write is
  // durable on return; on any failure none of them is kept and the failure
  // is given. Transactions do not nest: one begun inside another fails.
  virtual WriteFailure transaction(const std::function<WriteFailure()>& writes) = 0;
  // The English sentence of the last failure, for logs and error results.
  virtual const std::string& lastError() const = 0;

  // ---- Built on the above ----
  // Every write of `batch`, in order, in one transaction: all land or none.
  WriteFailure apply(const WriteBatch& batch);

  std::optional<std::string> getKv(std::string_view key) { return get(StorageTable::Kv, key); }
  WriteFailure setKv(std::string_view key, std::string_view value) { return put(StorageTable::Kv, key, value); }
  WriteFailure removeKv(std::string_view key) { return remove(StorageTable::Kv, key); }
  std::optional<std::string> getVault(std::string_view key) { return get(StorageTable::Vault, key); }
  WriteFailure setVault(std::string_view key, std::string_view text) { return put(StorageTable::Vault, key, text); }
  WriteFailure removeVault(std::string_view key) { return remove(StorageTable::Vault, key); }
  std::vector<std::string> kvKeysWithPrefix(std::string_view prefix) { return keysWithPrefix(StorageTable::Kv, prefix); }
  std::vector<std::string> vaultKeysWithPrefix(std::string_view prefix) {
    return keysWithPrefix(StorageTable::Vault, prefix);
  }

 protected:
  DeviceStorage() = default;
  DeviceStorage(const DeviceStorage&) = delete;
  DeviceStorage& operator=(const DeviceStorage&) = delete;
};

// The journal's file beside the database file `databasePath`: brisko.db
// keeps its journal in brisko.changes.db.
std::string journalFileOf(const std::string& databasePath);

}  // namespace brisko
