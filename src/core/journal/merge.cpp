#include "core/journal/merge.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"
#include "core/money.hpp"

namespace brisko {

namespace {

struct MergeKeys {
  Key stock{"stock"};
  Key qty{"qty"};
  Key batches{"batches"};
  Key invoiceSeq{"invoiceSeq"};
  Key stockAt{"stockAt"};
  Key invoiceSeqBy{"invoiceSeqBy"};
  Key docNoMarks{"docNoMarks"};
  Key returned{"returned"};
  Key stockLog{"stockLog"};
  Key costHistory{"costHistory"};
  Key id{"id"};
  Key no{"no"};
};

const MergeKeys& keys() {
  static const MergeKeys k;
  return k;
}

bool isCounter(KeyId key, KeyId parent) {
  const MergeKeys& k = keys();
  return key == k.stock.id() || key == k.invoiceSeq.id() || key == k.returned.id() ||
         (key == k.qty.id() && parent == k.batches.id()) || parent == k.stockAt.id() || parent == k.invoiceSeqBy.id() ||
         parent == k.docNoMarks.id();
}

// Batches are told apart by their number; every other record by its id.
KeyId identityKeyOf(KeyId listKey) { return listKey == keys().batches.id() ? keys().no.id() : keys().id.id(); }

// The element's identity, or "" when it has none.
std::string_view identityOf(const Value& element, KeyId identityKey) {
  const Value* v = element.findId(identityKey);
  return v && v->is_string() ? v->string() : std::string_view{};
}

// Non-empty, and every element a record with a non-empty text identity.
bool isKeyed(const Value& list, KeyId identityKey) {
  if (list.empty()) return false;
  for (const Value& e : list)
    if (identityOf(e, identityKey).empty()) return false;
  return true;
}

// Each side keyed or empty, and at least one keyed.
bool mergeByIdentity(const Value& local, const Value& remote, KeyId key) {
  const KeyId identity = identityKeyOf(key);
  const bool localKeyed = isKeyed(local, identity), remoteKeyed = isKeyed(remote, identity);
  return (localKeyed || local.empty()) && (remoteKeyed || remote.empty()) && (localKeyed || remoteKeyed);
}

bool allScalars(const Value& list) {
  for (const Value& e : list)
    if (e.is_structured()) return false;
  return true;
}

// What the merge of three values comes to, decided before anything is
// written, so that a member whose merged value is absent is never begun.
enum class Outcome { Absent, Local, Remote, Counter, ByIdentity, Multiset, Records };

class Merger {
 public:
  Merger(RecordBuilder& out, Prefer prefer) : out_(out), prefer_(prefer) {}

  Outcome decide(const Value& base, const Value& local, const Value& remote, KeyId key, KeyId parent) const;
  // Writes the merged value; `outcome` is what decide() gave and is not Absent.
  void write(Outcome outcome, const Value& base, const Value& local, const Value& remote, KeyId key, KeyId parent);

 private:
  Outcome side(const Value& local, const Value& remote, Prefer which) const {
    if (which == Prefer::Local) return local.exists() ? Outcome::Local : Outcome::Absent;
    return remote.exists() ? Outcome::Remote : Outcome::Absent;
  }
  void writeByIdentity(const Value& base, const Value& local, const Value& remote, KeyId key, KeyId parent);
  void writeMultiset(const Value& base, const Value& local, const Value& remote);
  void writeRecords(const Value& base, const Value& local, const Value& remote, KeyId key);
  // One member of two merged records, `parent` being the records' own key.
  void writeRecordMember(KeyId name, const Value& base, const Value& local, const Value& remote, KeyId parent);

