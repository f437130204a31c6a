/*
 * Builds the policies that operations declare and decides from them whether a call may run. pure,
 * device, reads and changes each start a policy with its reach, and the chained setters alter that
 * same object. refusal() weighs the policy against caller and state in a fixed order and gives a
 * sentence, which refusedWith() turns into an Error.
 */
#include "bridge/policy.hpp"

#include <utility>

#include "core/session.hpp"
#include "core/state.hpp"

namespace brisko {

Access anyone() { return {}; }
Access ownerOnly() { return {Access::Who::Owner, {}}; }
Access staffWith(std::string right) { return {Access::Who::Right, std::move(right)}; }

Policy& Policy::owner() {
  access_ = ownerOnly();
  return *this;
}

// Also marks the arguments as secret, so secret() need not be added.
Policy& Policy::confirmsOwnerSecret(int index) {
  ownerSecretArg_ = index;
  secretArgs_ = true;
  return *this;
}

Policy& Policy::secret() {
  secretArgs_ = true;
  return *this;
}

// Shares one field with commandLineOnly(), so the later call of the two wins.
Policy& Policy::pageOnly() {
  onlyFrom_ = Caller::Page;
  return *this;
}

Policy& Policy::commandLineOnly() {
  onlyFrom_ = Caller::CommandLine;
  return *this;
}

// Replaces the earlier list rather than adding to it.
Policy& Policy::following(std::vector<std::string> fields) {
  reads_ = std::move(fields);
  return *this;
}

Policy pure() { return Policy(); }

Policy device() {
  Policy p;
  p.reach_ = Policy::Reach::Device;
  return p;
}

Policy reads(Access who, std::vector<std::string> fields) {
  Policy p;
  p.reach_ = Policy::Reach::Business;
  p.access_ = std::move(who);
  p.reads_ = std::move(fields);
  return p;
}

Policy changes(Access who) {
  Policy p;
  p.reach_ = Policy::Reach::Business;
  p.changes_ = true;
  p.access_ = std::move(who);
  return p;
}

// The first reason found is the one given: caller, lock, open business, then access. A staff
// session lacking the right hears that a locked business is locked, not that permission is
// missing.
std::optional<std::string> refusal(const Policy& policy, const State& state, Caller caller) {
  if (auto only = policy.onlyFrom(); only && *only != caller)
    return *only == Caller::Page ? kRefusedWindowOnly : kRefusedCommandLineOnly;
  if (policy.reach() == Policy::Reach::Pure) return std::nullopt;
  if (policy.reach() == Policy::Reach::Business) {
    // Anything but a plain false, null included, counts as locked.
    if (state.value("locked") != false) return kRefusedLocked;
    if (!businessOpen(state)) return kRefusedNoBusiness;
  }
  // Device operations arrive here without the lock check, so device().owner() is judged while
  // locked too.
  switch (policy.access().who) {
    case Access::Who::Anyone: return std::nullopt;
    case Access::Who::Owner: return isOwnerSession(state) ? std::nullopt : std::optional<std::string>(kRefusedOwnerOnly);
    case Access::Who::Right:
      return sessionHolds(state, policy.access().right) ? std::nullopt : std::optional<std::string>(kRefusedNoRight);
  }
  return std::nullopt;
}

Error refusedWith(std::string_view sentence) {
  // The catalogue holds each of these sentences as its English text
  // (PolicyRefusals.SayTheirCatalogueTexts keeps the two the same).
  static constexpr std::pair<const char*, const char*> kKeys[] = {
      {kRefusedLocked, "err_locked"},          {kRefusedNoBusiness, "err_no_business"},
      {kRefusedOwnerOnly, "err_owner_only"},   {kRefusedNoRight, "nav_no_access_sub"},
      {kRefusedWrongSecret, "st_pin_wrong"},
  };
  // Compares the text, not the address. A sentence without a row, such as kRefusedWindowOnly, goes
  // out without a key.
  for (const auto& [said, key] : kKeys)
    if (sentence == said) return Error{std::string(sentence), key};
  return Error{std::string(sentence)};
}

}  // namespace brisko
