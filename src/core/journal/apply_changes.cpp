// Applying change lists to a business: checking their shape, and the working
// copies of the lists they touch.
#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "core/journal/change_format.hpp"
#include "core/journal/changes.hpp"
#include "core/journal/id_index.hpp"
#include "core/journal/merge.hpp"
#include "core/record_builder.hpp"

namespace brisko {

namespace {

const Value& memberOf(const Value& record, const Key& name) {
  const Value* v = record.find(name);
  return v ? *v : Value::absent();
}

const Value& memberOf(const Value* record, KeyId name) {
  const Value* v = record ? record->findId(name) : nullptr;
  return v ? *v : Value::absent();
}

// ---- The shape of a change list ------------------------------------------------

bool isListOfTexts(const Value& v) {
  if (!v.is_array()) return false;
  for (const Value& e : v)
    if (!e.is_string()) return false;
  return true;
}

bool isPlace(const Value& v) {
  if (!v.is_number()) return false;
  const double d = v.number();
  return d >= 0 && d <= 9007199254740991.0 && d == static_cast<double>(static_cast<int64_t>(d));
}

// What is wrong with a record insert or update, or "".
std::string problemWithRecord(const Value& c, const Value& id) {
  const ChangeKeys& keys = changeKeys();
  const Value* v = c.find(keys.value);
  const std::string quotedId = "\"" + std::string(id.string()) + "\"";
  if (!v || !v->is_object()) return "gives no record for " + quotedId;
  if (!(memberOf(*v, keys.id) == id.string())) return "gives a record whose id is not " + quotedId;
  const Value* at = c.find(keys.index);
  if (!at || !isPlace(*at)) return "gives no place in the list for its record";
  const Value* changed = c.find(keys.changed);
  if (changed && !isListOfTexts(*changed)) return "names changed fields that are not all texts";
  const Value* old = c.find(keys.old);
  if (old && !old->is_object()) return "gives old values that are not a record";
  return "";
}

// What is wrong with one change, or "" when nothing is: which form it has
// follows from its members (o: a reorder; id: a record change; d: a delete).
std::string problemWith(const Value& c) {
  const ChangeKeys& keys = changeKeys();
  if (!c.is_object()) return "is not a record";
  const Value* k = c.find(keys.field);
  if (!k || !k->is_string() || k->string().empty()) return "names no field";
  const BusinessField* def = findBusinessField(k->string());
  const std::string field = "\"" + std::string(k->string()) + "\"";
  if (!def || !def->stored) return "is to " + field + ", which is not a field the business keeps";
  const bool list = def->kind == FieldKind::List;
  const Value* d = c.find(keys.deleted);
  const Value* v = c.find(keys.value);
  const Value* id = c.find(keys.id);
  if (d && !(*d == 1)) return "has a deletion mark other than 1";
  if (d && v) return "both removes and sets " + field;

  if (const Value* order = c.find(keys.order)) {
    if (id || d || v) return "mixes a new order with other changes";
    if (!list) return "reorders " + field + ", which is not a list";
    if (!isListOfTexts(*order)) return "gives an order that is not a list of ids";
    return "";
  }
  if (id) {
    if (!id->is_string()) return "gives a record id that is not a text";
    if (!list) return "changes a record of " + field + ", which is not a list";
    return d ? "" : problemWithRecord(c, *id);
  }
  if (!d && !v) return "gives neither a value nor a deletion";
  return "";
}

// ---- A list being changed --------------------------------------------------------

// A working copy of one list field: its records in a linked list (so that an
// insert or a delete moves nothing), with an index by id. Inserts at the
// front and at the end, which is where new records go, cost the same however
// long the list; an insert in the middle walks from the nearer end.
class WorkingList {
 public:
  explicit WorkingList(const Field& from);

  void remove(std::string_view id);
  // Inserts the change's record, or updates the record of its id in `mode`.
  void put(const Value& change, ApplyMode mode, KeyId listName);
  void reorder(const Value& ids);

  bool changed() const { return changed_; }
  List result() const;

 private:
  static constexpr uint32_t kEnd = UINT32_MAX;
  struct Node {
    RecordPtr record;
    uint32_t prev, next;
  };

  // The record's text id, or nullptr when it has none.
  static const Value* idOf(const RecordPtr& record);
  void index();
  void insertAt(size_t place, RecordPtr record);
  void link(uint32_t node, uint32_t before);
  void unlink(uint32_t node);
  std::vector<uint32_t> order() const;
  RecordPtr updated(const Value& current, const Value& change, ApplyMode mode, KeyId listName) const;

