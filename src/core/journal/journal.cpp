#include "core/journal/journal.hpp"

#include <algorithm>

#include "core/journal/staff_sale_costs.hpp"
#include "core/vault/seal.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko {

std::optional<JournalMarks> JournalMarks::from(const Json* marks) {
  if (!marks || !marks->is_object()) return std::nullopt;
  const Json* seq = field(*marks, "seq");
  const Json* srv = field(*marks, "srv");
  if (!seq || !seq->is_number()) return std::nullopt;
  return JournalMarks{seq->get<int64_t>(), srv && srv->is_number() ? srv->get<int64_t>() : 0};
}

namespace {

// The sealing rule of a change's field: the profile's secrets, or a list's.
const SealRule* ruleOf(std::string_view field) {
  return field == "business" ? &profileSealRule() : sealRuleFor(field);
}

// One entry read back, with what replaying it needs.
struct ReadEntry {
  int64_t seq = 0;
  std::optional<int64_t> srv;
  bool remote = false;
  bool byOwner = true;
  RecordPtr changes;
};

}  // namespace

// ---- Recording --------------------------------------------------------------------

void Journal::begin(const std::string& bizId, KeyPair keys, std::string by) {
  bizId_ = bizId;
  keys_ = std::move(keys);
  by_ = std::move(by);
}

void Journal::end() {
  bizId_.clear();
  crypto::wipe(keys_.sk);
  if (keys_.ok) crypto::wipe(*keys_.ok);
  keys_ = {};
  recorder_.forget();
  crypto_.clearKeyCache();
}

int64_t Journal::nextSeq() {
  lastSeq_ = std::max(lastSeq_ + 1, clock_.nowMs() * 1000);
  return lastSeq_;
}

Journal::Recorded Journal::record(const State& before, const State& after) {
  if (!recording()) return Recorded::Nothing;
  Json changes = recorder_.record(before, after);
  if (!changes.is_array() || changes.empty()) return Recorded::Nothing;
  const int64_t seq = nextSeq();
  const int64_t t = clock_.nowMs();
  Json list = sealed(std::move(changes));
  // An entry that could not be sealed would carry owner-only values that
  // the business key alone opens: none is written.
  std::optional<CipherText> cipher;
  if (!list.is_null()) cipher = crypto_.encryptWithKey(keys_.sk, toJsonText(list));
  if (!cipher) {
    ++failures_;
    return Recorded::Failed;
  }
  const Json entry = {{"biz", bizId_}, {"seq", seq}, {"t", t}, {"by", by_}, {"iv", cipher->iv}, {"data", cipher->data}};
  if (storage_.putJournalEntry(bizId_, JournalRow{seq, t, std::nullopt, toJsonText(entry)}) != WriteFailure::None) {
    ++failures_;
    return Recorded::Failed;
  }
  ++written_;
  return Recorded::Written;
}

Json Journal::sealed(Json changes) {
  if (!keys_.ok) return changes;  // a staff session: owner-only values never reach it
  const std::string& ownerKey = *keys_.ok;
  for (Json& change : changes) {
    const SealRule* rule = ruleOf(textField(change, "k"));
    if (!rule) continue;
    auto seal = [&](Json& record) {
      if (!record.is_object()) return true;
      auto s = sealRecord(crypto_, ownerKey, *rule, record);
      if (!s) return false;
      record = std::move(*s);
      return true;
    };
    if (auto v = change.find("v"); v != change.end()) {
      if (v->is_array() && !change.contains("id")) {
        for (Json& record : *v)
          if (!seal(record)) return nullptr;
      } else if (!seal(*v)) {
        return nullptr;
      }
    }
    if (auto was = change.find("was"); was != change.end() && was->is_object()) {
      if (!seal(*was)) return nullptr;
      if (rule->whole) was->erase("id");  // the old values of a record are no record of their own
    }
  }
  return changes;
}

Json Journal::opened(Json changes, const std::optional<std::string>& ownerKey) {
  if (!changes.is_array()) return changes;
  Json out = Json::array();
  for (Json& change : changes) {
    const SealRule* rule = ruleOf(textField(change, "k"));
    if (!rule) {
      out.push_back(std::move(change));
      continue;
    }
    // A record only the owner may see stays out of a staff session's view
    // altogether, as the staff copy leaves it out.
    auto open = [&](Json& record) {
      if (!record.is_object() || !record.contains("_o")) return true;
      bool withheld = false;
      record = openSealedRecord(crypto_, ownerKey, rule, std::move(record), withheld);
      return !withheld;
    };
    bool kept = true;
    if (auto v = change.find("v"); v != change.end()) {
      if (v->is_array() && !change.contains("id")) {
        Json shown = Json::array();
        for (Json& record : *v)
          if (open(record)) shown.push_back(std::move(record));
        *v = std::move(shown);
      } else {
        kept = open(*v);
      }
    }
    if (auto was = change.find("was"); was != change.end()) (void)open(*was);
    if (kept) out.push_back(std::move(change));
  }
  return out;
}

