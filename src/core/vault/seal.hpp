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
#include <functional>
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
// The rule of list `name`, or nullptr for a list with nothing owner-only.
const SealRule* sealRuleFor(std::string_view name);
// The profile's secrets (the recovery answer, the mailbox password).
const SealRule& profileSealRule();

// One record sealed by `rule` as the staff copy holds it: a wholly sealed
// record becomes {id, _o}; otherwise the sealed fields (and line costs) go
// into `_o`. The record itself when it holds nothing to seal; nothing when
// sealing failed. For the change journal, whose entries carry records too.
std::optional<Json> sealRecord(VaultCrypto& crypto, const std::string& ownerKey, const SealRule& rule,
                               const Json& record);
// A sealed record opened with the owner key; without it (or when its box
// does not open) read as the staff view reads it: sealed fields as their
// defaults, and `withheld` set for a wholly sealed record.
Json openSealedRecord(VaultCrypto& crypto, const std::optional<std::string>& ownerKey, const SealRule* rule,
                      Json record, bool& withheld);

class Sealer {
 public:
  // The state with owner-only values sealed under `ownerKey`; records whose
  // identity is unchanged since the last call keep their earlier box.
  State seal(VaultCrypto& crypto, const std::string& ownerKey, const State& state);
  // The snapshot of the same sealed state, written to `out` in slices as a
  // save streams the staff copy, holding no sealed copy of any record: only
  // the boxes are kept, and reused while a record's identity is unchanged.
  // False when `out` refused a slice.
  bool writeSealed(VaultCrypto& crypto, const std::string& ownerKey, const State& state,
                   const std::function<bool(std::string_view)>& out);
  void forget() {
    cache_.clear();
    boxes_.clear();
  }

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
  // writeSealed's: each record of the last call and its box ("" when it has
  // nothing to seal).
  struct Box {
    RecordPtr source;
    std::string box;
  };
  std::unordered_map<const Value*, Box> boxes_;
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
