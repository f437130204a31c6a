#pragma once
// The page's contract, written from the operation registry: one TypeScript
// file per area with its shapes, its operations' argument and answer types
// and their policies, and an index joining them. `brisko contract DIR`
// writes them; a unit test fails when the checked-in files differ.
#include <string>
#include <vector>

#include "bridge/registry.hpp"

namespace brisko {

struct ContractFile {
  std::string name;  // "inventory.gen.ts"
  std::string text;
};

// The files in a fixed order. Error: a declaration the page could not be
// given (two different shapes under one name).
Result<std::vector<ContractFile>> contractFiles(const Registry& registry);

// The top-level fields whose change can change the operation's answer, as
// the page is told: a business read also follows the lock, the active
// business and the session.
std::vector<std::string> fieldsFollowed(const Operation& op);

}  // namespace brisko