// ---- Replaying -----------------------------------------------------------------------

Journal::Replayed Journal::replay(const std::string& bizId, const KeyPair* keys, FieldChanges opened,
                                  const std::optional<JournalMarks>& marks, bool ownerSession) {
  Replayed out;
  lastSeq_ = std::max(lastSeq_, storage_.lastJournalSeq(bizId));
  // An entry the copy already holds is not read at all, let alone applied
  // again: its effect is in the copy, and setting its fields once more
  // could only move members of a record (an older entry removing a field a
  // later one added back), so the business would no longer read as it was
  // saved. Every entry has a local sequence, a pulled one too (given when it
  // came), so the copy's local mark tells.
  const std::vector<JournalRow> rows = storage_.journalEntries(bizId, marks ? marks->seq : INT64_MIN);
  knownSrv_ = marks ? marks->srv : 0;
  if (rows.empty() || !keys) {
    out.unreadable = rows.size();
    unreadable_ = out.unreadable;
    out.fields = std::move(opened);
    return out;
  }
  const std::optional<std::string> ownerKey = ownerSession ? keys->ok : std::nullopt;
  std::vector<ReadEntry> entries;
  entries.reserve(rows.size());
  for (const JournalRow& row : rows) {
    auto entry = parseJson(row.entry);
    std::optional<std::string> text;
    if (entry.ok() && entry.value().is_object())
      text = crypto_.decryptWithKey(keys->sk, {textField(entry.value(), "iv"), textField(entry.value(), "data")});
    auto list = text ? parseJson(*text) : Result<Json>(Error{""});
    if (text) crypto::wipe(*text);
    if (!list.ok() || !list.value().is_array()) {
      ++out.unreadable;
      continue;
    }
    const Json& e = entry.value();
    entries.push_back(ReadEntry{row.seq, row.srv, truthy(field(e, "remote")), textField(e, "by") == "owner",
                                makeRecord(this->opened(std::move(list).value(), ownerKey))});
    if (row.srv && entries.back().remote) knownSrv_ = std::max(knownSrv_, *row.srv);
  }
  // Entries the service ordered come first, in its order; then the others in ours.
  const auto others =
      std::stable_partition(entries.begin(), entries.end(), [](const ReadEntry& e) { return e.srv.has_value(); });
  std::stable_sort(entries.begin(), others, [](const ReadEntry& a, const ReadEntry& b) { return *a.srv < *b.srv; });
  // The rest apply as new changes over the copy; without marks (an older
  // copy), as recorded.
  std::vector<ChangeListToApply> lists;
  lists.reserve(entries.size());
  for (const ReadEntry& e : entries) lists.push_back({e.changes.get(), marks ? ApplyMode::New : ApplyMode::Abs});
  State state = initialState().with(opened);
  AppliedChangeLists applied = applyChangeLists(state, lists);
  out.unreadable += applied.refused.size();
  out.applied = lists.size() - applied.refused.size();
  state = state.with(applied.fields);
  // Staff cannot see costs, so the sales they rang up arrive with none: the
  // owner fills them from the item costs.
  if (ownerKey) {
    std::vector<std::string> staffSales;
    for (const ReadEntry& e : entries)
      if (!e.byOwner)
        for (auto& id : insertedSaleIds(*e.changes)) staffSales.push_back(std::move(id));
    if (!staffSales.empty()) state = state.with(fillStaffSaleCosts(state, staffSales));
  }
  for (const auto& [name, f] : state.fields())
    if (findBusinessField(name)) out.fields.emplace_back(name, f);
  unreadable_ = out.unreadable;
  return out;
}

// ---- Pruning ---------------------------------------------------------------------------

void Journal::prune(const std::string& bizId, const JournalMarks& marks, bool joinedLiveSync) {
  // Entries nobody here can read are kept for a device that can.
  if (unreadable_ > 0) return;
  (void)storage_.pruneJournal(bizId, marks.seq, clock_.nowMs() - kKeptAfterSaveMs, joinedLiveSync);
}

void Journal::remove(const std::string& bizId) { (void)storage_.removeJournal(bizId); }

}  // namespace brisko
