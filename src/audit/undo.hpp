#pragma once
// Undoing audit entries: the operation an entry records is reversed in the
// data (the item goes, stock and bills go back) and the entry is marked
// undone.
//
// Each undoable action has a check (may it be undone now, and why not) and a
// reversal, which the action's own area registers (Registry::undoable). An
// action that is undoable in principle but whose reversal no area has
// registered answers "und_why_kind", like any other kind of entry that
// cannot be undone.
//
// Thread: the core thread (undoActivity); the rest is pure.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/state.hpp"
#include "core/undo_reversal.hpp"

namespace brisko {

class Store;

// UNDOABLE: the actions an entry may be undone for.
const std::vector<std::string>& undoableActions();
bool isUndoable(std::string_view action);
// Whether this action's reversal is built (a subset of UNDOABLE).
bool undoBuilt(std::string_view action);

// The owner (or no session), or a staff session holding the `undo` right.
bool canUndoAs(const Value& session);

// May `entry` be undone in `state`?
UndoCheck undoCheck(const Value& entry, const State& state);
Json undoCheckJson(const UndoCheck& c);

// Undoes entry `entryId`: checks the entry, reverses the operation, records
// activity.undo ("Undid: " + the summary) with the undone entry's module and
// entity, and marks the entry with undoneAt and undoneBy (dropping its undo
// data), all in one state update. Gives "" on success, else the reason's
// text key. Who may undo is the undoActivity operation's policy (the `undo`
// right, as canUndoAs says).
std::string undoActivity(Store& store, std::string_view entryId);

}  // namespace brisko