  RecordBuilder& out_;
  Prefer prefer_;
};

Outcome Merger::decide(const Value& base, const Value& local, const Value& remote, KeyId key, KeyId parent) const {
  if (base.exists()) {
    if (deepEqual(base, local)) return side(local, remote, Prefer::Remote);
    if (deepEqual(base, remote)) return side(local, remote, Prefer::Local);
  }
  if (base.is_number() && local.is_number() && remote.is_number() && isCounter(key, parent)) return Outcome::Counter;
  const bool lists = local.is_array() && remote.is_array();
  const bool byIdentity = lists && mergeByIdentity(local, remote, key);
  const bool log = lists && (key == keys().stockLog.id() || key == keys().costHistory.id());
  // Equal sides are the result, except where a base shows both sides moved
  // away from it the same way: records and lists merged record by record
  // may hold counters (two devices that each sold one from batch B1 hold
  // equal batch lists whose quantities must still add up), and two equal
  // movements logged on two devices are two movements.
  if ((!base.exists() || !(local.is_object() || byIdentity || log)) && deepEqual(local, remote))
    return side(local, remote, Prefer::Local);
  if (lists) {
    if (byIdentity) return Outcome::ByIdentity;
    if (log || (allScalars(local) && allScalars(remote))) return Outcome::Multiset;
    return side(local, remote, prefer_);
  }
  if (local.is_object() && remote.is_object()) return Outcome::Records;
  return side(local, remote, prefer_);
}

void Merger::write(Outcome outcome, const Value& base, const Value& local, const Value& remote, KeyId key,
                   KeyId parent) {
  switch (outcome) {
    case Outcome::Absent:
      return;
    case Outcome::Local:
      out_.value(local);
      return;
    case Outcome::Remote:
      out_.value(remote);
      return;
    case Outcome::Counter: {
      const double b = base.number();
      out_.number(round3(b + (local.number() - b) + (remote.number() - b)));
      return;
    }
    case Outcome::ByIdentity:
      writeByIdentity(base, local, remote, key, parent);
      return;
    case Outcome::Multiset:
      writeMultiset(base, local, remote);
      return;
    case Outcome::Records:
      writeRecords(base, local, remote, key);
      return;
  }
}

// Local elements keep their order; each element only the remote side has goes
// right after the element that comes before it on the remote side and is
// already placed. Each placed element is followed by at most one such
// element (the next one follows that one), so the placement is a chain per
// element, written without moving anything.
void Merger::writeByIdentity(const Value& base, const Value& local, const Value& remote, KeyId key, KeyId parent) {
  const KeyId identity = identityKeyOf(key);
  // The first element of each identity on each side takes part in the merge.
  std::unordered_map<std::string_view, const Value*> baseOf, remoteOf;
  if (base.is_array())
    for (const Value& e : base) {
      const std::string_view id = identityOf(e, identity);
      if (!id.empty()) baseOf.emplace(id, &e);
    }
  for (const Value& e : remote) remoteOf.emplace(identityOf(e, identity), &e);
  auto lookup = [](const auto& map, std::string_view id) -> const Value* {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
  };

  struct Slot {
    const Value* local;
    const Value* remote;
    const Value* base;
    int next;  // the remote-only slot placed right after this one, or -1
  };
  std::vector<Slot> slots;
  std::unordered_map<std::string_view, size_t> slotOf;
  for (const Value& l : local) {
    const std::string_view id = identityOf(l, identity);
    if (slotOf.count(id)) {
      // A repeated identity cannot be matched; the record is kept as it is.
      slots.push_back({&l, nullptr, nullptr, -1});
      continue;
    }
    const Value* r = lookup(remoteOf, id);
    const Value* b = lookup(baseOf, id);
    if (!r && b && deepEqual(*b, l)) continue;  // unchanged here, deleted there
    slotOf.emplace(id, slots.size());
    slots.push_back({&l, r, b, -1});
  }
  const size_t localSlots = slots.size();

  int front = -1;
  int lastPlaced = -1;  // the slot the next remote-only element follows; -1: the front
  for (const Value& r : remote) {
    const std::string_view id = identityOf(r, identity);
    if (lookup(remoteOf, id) != &r) continue;  // a repeat on the remote side
    auto it = slotOf.find(id);
    if (it != slotOf.end()) {
      lastPlaced = static_cast<int>(it->second);
      continue;
    }
    const Value* b = lookup(baseOf, id);
    if (b && deepEqual(*b, r)) continue;  // unchanged there, deleted here
    const int slot = static_cast<int>(slots.size());
    (lastPlaced < 0 ? front : slots[static_cast<size_t>(lastPlaced)].next) = slot;
    slotOf.emplace(id, slots.size());
    slots.push_back({nullptr, &r, b, -1});
    lastPlaced = slot;
  }

  auto writeSlot = [&](const Slot& s) {
    if (s.local && s.remote) {
      const Value& b = s.base ? *s.base : Value::absent();
      write(decide(b, *s.local, *s.remote, key, parent), b, *s.local, *s.remote, key, parent);
    } else {
      out_.value(s.local ? *s.local : *s.remote);
    }
  };
  auto writeChain = [&](int from) {
    for (int s = from; s >= 0; s = slots[static_cast<size_t>(s)].next) writeSlot(slots[static_cast<size_t>(s)]);
  };
  out_.beginArray();
  writeChain(front);
  for (size_t i = 0; i < localSlots; ++i) {
    writeSlot(slots[i]);
    writeChain(slots[i].next);
  }
  out_.endArray();
}

// Each distinct value (told apart by its JSON text) appears as often as both
// sides together hold it beyond what the base held: a stock movement logged
// on each device appears twice, one the base already had appears once.
void Merger::writeMultiset(const Value& base, const Value& local, const Value& remote) {
  std::unordered_map<std::string, long long> wanted;
  if (base.is_array())
    for (const Value& e : base) --wanted[toJsonText(e)];
  std::vector<std::pair<const Value*, std::string>> elements;
  elements.reserve(local.size() + remote.size());
  for (const Value* side : {&local, &remote})
    for (const Value& e : *side) {
      elements.emplace_back(&e, toJsonText(e));
      ++wanted[elements.back().second];
    }
  out_.beginArray();
  for (const auto& [element, text] : elements) {
    long long& left = wanted[text];
    if (left <= 0) continue;
    out_.value(*element);
    --left;
  }
  out_.endArray();
}

void Merger::writeRecords(const Value& base, const Value& local, const Value& remote, KeyId key) {
  auto memberOf = [](const Value& record, KeyId name) -> const Value& {
    const Value* v = record.findId(name);
    return v ? *v : Value::absent();
  };
  out_.beginObject();
  for (size_t i = 0; i < local.size(); ++i) {
    const KeyId name = local.keyAt(i);
    writeRecordMember(name, memberOf(base, name), local.valueAt(i), memberOf(remote, name), key);
  }
  for (size_t i = 0; i < remote.size(); ++i) {
    const KeyId name = remote.keyAt(i);
    if (!local.findId(name)) writeRecordMember(name, memberOf(base, name), Value::absent(), remote.valueAt(i), key);
  }
  out_.endObject();
}

void Merger::writeRecordMember(KeyId name, const Value& base, const Value& local, const Value& remote, KeyId parent) {
  if (!local.exists() && !remote.exists()) return;
  // Dropped on one side and untouched on the other: it stays dropped.
  if (base.exists() && ((!local.exists() && deepEqual(remote, base)) || (!remote.exists() && deepEqual(local, base))))
    return;
  out_.keyId(name);
  if (!local.exists())
    out_.value(remote);
  else if (!remote.exists())
    out_.value(local);
  else
    write(decide(base, local, remote, name, parent), base, local, remote, name, parent);
}

// A name no record uses has no number; the merge's own names always have one
// (interned by keys() first), so "stock" counts even in a merge of bare numbers.
KeyId keyIdOf(std::string_view name) {
  keys();
  return name.empty() ? kNoKey : findKey(name);
}

}  // namespace

bool deepEqual(const Value& a, const Value& b) {
  if (&a == &b) return true;
  const Value::Type t = a.type();
  if (t != b.type()) return false;
  switch (t) {
    case Value::Type::Number:
      return a.number() == b.number();
    case Value::Type::String:
      return a.string() == b.string();
    case Value::Type::Boolean:
      return a.boolean() == b.boolean();
    case Value::Type::Array: {
      const size_t n = a.size();
      if (n != b.size()) return false;
      for (size_t i = 0; i < n; ++i)
        if (!deepEqual(a[i], b[i])) return false;
      return true;
    }
    case Value::Type::Object: {
      const size_t n = a.size();
      if (n != b.size()) return false;
      // Members usually sit in the same order: try the same place first.
      // A record never repeats a name, so with equal counts every name of a
      // found in b means the same names.
      for (size_t i = 0; i < n; ++i) {
        const KeyId name = a.keyAt(i);
        const Value* other = b.keyAt(i) == name ? &b.valueAt(i) : b.findId(name);
        if (!other || !deepEqual(a.valueAt(i), *other)) return false;
      }
      return true;
    }
    case Value::Type::Null:
    case Value::Type::Absent:
      return true;
  }
  return false;
}

RecordPtr merge(const Value& base, const Value& local, const Value& remote, Prefer prefer, std::string_view key,
                std::string_view parent) {
  const KeyId k = keyIdOf(key), p = keyIdOf(parent);
  ScratchBuilder out;
  Merger merger(*out, prefer);
  const Outcome outcome = merger.decide(base, local, remote, k, p);
  if (outcome == Outcome::Absent) return nullptr;
  merger.write(outcome, base, local, remote, k, p);
  return out->finish();
}

void writeMergedMember(RecordBuilder& out, KeyId name, const Value& base, const Value& local, const Value& remote,
                       Prefer prefer, KeyId parent) {
  Merger merger(out, prefer);
  const Outcome outcome = merger.decide(base, local, remote, name, parent);
  if (outcome == Outcome::Absent) return;
  out.keyId(name);
  merger.write(outcome, base, local, remote, name, parent);
}

}  // namespace brisko
