#pragma once
// Change lists (core/journal/change_format.hpp): recording what an edit did
// to the business, and applying recorded lists to a business again, when it
// is opened (replaying the journal over the saved copy) or when another
// device's edits arrive.
//
// Nothing here stores, encrypts or waits: these are pure functions over
// immutable states. Unchanged records and lists keep their identity from
// the state given to the state returned, so the listeners and the next
// recording see only what really changed.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/journal/id_index.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

// ---- Recording ------------------------------------------------------------------

// Records the change lists of a stream of edits of one business.
//
// Per field of the business snapshot: a field of the same identity, or empty
// on both sides (both an empty list, or both an empty record), or a value
// rebuilt with the same content, changes nothing; a field now absent is a
// field delete; two lists of records with unique text ids give record
// deletes, inserts (with their index) and updates (with the changed field
// names, compared by value, and the old values of the merge fields), and a
// reorder when the ids both lists hold come in another order; anything else
// is a field set. A record rebuilt with the same content is no update.
//
// An edit usually touches one record of lists holding tens of thousands, and
// it is recorded on every edit, so the cost follows the size of the edit,
// not of the list: only the records between the longest shared beginning and
// end of the two lists (compared by identity) are looked at. Whether the
// new list still has unique text ids is checked against the ids of the old
// list, which the recorder keeps from one edit to the next (built by one pass
// over a list the first time it is seen; about 60 bytes per record).
//
// Threads: one recorder belongs to one thread (the core loop). Lifetime: it
// holds the latest list of each list field it recorded, so forget() it when
// the business is locked or switched, or the closed business's lists stay in
// memory. The change lists it gives are copies: they hold nothing of the
// states compared.
class ChangeRecorder {
 public:
  // The change list turning the business fields of `before` into those of
  // `after` (a JSON array, empty when nothing changed); it never fails.
  // Session fields and the lists the snapshot never holds (chat) are not
  // compared. Whether the edit is to be recorded at all (locked, session,
  // active business, key) is the caller's decision. `before` need not be the
  // state of the last call: the recorder then reads that list's ids again.
  Json record(const State& before, const State& after);

  // Reads the ids of every list of `state` now, so that the first edit of
  // each does not have to (for a register of fifty thousand sales that
  // is a few milliseconds). For unlock, which reads the whole business anyway.
  void remember(const State& state);

  // Drops what the recorder keeps; the next recording of each list is a
  // first one again.
  void forget() { known_.clear(); }

 private:
  // A list known to hold records with unique text ids, and those ids. The
  // views point into the list's own records, which `list` keeps alive; a List
  // never changes, so the ids stay true while the entry holds it.
  struct KnownIds {
    List list;
    IdIndex ids;
  };

  void recordList(Json& out, const std::string& name, const List& before, const List& after);
  // The ids of `list` when it has unique text ids (from the last recording
  // when it was the list recorded then), else nullptr.
  KnownIds* knownIds(const std::string& name, const List& list);

  std::unordered_map<std::string, KnownIds> known_;  // by field name
};

// The change list between two states, recorded by a recorder of its own
// (its first recording of each list costs one pass over it).
Json changesBetween(const State& before, const State& after);

// ---- Applying ---------------------------------------------------------------------

// How a change list meets the business it is applied to.
enum class ApplyMode {
  // Exactly as recorded: the business is the one the list was recorded on
  // (replaying a journal over a copy that contains none of it).
  Abs,
  // Another device's edit: merge fields (stock, payments, ...) are merged
  // with what this device did since, counters add up.
  New,
  // An edit the business already contains: merge fields and counters are
  // left as they are, everything else is set again.
  Had,
};

// Whether `changes` is a change list of the forms in change_format.hpp, on
// the fields of the business snapshot; true, or an Error whose message says
// what is wrong, naming the change.
Result<bool> checkChangeList(const Value& changes);

// The fields to set on `state` (State::with) so that it holds the change
// list applied in `mode`, change by change:
//  - field set: takes v; with `was`, mode new merges was, ours and v (so
//    invoice numbers count on from both devices) and mode had leaves it;
//  - field delete: the field goes;
//  - record delete: the record of that id goes, if there is one;
//  - record insert or update of an id not held: v goes in at index i (last
//    when i is past the end);
//  - record insert or update of an id held: mode abs takes v; otherwise the
//    fields the change names (every field of both when it names none) are
//    taken from v or removed when v lacks them, while merge fields are
//    merged three ways (mode new, when it names them) or left as they are;
//  - reorder: the listed records move, in the listed order, behind the others.
// Only fields whose content changed are given; records and lists the list
// leaves as they were keep their identity. A list that fails
// checkChangeList is refused as a whole and changes nothing. Pure; any
// thread. The result shares the records of `state` it kept and owns copies
// of what it took from `changes`, which may go once this returns.
Result<FieldChanges> applyChanges(const State& state, const Value& changes, ApplyMode mode);
Result<FieldChanges> applyChanges(const State& state, const Json& changes, ApplyMode mode);

// One change list of a batch. The list must stay alive until the batch is applied.
struct ChangeListToApply {
  const Value* changes;
  ApplyMode mode;
};
struct RefusedChangeList {
  size_t index;  // its place in the batch
  std::string error;
};
struct AppliedChangeLists {
  FieldChanges fields;  // to set on the state, as applyChanges gives them
  std::vector<RefusedChangeList> refused;
};

// Applies many change lists in order, as if each were applied to the state
// the one before left. Each list touching a list field is applied to one
// working copy of it with an index by id, so replaying a thousand entries
// over a register of fifty thousand costs about one pass over the register.
// A list that fails checkChangeList is skipped as a whole and reported in
// `refused`; the others are applied.
AppliedChangeLists applyChangeLists(const State& state, const std::vector<ChangeListToApply>& lists);

}  // namespace brisko
