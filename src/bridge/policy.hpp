#pragma once
// Who may run an operation, and when: declared with the operation at its
// registration and enforced by the registry before the operation's body runs,
// so no rule lives only in the page.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace brisko {

class State;

// Where a call comes from: the window's page (through the bridge) or
// `brisko call` on the command line.
enum class Caller { Page, CommandLine };

// Who may run an operation that reaches the business.
struct Access {
  enum class Who { Anyone, Owner, Right } who = Who::Anyone;
  std::string right;  // the permission key a staff session needs (Who::Right)
};
// Every session, owner or staff.
Access anyone();
// The owner only (a null session counts as the owner).
Access ownerOnly();
// The owner, or a staff session holding this permission key ("sales", "audit", ...).
Access staffWith(std::string right);

class Policy {
 public:
  enum class Reach {
    Pure,      // arguments in, answer out: no business, no device
    Device,    // the device and the session (vault, preferences), locked or not
    Business,  // the open business: refused while locked
  };

  Reach reach() const { return reach_; }
  bool changes() const { return changes_; }
  const Access& access() const { return access_; }
  // The argument (0-based) that must equal the owner secret, or -1.
  int ownerSecretArg() const { return ownerSecretArg_; }
  // Arguments are secrets: the page keeps no copy of them or of the answer.
  bool secretArgs() const { return secretArgs_; }
  std::optional<Caller> onlyFrom() const { return onlyFrom_; }
  // The top-level fields whose change can change the answer.
  const std::vector<std::string>& reads() const { return reads_; }

  // Device operations: only the owner may run it.
  Policy& owner();
  // The body runs only after argument `index` proved to be the owner secret
  // held in this session (after the same pause as every check of it).
  Policy& confirmsOwnerSecret(int index);
  Policy& secret();
  Policy& pageOnly();
  Policy& commandLineOnly();
  // Device operations whose answer follows these fields (the shell's views).
  Policy& following(std::vector<std::string> fields);

  friend Policy pure();
  friend Policy device();
  friend Policy reads(Access who, std::vector<std::string> fields);
  friend Policy changes(Access who);

 private:
  Reach reach_ = Reach::Pure;
  bool changes_ = false;
  Access access_;
  int ownerSecretArg_ = -1;
  bool secretArgs_ = false;
  std::optional<Caller> onlyFrom_;
  std::vector<std::string> reads_;
};

// Arguments in, answer out; the page may keep answers.
Policy pure();
// Works on the device and session, with or without an open business.
Policy device();
// Reads the open business (a view, a list): the page reads it again when one
// of `fields` changes.
Policy reads(Access who, std::vector<std::string> fields);
// Changes the open business.
Policy changes(Access who);

// The refusals, word for word.
inline constexpr const char* kRefusedLocked = "The business is locked.";
inline constexpr const char* kRefusedNoBusiness = "Open a business first.";
inline constexpr const char* kRefusedOwnerOnly = "Only the owner can do this.";
inline constexpr const char* kRefusedNoRight =
    "The owner has not given you permission for this section. Please ask the owner to enable it.";
inline constexpr const char* kRefusedWindowOnly = "This can only be done in Brisko's window.";
inline constexpr const char* kRefusedCommandLineOnly = "This can only be done with brisko call on the command line.";
inline constexpr const char* kRefusedWrongSecret = "Wrong PIN.";

// Why `policy` refuses a call from `caller` in `state`, or nothing when it may
// run. The owner-secret check is the registry's (it waits); this is the rest.
std::optional<std::string> refusal(const Policy& policy, const State& state, Caller caller);

// One of the refusals above as the caller hears it: the sentence, with the
// catalogue text that says it in the person's language.
Error refusedWith(std::string_view sentence);

}  // namespace brisko
