#pragma once
// The change journal of the open business.
//
// Every change to the business is written, as a small entry encrypted under
// the business key (owner-only values sealed under the owner key, as in the
// staff copy), into the device database before the operation that made it
// answers. Opening the business replays the journal over its saved copy, so
// a change is never lost to a program that ends before its save; a save
// prunes what its copy now holds.
//
// An entry as stored (the `ops` table, by business and sequence):
//   {"biz", "seq", "t", "by", "iv", "data"}
// seq: the local sequence, the larger of (last + 1) and the time in
// milliseconds × 1000, so it grows across runs; t: when it was written; by:
// "owner" or the staff id; iv and data: the encrypted change list.
//
// Thread: the core thread.
#include <cstdint>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "core/journal/changes.hpp"
#include "core/state.hpp"
#include "core/vault/vault_crypto.hpp"

namespace brisko {

class DeviceStorage;

// The highest local sequence and service sequence a saved copy holds.
struct JournalMarks {
  int64_t seq = 0;
  int64_t srv = 0;
  Json toJson() const { return Json{{"seq", seq}, {"srv", srv}}; }
  // Marks as a record stores them; nothing for anything else.
  static std::optional<JournalMarks> from(const Json* marks);
};

class Journal {
 public:
  Journal(DeviceStorage& storage, Clock& clock) : storage_(storage), clock_(clock) {}

  // What opening a business found in its journal.
  struct Replayed {
    FieldChanges fields;     // the saved copy with the entries applied
    size_t applied = 0;      // entries applied
    size_t unreadable = 0;   // entries that could not be decrypted or read
  };
  // Replays the journal of `bizId` over `opened` (the fields of its saved
  // copy), with the copy's marks (entries up to them are already in it) or
  // none (an older copy: every entry is applied as it was recorded). Raises
  // the sequence counter above every entry. Without a business key nothing
  // can be read: every entry counts as unreadable and the data stays.
  Replayed replay(const std::string& bizId, const KeyPair* keys, FieldChanges opened,
                  const std::optional<JournalMarks>& marks, bool ownerSession);

  // Starts recording the changes of `bizId` (after its replay). `by`:
  // "owner" or the staff id.
  void begin(const std::string& bizId, KeyPair keys, std::string by);
  // Stops recording (lock, switching, deleting) and forgets the keys.
  void end();
  bool recording() const { return !bizId_.empty(); }

  enum class Recorded { Nothing, Written, Failed };
  // Writes the change from `before` to `after` as an entry, durably, and
  // gives Written; Nothing when nothing changed; Failed when the entry could
  // not be written (the caller saves the business at once instead).
  Recorded record(const State& before, const State& after);

  // The marks of a save of the open business made now.
  JournalMarks marks() const { return {lastSeq_, knownSrv_}; }
  // Entries that could not be read at the last replay: while there are any,
  // the business is "unread" and nothing is pruned.
  size_t unreadable() const { return unreadable_; }
  // After a save whose copy holds the entries up to `marks`: deletes those
  // written more than ten minutes ago; for a business that has joined live
  // sync on this device, only those the service has.
  void prune(const std::string& bizId, const JournalMarks& marks, bool joinedLiveSync);
  // Every entry of `bizId` (the business is being deleted).
  void remove(const std::string& bizId);

  // Entries written since start and failures to write them, for the log.
  size_t written() const { return written_; }
  size_t failures() const { return failures_; }

  // Entries older than this are kept a while after a save holds them, so a
  // save and a kill right after it never race the pruning.
  static constexpr int64_t kKeptAfterSaveMs = 10 * 60 * 1000;

 private:
  int64_t nextSeq();
  // The change list with owner-only values sealed (when the owner key is known).
  Json sealed(Json changes);
  Json opened(Json changes, const std::optional<std::string>& ownerKey);

  DeviceStorage& storage_;
  Clock& clock_;
  VaultCrypto crypto_;
  ChangeRecorder recorder_;
  std::string bizId_;
  KeyPair keys_;
  std::string by_;
  int64_t lastSeq_ = 0;
  int64_t knownSrv_ = 0;
  size_t unreadable_ = 0;
  size_t written_ = 0, failures_ = 0;
};

}  // namespace brisko
