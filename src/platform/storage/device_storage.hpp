#pragma once
// The device's storage: one SQLite database in the data folder holding what a
// browser would keep in local storage and its databases.
//
//   kv     device keys: registry, preferences, indexes, sealed settings
//   vault  vault records, keyed "tandora.vault." + business id
//   ops, meta, sync_base   the change journal and the sync base (used later)
//
// Writes are durable when the call returns (WAL, synchronous=FULL). All calls
// come from the core thread, one at a time, so writes land in call order.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

struct sqlite3;

namespace brisko {

enum class WriteFailure { None, Full, Other };

class DeviceStorage {
 public:
  // Opens (creating if needed) the database file; ":memory:" for a throw-away store.
  static Result<std::unique_ptr<DeviceStorage>> open(const std::string& path);
  ~DeviceStorage();
  DeviceStorage(const DeviceStorage&) = delete;
  DeviceStorage& operator=(const DeviceStorage&) = delete;

  std::optional<std::string> getKv(std::string_view key);
  WriteFailure setKv(std::string_view key, std::string_view value);
  WriteFailure removeKv(std::string_view key);
  std::vector<std::string> kvKeysWithPrefix(std::string_view prefix);

  std::optional<std::string> getVault(std::string_view key);
  WriteFailure setVault(std::string_view key, std::string_view text);
  WriteFailure removeVault(std::string_view key);
  WriteFailure clearVaults();

  // The English sentence of the last failure, for logs and error results.
  const std::string& lastError() const { return lastError_; }

 private:
  explicit DeviceStorage(sqlite3* db) : db_(db) {}
  std::optional<std::string> get(const char* table, std::string_view key);
  WriteFailure put(const char* table, std::string_view key, std::string_view value);
  WriteFailure remove(const char* table, std::string_view key);
  WriteFailure exec(const char* sql);
  WriteFailure failure(int code);

  sqlite3* db_;  // owned; closed in the destructor
  std::string lastError_;
};

}  // namespace brisko
