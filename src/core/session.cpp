/*
 * Answers rights and open-business questions purely from the fields of the given State, with
 * sessionHolds settling the owner's case first.
 */
#include "core/session.hpp"

#include "core/state.hpp"

namespace brisko {

bool isOwnerSession(const State& state) {
  const Json& session = state.value("session");
  return session.is_null() || textField(session, "kind") == "owner";
}

bool sessionHolds(const State& state, std::string_view right) {
  if (isOwnerSession(state)) return true;
  const Json* perms = field(state.value("session"), "perms");
  // A staff session without a perms array holds no rights.
  if (!perms || !perms->is_array()) return false;
  for (const Json& p : *perms)
    if (p.is_string() && p.get_ref<const std::string&>() == right) return true;
  return false;
}

bool businessOpen(const State& state) {
  const Json& active = state.value("activeBizId");
  // An absent `locked` reads as null, which differs from false, so the business counts as closed.
  return state.value("locked") == false && active.is_string() && !active.get_ref<const std::string&>().empty();
}

}  // namespace brisko