  std::vector<Node> nodes_;  // never shrinks, so a node's number stays its own
  uint32_t head_ = kEnd, tail_ = kEnd;
  size_t live_ = 0;
  // Each id to the first record that holds it. The views point into records
  // held by nodes_ or retired_, which live as long as this copy.
  IdIndex byId_;
  std::unordered_set<std::string_view> repeated_;  // ids more than one record held at the start
  Records retired_;                                // records replaced or removed since
  bool changed_ = false;
};

WorkingList::WorkingList(const Field& from) {
  auto append = [&](RecordPtr r) {
    const uint32_t n = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back({std::move(r), kEnd, kEnd});
    link(n, kEnd);
  };
  if (from.list) {
    nodes_.reserve(from.list->size() + 16);
    for (const RecordPtr& r : *from.list) append(r);
  } else if (from.value && from.value->is_array()) {
    for (const Value& e : *from.value) append(makeRecord(e));
  }
  // A list field holding anything else reads as an empty list.
  index();
}

const Value* WorkingList::idOf(const RecordPtr& record) {
  const Value* id = record ? record->find(changeKeys().id) : nullptr;
  return id && id->is_string() ? id : nullptr;
}

void WorkingList::index() {
  byId_.clear();
  repeated_.clear();
  byId_.reserve(live_);
  for (uint32_t n = head_; n != kEnd; n = nodes_[n].next) {
    const Value* id = idOf(nodes_[n].record);
    if (!id) continue;  // no text id: nothing can address it
    if (!byId_.insert(id->string(), n)) repeated_.insert(id->string());
  }
}

void WorkingList::link(uint32_t node, uint32_t before) {
  Node& n = nodes_[node];
  n.next = before;
  n.prev = before == kEnd ? tail_ : nodes_[before].prev;
  (n.prev == kEnd ? head_ : nodes_[n.prev].next) = node;
  (before == kEnd ? tail_ : nodes_[before].prev) = node;
  ++live_;
}

void WorkingList::unlink(uint32_t node) {
  Node& n = nodes_[node];
  (n.prev == kEnd ? head_ : nodes_[n.prev].next) = n.next;
  (n.next == kEnd ? tail_ : nodes_[n.next].prev) = n.prev;
  n.prev = n.next = kEnd;
  --live_;
}

void WorkingList::insertAt(size_t place, RecordPtr record) {
  uint32_t before = kEnd;
  if (place < live_) {
    if (place <= live_ / 2) {
      before = head_;
      for (size_t i = 0; i < place; ++i) before = nodes_[before].next;
    } else {
      before = tail_;
      for (size_t i = live_ - 1; i > place; --i) before = nodes_[before].prev;
    }
  }
  const uint32_t n = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back({std::move(record), kEnd, kEnd});
  link(n, before);
  byId_.insert(idOf(nodes_[n].record)->string(), n);
  changed_ = true;
}

void WorkingList::remove(std::string_view id) {
  const uint32_t* found = byId_.find(id);
  if (!found) return;
  const uint32_t node = *found;
  const uint32_t after = nodes_[node].next;
  unlink(node);
  byId_.erase(id);
  if (repeated_.count(id))
    for (uint32_t n = after; n != kEnd; n = nodes_[n].next)
      if (const Value* other = idOf(nodes_[n].record); other && other->string() == id) {
        byId_.insert(other->string(), n);
        break;
      }
  retired_.push_back(std::move(nodes_[node].record));
  changed_ = true;
}

void WorkingList::put(const Value& change, ApplyMode mode, KeyId listName) {
  const ChangeKeys& keys = changeKeys();
  const Value& v = memberOf(change, keys.value);
  const uint32_t* found = byId_.find(memberOf(change, keys.id).string());
  if (!found) {
    const double at = memberOf(change, keys.index).number();
    insertAt(at >= static_cast<double>(live_) ? live_ : static_cast<size_t>(at), makeRecord(v));
    return;
  }
  Node& node = nodes_[*found];
  const Value& current = *node.record;
  if (mode == ApplyMode::Abs && v == current) return;
  RecordPtr next = mode == ApplyMode::Abs ? makeRecord(v) : updated(current, change, mode, listName);
  if (*next == current) return;  // nothing changed: the record keeps its identity
  retired_.push_back(std::move(node.record));
  node.record = std::move(next);
  changed_ = true;
}

// The record after an update in mode new or had: the fields the change names
// (every field of both when it names none) are taken from its record, or
// removed when that lacks them; merge fields are merged with what this
// business did meanwhile (new, when the change names its fields) or left as
// they are. Fields keep their place; new ones go at the end.
RecordPtr WorkingList::updated(const Value& current, const Value& change, ApplyMode mode, KeyId listName) const {
  const ChangeKeys& keys = changeKeys();
  const Value& v = memberOf(change, keys.value);
  const Value* named = change.find(keys.changed);
  const Value* old = change.find(keys.old);
  const bool merging = mode == ApplyMode::New && named;
  std::vector<KeyId> names;
  if (named)
    for (const Value& n : *named)
      if (const KeyId id = findKey(n.string());
          id != kNoKey && std::find(names.begin(), names.end(), id) == names.end())
        names.push_back(id);
  auto isNamed = [&](KeyId key) { return !named || std::find(names.begin(), names.end(), key) != names.end(); };

  ScratchBuilder out;
  auto writeNamed = [&](KeyId key, const Value& now) {
    const Value& incoming = memberOf(&v, key);
    if (isMergeField(key)) {
      if (merging) {
        writeMergedMember(*out, key, memberOf(old, key), now, incoming, Prefer::Remote, listName);
      } else if (now.exists()) {
        out->keyId(key);
        out->value(now);
      }
    } else if (incoming.exists()) {
      out->keyId(key);
      out->value(incoming);
    }
  };
  out->beginObject();
  for (size_t i = 0; i < current.size(); ++i) {
    const KeyId key = current.keyAt(i);
    if (isNamed(key)) {
      writeNamed(key, current.valueAt(i));
    } else {
      out->keyId(key);
      out->value(current.valueAt(i));
    }
  }
  if (named) {
    for (KeyId key : names)
      if (!current.findId(key)) writeNamed(key, Value::absent());
  } else {
    for (size_t i = 0; i < v.size(); ++i)
      if (!current.findId(v.keyAt(i))) writeNamed(v.keyAt(i), Value::absent());
  }
  out->endObject();
  return out->finish();
}

std::vector<uint32_t> WorkingList::order() const {
  std::vector<uint32_t> nodes;
  nodes.reserve(live_);
  for (uint32_t n = head_; n != kEnd; n = nodes_[n].next) nodes.push_back(n);
  return nodes;
}

// The records whose ids are listed move, in the listed order, behind the
// ones that are not.
void WorkingList::reorder(const Value& ids) {
  IdIndex rank;
  rank.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) rank.insert(ids[i].string(), static_cast<uint32_t>(i));
  const std::vector<uint32_t> before = order();
  std::vector<uint32_t> unlisted;
  std::vector<std::pair<size_t, uint32_t>> listed;
  for (uint32_t n : before) {
    const Value* id = idOf(nodes_[n].record);
    const uint32_t* place = id ? rank.find(id->string()) : nullptr;
    if (!place)
      unlisted.push_back(n);
    else
      listed.emplace_back(*place, n);
  }
  std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> after = std::move(unlisted);
  for (const auto& [place, n] : listed) after.push_back(n);
  if (after == before) return;
  head_ = tail_ = kEnd;
  live_ = 0;
  for (uint32_t n : after) link(n, kEnd);
  // With repeated ids the first holder of an id may now be another record.
  if (!repeated_.empty()) index();
  changed_ = true;
}

List WorkingList::result() const {
  Records records;
  records.reserve(live_);
  for (uint32_t n = head_; n != kEnd; n = nodes_[n].next) records.push_back(nodes_[n].record);
  return makeList(std::move(records));
}

// ---- Applying to a state ---------------------------------------------------------

// Whether the field holds exactly `v` (a list as the array of its records).
bool holds(const Field& field, const Value& v) {
  if (field.list) {
    if (!v.is_array() || v.size() != field.list->size()) return false;
    for (size_t i = 0; i < v.size(); ++i) {
      const RecordPtr& r = (*field.list)[i];
      if (!(r ? *r == v[i] : v[i].is_null())) return false;
    }
    return true;
  }
  return field.value && *field.value == v;
}

// The field holding `v`: for a list field, an array becomes a list of
// records. Records equal to one the field holds now (of the same id, or at
// the same place for records without one) are kept as they are, so a list
// set whole keeps the identity of what it did not change.
Field fieldHolding(const BusinessField& def, const Value& v, const Field& now) {
  if (def.kind != FieldKind::List || !v.is_array()) return Field::of(makeRecord(v));
  static const Records none;
  const Records& held = now.list ? *now.list : none;
  IdIndex heldById;
  heldById.reserve(held.size());
  for (size_t i = 0; i < held.size(); ++i)
    if (const Value* id = held[i] ? held[i]->find(changeKeys().id) : nullptr; id && id->is_string())
      heldById.insert(id->string(), static_cast<uint32_t>(i));
  Records records;
  records.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const Value& e = v[i];
    const Value* id = e.find(changeKeys().id);
    const RecordPtr* same = nullptr;
    if (id && id->is_string()) {
      if (const uint32_t* at = heldById.find(id->string())) same = &held[*at];
    } else if (i < held.size()) {
      same = &held[i];
    }
    records.push_back(same && *same && **same == e ? *same : makeRecord(e));
  }
  return Field::of(makeList(std::move(records)));
}

