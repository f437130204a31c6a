// Recording: the change list between two states of a business.
#include <algorithm>
#include <cstring>

#include "core/journal/change_format.hpp"
#include "core/journal/changes.hpp"

namespace brisko {

namespace {

// The record's text id, or nullptr when it is not a record with one.
const Value* textIdOf(const RecordPtr& record) {
  if (!record) return nullptr;
  const Value* id = record->find(changeKeys().id);
  return id && id->is_string() ? id : nullptr;
}

// An empty list or an empty record; a list field holds its records in a List,
// a value field its value in one record.
enum class Emptiness { NotEmpty, List, Record };
Emptiness emptinessOf(const Field& f) {
  if (f.list) return f.list->empty() ? Emptiness::List : Emptiness::NotEmpty;
  if (!f.value) return Emptiness::NotEmpty;
  if (f.value->is_array() && f.value->empty()) return Emptiness::List;
  if (f.value->is_object() && f.value->empty()) return Emptiness::Record;
  return Emptiness::NotEmpty;
}

bool sameContent(const Field& a, const Field& b) {
  if (a.sameAs(b)) return true;
  if (a.value && b.value) return *a.value == *b.value;
  const Emptiness e = emptinessOf(a);
  return e != Emptiness::NotEmpty && e == emptinessOf(b);
}

Json fieldSet(const std::string& name, const Field& before, const Field& after) {
  Json change = {{"k", name}, {"v", after.toJson()}};
  if (carriesOldValue(name) && !before.isAbsent()) change["was"] = before.toJson();
  return change;
}

// The record update of `older` to `newer` (same id), or nothing when they
// hold the same (a record rebuilt unchanged). Members are compared by value:
// records are rebuilt whole, so a member that did not change is a copy, not
// the same object.
void recordUpdate(Json& out, const std::string& name, const Value& id, size_t index, const Value& older,
                  const Value& newer) {
  if (older == newer) return;
  Json changed = Json::array(), was = Json::object();
  auto note = [&](KeyId member, const Value* old) {
    changed.push_back(std::string(keyText(member)));
    if (old && isMergeField(member)) was[std::string(keyText(member))] = toJson(*old);
  };
  for (const auto& member : newer.items()) {
    const Value* old = older.findId(member.id());
    if (!old || !(*old == member.value())) note(member.id(), old);
  }
  for (const auto& member : older.items())
    if (!newer.findId(member.id())) note(member.id(), &member.value());
  out.push_back({{"k", name},
                 {"id", std::string(id.string())},
                 {"i", index},
                 {"v", toJson(newer)},
                 {"f", std::move(changed)},
                 {"was", std::move(was)}});
}

// The ids of `records` when every one is a record with a text id and no id
// repeats; false otherwise.
bool collectUniqueIds(const Records& records, IdIndex& ids) {
  ids.reserve(records.size());
  for (const RecordPtr& r : records) {
    const Value* id = textIdOf(r);
    if (!id || !ids.insert(id->string(), 0)) return false;
  }
  return true;
}

// How many records the two lists share, by identity, from the front
// (`step` 1) or from the back (`step` -1, `a` and `b` then pointing at the
// last records). A RecordPtr is its block's address, so runs of them compare
// as bytes, several times faster than one by one; that matters on every
// edit of a register of fifty thousand.
static_assert(sizeof(RecordPtr) == sizeof(void*));
size_t sharedRun(const RecordPtr* a, const RecordPtr* b, size_t most, int step) {
  constexpr size_t kRun = 256;
  size_t n = 0;
  auto bytesOf = [&](const RecordPtr* p) { return static_cast<const void*>(step > 0 ? p + n : p - n - (kRun - 1)); };
  while (n + kRun <= most && std::memcmp(bytesOf(a), bytesOf(b), kRun * sizeof(RecordPtr)) == 0) n += kRun;
  while (n < most && a[step > 0 ? n : -static_cast<ptrdiff_t>(n)] == b[step > 0 ? n : -static_cast<ptrdiff_t>(n)]) ++n;
  return n;
}

// A stored business field whose identity differs between two states.
struct DifferingField {
  size_t position;  // in the business snapshot
  const std::string* name;
  const Field* older;
  const Field* newer;
};

// Most fields keep their identity from one state to the next: walk both
// sorted field maps side by side and keep only the fields that differ, in
// the order of the business snapshot.
std::vector<DifferingField> differingFields(const State& before, const State& after) {
  static const Field absent;
  std::vector<DifferingField> differing;
  auto consider = [&](const std::string& name, const Field& older, const Field& newer) {
    if (older.sameAs(newer)) return;
    const auto& defs = businessFields();
    for (size_t i = 0; i < defs.size(); ++i)
      if (name == defs[i].name) {
        if (defs[i].stored) differing.push_back({i, &name, &older, &newer});
        return;
      }
  };
  auto a = before.fields().begin(), aEnd = before.fields().end();
  auto b = after.fields().begin(), bEnd = after.fields().end();
  while (a != aEnd || b != bEnd) {
    if (b == bEnd || (a != aEnd && a->first < b->first)) {
      consider(a->first, a->second, absent);
      ++a;
    } else if (a == aEnd || b->first < a->first) {
      consider(b->first, absent, b->second);
      ++b;
    } else {
      consider(a->first, a->second, b->second);
      ++a;
      ++b;
    }
  }
  std::sort(differing.begin(), differing.end(),
            [](const DifferingField& x, const DifferingField& y) { return x.position < y.position; });
  return differing;
}

}  // namespace

ChangeRecorder::KnownIds* ChangeRecorder::knownIds(const std::string& name, const List& list) {
  auto it = known_.find(name);
  if (it != known_.end() && it->second.list == list) return &it->second;
  KnownIds fresh{list, {}};
  if (!collectUniqueIds(*list, fresh.ids)) {
    if (it != known_.end()) known_.erase(it);
    return nullptr;
  }
  if (it == known_.end()) it = known_.emplace(name, KnownIds{}).first;
  it->second = std::move(fresh);
  return &it->second;
}

Json ChangeRecorder::record(const State& before, const State& after) {
  Json out = Json::array();
  for (const DifferingField& d : differingFields(before, after)) {
    if (sameContent(*d.older, *d.newer)) continue;
    if (d.older->list && d.newer->list) {
      recordList(out, *d.name, d.older->list, d.newer->list);
      continue;
    }
    known_.erase(*d.name);  // it no longer holds the list kept
    if (d.newer->isAbsent())
      out.push_back({{"k", *d.name}, {"d", 1}});
    else
      out.push_back(fieldSet(*d.name, *d.older, *d.newer));
  }
  return out;
}

void ChangeRecorder::remember(const State& state) {
  for (const BusinessField& def : businessFields()) {
    const Field& f = state.get(def.name);
    if (def.stored && f.list) (void)knownIds(def.name, f.list);
  }
}

// Only the middles of the two lists, between their longest shared beginning
// and end, can differ. With unique ids the shared ends hold the same records
// on both sides, so every delete, insert, update and change of order lies in
// the middles.
void ChangeRecorder::recordList(Json& out, const std::string& name, const List& before, const List& after) {
  const Records& older = *before;
  const Records& newer = *after;
  const size_t shorter = std::min(older.size(), newer.size());
  const size_t head = sharedRun(older.data(), newer.data(), shorter, 1);
  const size_t tail = shorter == head ? 0 : sharedRun(&older.back(), &newer.back(), shorter - head, -1);
  const size_t olderEnd = older.size() - tail, newerEnd = newer.size() - tail;

  KnownIds* known = knownIds(name, before);
  auto wholeList = [&] {
    out.push_back(fieldSet(name, Field::of(before), Field::of(after)));
    known_.erase(name);
  };
  if (!known) return wholeList();

  // The middles by id, and whether the new list still has unique text ids:
  // a new middle id may repeat neither another new middle id nor an id of
  // the shared ends (an old id that is not in the old middle).
  IdIndex olderAt, newerAt;
  olderAt.reserve(olderEnd - head);
  newerAt.reserve(newerEnd - head);
  auto idAt = [](const Records& records, size_t i) { return textIdOf(records[i])->string(); };
  for (size_t i = head; i < olderEnd; ++i) olderAt.insert(idAt(older, i), static_cast<uint32_t>(i));
  for (size_t i = head; i < newerEnd; ++i) {
    const Value* id = textIdOf(newer[i]);
    if (!id || !newerAt.insert(id->string(), static_cast<uint32_t>(i))) return wholeList();
    if (known->ids.contains(id->string()) && !olderAt.contains(id->string())) return wholeList();
  }

  for (size_t i = head; i < olderEnd; ++i)
    if (!newerAt.contains(idAt(older, i))) out.push_back({{"k", name}, {"id", std::string(idAt(older, i))}, {"d", 1}});
  for (size_t i = head; i < newerEnd; ++i) {
    const Value& id = *textIdOf(newer[i]);
    const uint32_t* was = olderAt.find(id.string());
    if (!was)
      out.push_back({{"k", name}, {"id", std::string(id.string())}, {"i", i}, {"v", toJson(*newer[i])}});
    else if (!(older[*was] == newer[i]))
      recordUpdate(out, name, id, i, *older[*was], *newer[i]);
  }

  // The ids both middles hold, in old and in new order.
  std::vector<std::string_view> olderOrder, newerOrder;
  for (size_t i = head; i < olderEnd; ++i)
    if (newerAt.contains(idAt(older, i))) olderOrder.push_back(idAt(older, i));
  for (size_t i = head; i < newerEnd; ++i)
    if (olderAt.contains(idAt(newer, i))) newerOrder.push_back(idAt(newer, i));
  if (olderOrder != newerOrder) {
    Json order = Json::array();
    for (size_t i = 0; i < newer.size(); ++i) order.push_back(std::string(idAt(newer, i)));
    out.push_back({{"k", name}, {"o", std::move(order)}});
  }

  // The ids of the new list: the old ones without the old middle, with the
  // new middle. The views into the old middle go before the old list is let go.
  for (size_t i = head; i < olderEnd; ++i) known->ids.erase(idAt(older, i));
  for (size_t i = head; i < newerEnd; ++i) known->ids.insert(idAt(newer, i), 0);
  known->list = after;
}

Json changesBetween(const State& before, const State& after) {
  ChangeRecorder recorder;
  return recorder.record(before, after);
}

}  // namespace brisko
