#pragma once
// Owner-only values in the staff copy of a business.
//
// The staff copy hides what only the owner may see: whole records of some
// lists, single fields of others, and the secrets of the business profile.
// A sealed record keeps its open fields and gains `_o`: base64 IV, ".",
// base64 ciphertext of {"v": sealed fields, "lc": line costs} under the owner
// key. A wholly sealed record becomes {id, _o}.
//
// Sealing uses a fresh IV each time, so the sealer keeps the box of every
// record it sealed and reuses it while the record (by identity) is unchanged:
// a save re-seals only new and changed records.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/state.hpp"
#include "core/vault/vault_crypto.hpp"

namespace brisko {

// What sealing hides in one list or in the business profile.
struct SealRule {
  const char* list;
  bool whole;                        // every field but `id`
  std::vector<const char*> fields;   // the sealed fields otherwise
  bool lineCosts = false;            // sales: the cost of every line
};
const std::vector<SealRule>& sealRules();

class Sealer {
 public:
  // The state with owner-only values sealed under `ownerKey`; records whose
  // identity is unchanged since the last call keep their earlier box.
  State seal(VaultCrypto& crypto, const std::string& ownerKey, const State& state);
  void forget() { cache_.clear(); }

 private:
  struct Entry {
    RecordPtr source;
    RecordPtr sealed;
  };
  using Cache = std::unordered_map<const Value*, Entry>;
  // Seals one record, or takes its box from the last call; either way it
  // goes into `next`, the cache for the next call.
  RecordPtr sealOne(VaultCrypto& crypto, const std::string& ownerKey, const SealRule& rule, const RecordPtr& record,
                    Cache& next);
  // The records of the last call and their sealed forms: only records still
  // in the state, so the cache never keeps a deleted record alive.
  Cache cache_;
};

// Result of opening a staff copy.
struct OpenedStaffCopy {
  FieldChanges fields;
  // Wholly sealed records left out for lack of the owner key, per list; a
  // staff save puts them back so they are never lost.
  std::unordered_map<std::string, Records> withheld;
};

// Opens the sealed values of a loaded staff copy. With the owner key they are
// restored; without it wholly sealed records are withheld and sealed fields
// read as their defaults (cost 0, salary 0, summary "").
OpenedStaffCopy openSealed(VaultCrypto& crypto, const std::optional<std::string>& ownerKey, FieldChanges fields);


}  // namespace brisko
