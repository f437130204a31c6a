#pragma once
// What an area adds to the activity log's undo for one of its actions: whether
// an entry may be undone now, and the reversal itself. Areas register theirs
// with their operations (Registry::undoable); the activity log finds them by
// the entry's action and knows no area's rules.
#include <functional>
#include <string>

#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

struct UndoCheck {
  bool ok = false;
  std::string why;   // a text key (und_why_*) when not ok
  std::string warn;  // a text key (und_warn_*) to show with the confirmation
};

struct UndoReversal {
  // Checks beyond the activity log's own (undoable, succeeded, not undone yet).
  std::function<UndoCheck(const Json& entry, const State& state)> check;
  // Adds the reversal to `changes`; false when the record has gone meanwhile.
  std::function<bool(Store& store, FieldChanges& changes, const Json& entry)> reverse;
};

}  // namespace brisko
