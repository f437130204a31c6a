#include "core/store.hpp"

#include <algorithm>

#include "core/dates.hpp"
#include "platform/crypto/crypto.hpp"

namespace brisko {

// ---- ManualTimers --------------------------------------------------------

Timers::Id ManualTimers::after(int64_t ms, std::function<void()> fn) {
  const Id id = next_++;
  pending_.push_back({id, now_ + ms, std::move(fn)});
  return id;
}

void ManualTimers::cancel(Id id) {
  std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

void ManualTimers::advance(int64_t ms) {
  const int64_t until = now_ + ms;
  for (;;) {
    auto due = std::min_element(pending_.begin(), pending_.end(),
                                [](const Pending& a, const Pending& b) { return a.due < b.due; });
    if (due == pending_.end() || due->due > until) break;
    now_ = due->due;
    auto fn = std::move(due->fn);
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

std::function<void()> Store::subscribe(Listener listener) {
  const uint64_t id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return [this, id] { std::erase_if(listeners_, [id](const auto& l) { return l.first == id; }); };
}

void Store::scheduleSave() {
  if (saveTimer_) timers_.cancel(saveTimer_);
  saveTimer_ = timers_.after(kSaveDelayMs, [this] {
    saveTimer_ = 0;
    (void)saveActiveBusiness();
  });
}

bool Store::flushSave() {
  if (saveTimer_) {
    timers_.cancel(saveTimer_);
    saveTimer_ = 0;
  }
  return saveActiveBusiness();
}

void Store::cancelSave() {
  if (saveTimer_) timers_.cancel(saveTimer_);
  saveTimer_ = 0;
}

void Store::discardUnsaved() {
  cancelSave();
  saveFailureReason_.clear();
  setState({{"saveFailure", Field::of(nullRecord())}});
}

// The page shows the sentence at once; the log gets one line when saving
// starts to fail, not one per attempt while the disk stays full.
void Store::noteFailedSave(const std::string& bizId, bool full) {
  const bool firstFailure = !unsavedAfterFailure();
  saveFailureReason_ = vault_->writeFailure();
  if (firstFailure && log_) log_("business " + bizId + " could not be saved: " + saveFailureReason_);
  FieldChanges changes = {
      {"saveFailure", Field::of(Json("Your latest changes are not saved: " + saveFailureReason_ + "."))}};
  if (full) changes.emplace_back("storageFull", Field::of(Json(true)));
  setState(changes);
}

std::string Store::newId(std::string_view prefix) { return uid(prefix, clock_, random_); }
std::string Store::today() { return todayISO(clock_); }
std::string Store::now() { return nowISO(clock_); }

// The save steps that belong to the store; encryption and storage are the vault's.
bool Store::saveActiveBusiness() {
  const Value& active = state_.value("activeBizId");
  if (!active.is_string() || active.string().empty()) return false;
  if (!vault_ || !vault_->canSave(state_)) return false;
  const std::string bizId = active.get<std::string>();

  snapshotText_.clear();
  appendBusinessSnapshot(snapshotText_, state_);
  const bool tooBig = snapshotText_.size() > kStorageFullChars;
  if (tooBig) setState({{"storageFull", Field::of(Json(true))}});

  const auto outcome = vault_->write(bizId, state_, snapshotText_);
  crypto::wipe(snapshotText_);
  releaseSaveBuffer();  // a business's worth of memory is not held between saves
  switch (outcome) {
    case BusinessVault::WriteOutcome::Written: break;
    case BusinessVault::WriteOutcome::QuotaExceeded: noteFailedSave(bizId, true); return false;
    case BusinessVault::WriteOutcome::Failed: noteFailedSave(bizId, false); return false;
  }
  if (unsavedAfterFailure() && log_) log_("business " + bizId + " saved again");
  saveFailureReason_.clear();

  const std::string savedAt = now();
  Json businesses = Json::array();
  businesses.push_back({{"id", bizId}, {"name", businessDisplayName(state_.value("business"))}, {"updatedAt", savedAt}});
  for (const Value& entry : state_.value("businesses"))
    if (textField(entry, "id") != bizId) businesses.push_back(toJson(entry));
  vault_->storeRegistry(businesses);
  setState({{"businesses", Field::of(std::move(businesses))},
            {"lastSaved", Field::of(Json(savedAt))},
            {"storageFull", Field::of(Json(tooBig))},
            {"saveFailure", Field::of(nullRecord())}});
  return true;
}

std::string exportPlain(Store& store) {
  Json data = businessSnapshotJson(store.getState());
  // A readable file must not carry the owner's secrets.
  if (data.contains("business") && data["business"].is_object())
    for (const char* secret : profileSecretFields()) data["business"].erase(secret);
  Json wrapper = {{"app", "tandora"}, {"version", 3}, {"exportedAt", store.now()}, {"data", std::move(data)}};
  return toPrettyJson(wrapper, 2);
}

}  // namespace brisko