// The field as one value (a list as an array of its records).
RecordPtr valueOf(const Field& field) {
  if (!field.list) return field.value;
  ScratchBuilder out;
  out->beginArray();
  for (const RecordPtr& r : *field.list) out->value(r ? *r : Value::null());
  out->endArray();
  return out->finish();
}

class Applier {
 public:
  explicit Applier(const State& state) : state_(state) {}
  // Applies a list that checkChangeList accepted.
  void apply(const Value& changes, ApplyMode mode);
  FieldChanges finish();

 private:
  struct Working {
    Field field;
    std::unique_ptr<WorkingList> list;  // while its records are being changed
    // The field as it stands, with the working list's records.
    Field now() const { return list && list->changed() ? Field::of(list->result()) : field; }
  };
  Working& working(const std::string& name);
  WorkingList& listOf(const std::string& name);
  void set(const std::string& name, const Value& change, ApplyMode mode);

  const State& state_;
  std::map<std::string, Working, std::less<>> fields_;
};

Applier::Working& Applier::working(const std::string& name) {
  auto it = fields_.find(name);
  if (it == fields_.end()) it = fields_.emplace(name, Working{state_.get(name), nullptr}).first;
  return it->second;
}

WorkingList& Applier::listOf(const std::string& name) {
  Working& w = working(name);
  if (!w.list) w.list = std::make_unique<WorkingList>(w.field);
  return *w.list;
}

