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

// The work of one save: prepared on the core thread with copies of what it
// needs, run where the store says (on the save thread in the program, at
// once in tests and one-off commands), and what came of it taken back on
// the core thread.
class SaveJob {
 public:
  virtual ~SaveJob() = default;
  enum class Outcome { Written, QuotaExceeded, Failed };
  // Encrypts and writes. On the save thread it touches nothing the core thread uses.
  virtual Outcome run() = 0;
  // Why run() did not give Written, in words for the log.
  virtual const std::string& failure() const = 0;
  // False for a job that must run on the core thread.
  virtual bool runsElsewhere() const { return true; }
};

class SaveThread;

// Where the active business is written when saved. The encrypted vault
// implements this; without one, saving reports false.
class BusinessVault {
 public:
  virtual ~BusinessVault() = default;
  using WriteOutcome = SaveJob::Outcome;
  // True while the keys needed to write the active business are in memory.
  virtual bool canSave(const State& state) = 0;
  // The save of business `bizId` as `state` holds it (core thread).
  virtual std::unique_ptr<SaveJob> saveJob(const std::string& bizId, const State& state) = 0;
  // After `job` ran: what the vault keeps of what was written (core thread).
  virtual void saved(const std::string& bizId, SaveJob& job, SaveJob::Outcome outcome) = 0;
  // Stores the registry list after a save.
  virtual void storeRegistry(const Json& businesses) = 0;
};

class Store {
 public:
  // Every change is in the journal the moment it is made, so a save only
  // shortens what an unlock replays: it waits for a pause in the editing,
  // but never longer than kLongestSaveWaitMs after the first change it
  // waited for, so a business edited all day is still saved every few seconds.
  static constexpr int64_t kSaveDelayMs = 1500;
  static constexpr int64_t kLongestSaveWaitMs = 10'000;

  Store(Clock& clock, RandomSource& random, Timers& timers);

  const State& getState() const { return state_; }
  // Shallow merge of top-level fields; listeners hear of it when anything changed.
  void setState(const FieldChanges& changes);
  // A change to business data: setState, then scheduleSave.
  void commit(const FieldChanges& changes);

  using Listener = std::function<void(const State& next, const State& prev)>;
  // Registers a listener; the returned function removes it.
  std::function<void()> subscribe(Listener listener);

  // Restarts the single save timer: the business is saved kSaveDelayMs after
  // the last call, and no later than kLongestSaveWaitMs after the first.
  void scheduleSave();
  // Saves on the save thread now (after the one in flight, if any) and
  // calls `answer` on the core thread with whether it was saved.
  void saveNow(std::function<void(bool)> answer);
  // Waits for the save in flight, then saves here and now. True when the
  // business was saved. Lock, switching, deleting and exit go through here.
  bool flushSave();
  // Waits for the save in flight and takes what came of it; a change it did
  // not hold is saved later as usual. For writes of records that must not
  // meet a save on its way.
  void waitForSave();
  bool savePending() const { return saveTimer_ != 0 || flight_ != nullptr; }
  // Drops a pending save without saving (the business is going away).
  void cancelSave();
  // Saves run on this thread from now on (nullptr: at once, on the caller's).
  void setSaveThread(SaveThread* thread) { saveThread_ = thread; }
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
  // A line for the host log (dropped when no log is attached).
  void logLine(const std::string& line) {
    if (log_) log_(line);
  }

  void attachVault(BusinessVault* vault) { vault_ = vault; }

  // Steps of other areas that follow the opening of a business (the buyers
  // of old bills saved as parties, ...). The vault calls businessOpened when
  // it has loaded one; the steps run on the next turn of the core thread,
  // after the operation that opened it, so their changes are journalled.
  using OpenStep = std::function<void(Store&)>;
  void setOpenSteps(std::vector<OpenStep> steps) { openSteps_ = std::move(steps); }
  void businessOpened();

  Clock& clock() { return clock_; }
  RandomSource& random() { return random_; }
  Timers& timers() { return timers_; }
  std::string newId(std::string_view prefix);
  std::string today();
  std::string now();

 private:
  struct Flight;
  // The job for the active business, or nullptr when it cannot be saved now.
  std::unique_ptr<SaveJob> prepareSave(std::string& bizId);
  // Starts a save: on the save thread when there is one (after the one in
  // flight), else here. True when it was started (and, here, written).
  bool startSave();
  // What came of a save, on the core thread; true when it was written.
  bool finishSave(const std::string& bizId, SaveJob& job, SaveJob::Outcome outcome);
  void landed(std::shared_ptr<Flight> flight);  // by value: it may drop flight_
  void noteFailedSave(const std::string& bizId, bool full, const std::string& why);

  Clock& clock_;
  RandomSource& random_;
  Timers& timers_;
  BusinessVault* vault_ = nullptr;
  State state_;
  Timers::Id saveTimer_ = 0;
  int64_t firstWaitingMs_ = 0;  // when the save the timer waits for was first asked
  SaveThread* saveThread_ = nullptr;
  std::shared_ptr<Flight> flight_;  // the save running on the save thread
  bool saveAgain_ = false;          // asked for while one was in flight
  std::vector<std::function<void(bool)>> answers_;  // of saveNow, for the next save to land
  std::string saveFailureReason_;
  LogSink log_;
  uint64_t nextListener_ = 1;
  std::vector<std::pair<uint64_t, Listener>> listeners_;
  std::vector<OpenStep> openSteps_;
};

// The readable export file: {app, version 3, exportedAt, data: snapshot}, indented by two spaces.
std::string exportPlain(Store& store);

}  // namespace brisko
