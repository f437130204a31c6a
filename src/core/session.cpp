/*
 * Reads from the state who is working, which rights they hold and whether a business is open.
 */
#include "core/session.hpp"

#include "core/state.hpp"

namespace brisko {

bool isOwnerSession(const State& state) {
  const Value& session = state.value("session");
  return session.is_null() || textField(session, "kind") == "owner";
}

bool sessionHolds(const State& state, std::string_view right) {
  if (isOwnerSession(state)) return true;
  const Value* perms = field(state.value("session"), "perms");
  // A staff session whose perms are missing or not an array holds no right, rather than failing.
  if (!perms || !perms->is_array()) return false;
  for (const Value& p : *perms)
    if (p == right) return true;
  return false;
}

bool businessOpen(const State& state) {
  const Value& active = state.value("activeBizId");
  return state.value("locked") == false && active.is_string() && !active.string().empty();
}

}  // namespace brisko
