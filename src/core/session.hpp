#pragma once
// Who is working, read from the session field: a null session counts as the
// owner; a staff session holds the permission keys the owner ticked.
#include <string_view>

namespace brisko {

class State;

bool isOwnerSession(const State& state);
// The owner holds every right; a staff session holds the keys in its `perms`.
bool sessionHolds(const State& state, std::string_view right);
// Unlocked with an active business.
bool businessOpen(const State& state);

}  // namespace brisko
