#pragma once
// The central store: owns the business state of the active business and the
// device/session fields, hands out the state, applies changes in one step,
// tells listeners, and runs the debounced save.
//
// Thread: the core thread only. Every read and change happens there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/state.hpp"

namespace brisko {

// Runs a callback after a delay on the owning thread. The core loop supplies
// the real one; tests drive a manual one.
class Timers {
 public:
  virtual ~Timers() = default;
  using Id = uint64_t;
  virtual Id after(int64_t ms, std::function<void()> fn) = 0;
  virtual void cancel(Id id) = 0;
};

// Timers that fire only when the test (or a one-shot command) advances them.
class ManualTimers : public Timers {
 public:
  Id after(int64_t ms, std::function<void()> fn) override;
  void cancel(Id id) override;
  // Moves time forward, firing due callbacks in order.
  void advance(int64_t ms);
  size_t pending() const { return pending_.size(); }

 private:
  struct Pending {
    Id id;
    int64_t due;
    std::function<void()> fn;
  };
  int64_t now_ = 0;
  Id next_ = 1;
  std::vector<Pending> pending_;
};

// Where the active business is written when saved. The encrypted vault
// implements this; without one, saving reports false.
class BusinessVault {
 public:
  virtual ~BusinessVault() = default;
  // True while the keys needed to write the active business are in memory.
  virtual bool canSave(const State& state) = 0;
  enum class WriteOutcome { Written, QuotaExceeded, Failed };
  // Encrypts and writes business `bizId`: `snapshot` is the serialised
  // `state` (the owner copy); the state is there for the staff copy.
  virtual WriteOutcome write(const std::string& bizId, const State& state, const std::string& snapshot) = 0;
  // Stores the registry list after a save.
  virtual void storeRegistry(const Json& businesses) = 0;
  // Why the last write that did not give Written failed, in words for the log.
  virtual std::string writeFailure() const { return "the write failed"; }
};

class Store {
 public:
  static constexpr int64_t kSaveDelayMs = 400;
  static constexpr size_t kStorageFullChars = 4'000'000;

  Store(Clock& clock, RandomSource& random, Timers& timers);

  const State& getState() const { return state_; }
  // Shallow merge of top-level fields; listeners hear of it when anything changed.
  void setState(const FieldChanges& changes);
  // A change to business data: setState, then scheduleSave.
  void commit(const FieldChanges& changes);

  using Listener = std::function<void(const State& next, const State& prev)>;
  // Registers a listener; the returned function removes it.
  std::function<void()> subscribe(Listener listener);

  // Restarts the single save timer; the business is saved 400 ms after the last call.
  void scheduleSave();
  // Cancels a pending save and saves now. True when the business was saved.
  bool flushSave();
  bool savePending() const { return saveTimer_ != 0; }
  // Drops a pending save without saving (the business is going away).
  void cancelSave();
  // True while the active business has changes that its last save could not
  // write; the session field `saveFailure` then holds the sentence saying so.
  bool unsavedAfterFailure() const { return state_.value("saveFailure").is_string(); }
  // Why the last save could not be written ("database or disk is full"); empty when it was.
  const std::string& saveFailureReason() const { return saveFailureReason_; }
  // Gives up the changes that could not be saved: no pending save, no failure
  // shown. For leaving a business whose changes the user chose to lose.
  void discardUnsaved();

  // Lines for the host log: a save that failed, and the first save after it.
  using LogSink = std::function<void(const std::string& line)>;
  void setLog(LogSink sink) { log_ = std::move(sink); }
  // Gives back the memory the save path keeps between saves (at lock).
  void releaseSaveBuffer() { std::string().swap(snapshotText_); }

  void attachVault(BusinessVault* vault) { vault_ = vault; }

  Clock& clock() { return clock_; }
  RandomSource& random() { return random_; }
  Timers& timers() { return timers_; }
  std::string newId(std::string_view prefix);
  std::string today();
  std::string now();

 private:
  bool saveActiveBusiness();
  void noteFailedSave(const std::string& bizId, bool full);

  Clock& clock_;
  RandomSource& random_;
  Timers& timers_;
  BusinessVault* vault_ = nullptr;
  State state_;
  Timers::Id saveTimer_ = 0;
  // The plain snapshot of the last save, cleared (keeping its capacity) once
  // written: refilling a kept buffer is far cheaper than fresh memory.
  std::string snapshotText_;
  std::string saveFailureReason_;
  LogSink log_;
  uint64_t nextListener_ = 1;
  std::vector<std::pair<uint64_t, Listener>> listeners_;
};

// The readable export file: {app, version 3, exportedAt, data: snapshot}, indented by two spaces.
std::string exportPlain(Store& store);

}  // namespace brisko
