#include "core/store.hpp"

#include <algorithm>

#include "core/dates.hpp"
#include "core/save_thread.hpp"

namespace brisko {

// ---- ManualTimers --------------------------------------------------------

Timers::Id ManualTimers::after(int64_t ms, std::function<void()> fn) {
  // Ids start at 1, which leaves 0 free for the store to mean that no save is pending.
  const Id id = next_++;
  pending_.push_back({id, now_ + ms, std::move(fn)});
  return id;
}

void ManualTimers::cancel(Id id) {
  std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

void ManualTimers::advance(int64_t ms) {
  const int64_t until = now_ + ms;
  // The earliest timer is looked up afresh each round because a callback may add or cancel timers.
  // With `advance(1000)`, a callback at 400 that asks for 400 more fires again at 800, within the
  // same call.
  for (;;) {
    auto due = std::min_element(pending_.begin(), pending_.end(),
                                [](const Pending& a, const Pending& b) { return a.due < b.due; });
    if (due == pending_.end() || due->due > until) break;
    now_ = due->due;
    auto fn = std::move(due->fn);
    // Removed before the call: `fn` may change `pending_`, which would invalidate `due`.
    pending_.erase(due);
    fn();
  }
  now_ = until;
}

// ---- Store -----------------------------------------------------------------

Store::Store(Clock& clock, RandomSource& random, Timers& timers)
    : clock_(clock), random_(random), timers_(timers), state_(initialState()) {}

void Store::setState(const FieldChanges& changes) {
  State next = state_.with(changes);
  // Compares identity, not content, so a newly made record with equal content still notifies.
  if (next.changedFrom(state_).empty()) return;
  State prev = std::move(state_);
  state_ = std::move(next);
  // A listener may unsubscribe itself; walk a copy.
  auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener(state_, prev);
}

void Store::commit(const FieldChanges& changes) {
  setState(changes);
  scheduleSave();
}

void Store::businessOpened() {
  if (openSteps_.empty()) return;
  (void)timers_.after(0, [this] {
    for (const OpenStep& step : openSteps_) step(*this);
  });
}

std::function<void()> Store::subscribe(Listener listener) {
  const uint64_t id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return [this, id] { std::erase_if(listeners_, [id](const auto& l) { return l.first == id; }); };
}

// A save on its way on the save thread.
struct Store::Flight {
  std::unique_ptr<SaveJob> job;
  std::string bizId;
  SaveJob::Outcome outcome = SaveJob::Outcome::Failed;  // written by the save thread before `done` is posted
  bool finished = false;                                // its outcome has been taken (core thread)
};

void Store::scheduleSave() {
  const int64_t now = clock_.nowMs();
  if (saveTimer_) {
    // Waited long enough already: the timer keeps its time.
    if (now - firstWaitingMs_ + kSaveDelayMs > kLongestSaveWaitMs) return;
    timers_.cancel(saveTimer_);
  } else {
    firstWaitingMs_ = now;
  }
  saveTimer_ = timers_.after(kSaveDelayMs, [this] {
    saveTimer_ = 0;
    (void)startSave();
  });
}

void Store::saveNow(std::function<void(bool)> answer) {
  if (saveTimer_) timers_.cancel(saveTimer_);
  saveTimer_ = 0;
  answers_.push_back(std::move(answer));
  if (flight_) {
    saveAgain_ = true;  // the answer waits for the save after this one, which holds the latest changes
    return;
  }
  if (!startSave() || !flight_) {
    // Nothing to save, or it ran here and has already landed.
    for (auto& a : std::exchange(answers_, {})) a(false);
  }
}

bool Store::flushSave() {
  cancelSave();
  waitForSave();
  saveAgain_ = false;
  std::string bizId;
  auto job = prepareSave(bizId);
  if (!job) return false;
  const SaveJob::Outcome outcome = job->run();
  return finishSave(bizId, *job, outcome);
}

void Store::waitForSave() {
  if (!flight_) return;
  saveThread_->waitIdle();
  const bool again = saveAgain_;
  saveAgain_ = false;
  landed(flight_);
  if (again) scheduleSave();
}

void Store::cancelSave() {
  if (saveTimer_) timers_.cancel(saveTimer_);
  saveTimer_ = 0;
}

void Store::discardUnsaved() {
  cancelSave();
  waitForSave();
  cancelSave();
  saveFailureReason_.clear();
  setState({{"saveFailure", Field::of(nullRecord())}});
}

std::unique_ptr<SaveJob> Store::prepareSave(std::string& bizId) {
  const Value& active = state_.value("activeBizId");
  if (!active.is_string() || active.string().empty()) return nullptr;
  if (!vault_ || !vault_->canSave(state_)) return nullptr;
  bizId = std::string(active.string());
  return vault_->saveJob(bizId, state_);
}

bool Store::startSave() {
  if (flight_) {
    saveAgain_ = true;
    return true;
  }
  std::string bizId;
  auto job = prepareSave(bizId);
  if (!job) return false;
  if (!saveThread_ || !job->runsElsewhere()) {
    const SaveJob::Outcome outcome = job->run();
    const bool written = finishSave(bizId, *job, outcome);
    for (auto& a : std::exchange(answers_, {})) a(written);
    return true;
  }
  auto flight = std::make_shared<Flight>();
  flight->job = std::move(job);
  flight->bizId = std::move(bizId);
  flight_ = flight;
  // The job holds its own copies; the store is reached only back on the core thread.
  saveThread_->run([flight] { flight->outcome = flight->job->run(); }, [this, flight] { landed(flight); });
  return true;
}

void Store::landed(std::shared_ptr<Flight> flight) {
  if (flight->finished) return;  // taken already by waitForSave
  flight->finished = true;
  if (flight_ == flight) flight_.reset();
  const bool written = finishSave(flight->bizId, *flight->job, flight->outcome);
  if (saveAgain_) {
    saveAgain_ = false;
    (void)startSave();
    if (flight_) return;  // the answers wait for that one
  }
  for (auto& a : std::exchange(answers_, {})) a(written);
}

// The page shows the sentence at once; the log gets one line when saving
// starts to fail, not one per attempt while the disk stays full.
void Store::noteFailedSave(const std::string& bizId, bool full, const std::string& why) {
  const bool firstFailure = !unsavedAfterFailure();
  saveFailureReason_ = why.empty() ? "the write failed" : why;
  if (firstFailure && log_) log_("business " + bizId + " could not be saved: " + saveFailureReason_);
  FieldChanges changes = {
      {"saveFailure", Field::of(Json("Your latest changes are not saved: " + saveFailureReason_ + "."))}};
  // Only a write refused for lack of space means the device is full.
  if (full) changes.emplace_back("storageFull", Field::of(Json(true)));
  setState(changes);
}

std::string Store::newId(std::string_view prefix) { return uid(prefix, clock_, random_); }
std::string Store::today() { return todayISO(clock_); }
std::string Store::now() { return nowISO(clock_); }

// The save steps that belong to the store; encryption and storage are the vault's.
bool Store::finishSave(const std::string& bizId, SaveJob& job, SaveJob::Outcome outcome) {
  if (vault_) vault_->saved(bizId, job, outcome);
  switch (outcome) {
    case SaveJob::Outcome::Written: break;
    case SaveJob::Outcome::QuotaExceeded: noteFailedSave(bizId, true, job.failure()); return false;
    case SaveJob::Outcome::Failed: noteFailedSave(bizId, false, job.failure()); return false;
  }
  if (unsavedAfterFailure() && log_) log_("business " + bizId + " saved again");
  saveFailureReason_.clear();

  const std::string savedAt = now();
  // Saves land before the business is left, so the one saved is the one open.
  Json businesses = Json::array();
  businesses.push_back({{"id", bizId}, {"name", businessDisplayName(state_.value("business"))}, {"updatedAt", savedAt}});
  for (const Value& entry : state_.value("businesses"))
    if (textField(entry, "id") != bizId) businesses.push_back(toJson(entry));
  if (vault_) vault_->storeRegistry(businesses);
  setState({{"businesses", Field::of(std::move(businesses))},
            {"lastSaved", Field::of(Json(savedAt))},
            {"storageFull", Field::of(Json(false))},
            {"saveFailure", Field::of(nullRecord())}});
  return true;
}

// Exports the state in memory, so changes still waiting to be saved are included.
std::string exportPlain(Store& store) {
  Json data = businessSnapshotJson(store.getState());
  // A readable file must not carry the owner's secrets.
  if (data.contains("business") && data["business"].is_object())
    for (const char* secret : profileSecretFields()) data["business"].erase(secret);
  Json wrapper = {{"app", "tandora"}, {"version", 3}, {"exportedAt", store.now()}, {"data", std::move(data)}};
  return toPrettyJson(wrapper, 2);
}

}  // namespace brisko