// A field set: the field takes the change's value, or in mode new the merge
// of its old value, ours and the new one (so two devices' invoice numbers
// count on from each other); in mode had a counter stays as it is.
void Applier::set(const std::string& name, const Value& change, ApplyMode mode) {
  const ChangeKeys& keys = changeKeys();
  const Value* old = change.find(keys.old);
  if (old && mode == ApplyMode::Had) return;
  Working& w = working(name);
  w.field = w.now();
  w.list.reset();
  const BusinessField& def = *findBusinessField(name);
  const Value& v = memberOf(change, keys.value);
  if (old && mode == ApplyMode::New) {
    const RecordPtr ours = valueOf(w.field);
    const RecordPtr merged = merge(*old, ours ? *ours : Value::absent(), v, Prefer::Remote, name);
    if (!merged)
      w.field = Field::absent();
    else if (!holds(w.field, *merged))
      w.field = fieldHolding(def, *merged, w.field);
    return;
  }
  if (!holds(w.field, v)) w.field = fieldHolding(def, v, w.field);
}

void Applier::apply(const Value& changes, ApplyMode mode) {
  const ChangeKeys& keys = changeKeys();
  for (const Value& c : changes) {
    const std::string name(memberOf(c, keys.field).string());
    const Value* id = c.find(keys.id);
    if (const Value* order = c.find(keys.order)) {
      listOf(name).reorder(*order);
    } else if (id && c.find(keys.deleted)) {
      listOf(name).remove(id->string());
    } else if (id) {
      listOf(name).put(c, mode, internKey(name));
    } else if (c.find(keys.deleted)) {
      Working& w = working(name);
      w.field = Field::absent();
      w.list.reset();
    } else {
      set(name, c, mode);
    }
  }
}

FieldChanges Applier::finish() {
  FieldChanges out;
  for (auto& [name, w] : fields_) {
    Field now = w.now();
    if (!now.sameAs(state_.get(name))) out.emplace_back(name, std::move(now));
  }
  fields_.clear();
  return out;
}

}  // namespace

Result<bool> checkChangeList(const Value& changes) {
  if (!changes.is_array()) return Error{"The change list is not a list of changes."};
  for (size_t i = 0; i < changes.size(); ++i) {
    const std::string problem = problemWith(changes[i]);
    if (!problem.empty()) return Error{"Change " + std::to_string(i + 1) + " of the change list " + problem + "."};
  }
  return true;
}

Result<FieldChanges> applyChanges(const State& state, const Value& changes, ApplyMode mode) {
  auto checked = checkChangeList(changes);
  if (!checked.ok()) return checked.failure();
  Applier applier(state);
  applier.apply(changes, mode);
  return applier.finish();
}

Result<FieldChanges> applyChanges(const State& state, const Json& changes, ApplyMode mode) {
  const RecordPtr list = makeRecord(changes);
  return applyChanges(state, *list, mode);
}

AppliedChangeLists applyChangeLists(const State& state, const std::vector<ChangeListToApply>& lists) {
  AppliedChangeLists out;
  Applier applier(state);
  for (size_t i = 0; i < lists.size(); ++i) {
    auto checked = checkChangeList(*lists[i].changes);
    if (!checked.ok()) {
      out.refused.push_back({i, checked.error()});
      continue;
    }
    applier.apply(*lists[i].changes, lists[i].mode);
  }
  out.fields = applier.finish();
  return out;
}

}  // namespace brisko
