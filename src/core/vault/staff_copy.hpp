#pragma once
// The staff side of a vault record: opening the staff copy with the business
// key and writing it back after a staff session's changes.
//
// A staff device holds the business key but normally not the owner key, so
// what the owner sealed cannot be read there and must still survive every
// staff save untouched:
// - wholly sealed records ({id, _o}) are set aside at open and appended again
//   at save, unless a record with the same id is in the list by then;
// - a partly sealed record keeps its `_o` box. If an edit built the record
//   afresh and dropped the box, the box seen last for that id is put back.
//   The sealed fields themselves are written without the staff view's
//   defaults (cost 0, salary 0, summary ""), because the box is what holds
//   them; the owner gets back exactly what was sealed.
// - the owner part, the wraps, the owner wrap, the salt and the owner's
//   journal marks are copied from the stored record as they are.
//
// When the copy was opened with the owner key as well, a save seals the
// owner-only values again before encrypting, so they never reach the staff
// copy readable.
//
// Thread: the core thread.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/result.hpp"
#include "core/state.hpp"
#include "core/vault/seal.hpp"
#include "core/vault/vault_crypto.hpp"

namespace brisko {

class StaffCopy {
 public:
  StaffCopy() = default;
  StaffCopy(const StaffCopy&) = delete;
  StaffCopy& operator=(const StaffCopy&) = delete;
  ~StaffCopy() { forget(); }

  // Decrypts the record's `staff` part with the business key and opens its
  // sealed values (restored when the owner key is given). Gives the business
  // fields to load. A record without a staff copy, a wrong key or damaged
  // text gives an Error; nothing is kept open then.
  Result<FieldChanges> open(VaultCrypto& crypto, const Json& record, const std::string& businessKeyB64,
                            const std::optional<std::string>& ownerKeyB64);

  // The whole text of the vault record after a staff save of `state`:
  // `staff` is the snapshot (with the records set aside at open) encrypted
  // under the business key, `jw.staff` the given journal marks; everything
  // else comes from `existingRecord`. A version 1 record's top-level owner
  // copy becomes the `owner` part. No stored record (null), or no copy open,
  // gives an Error and the caller writes nothing.
  Result<std::string> recordText(VaultCrypto& crypto, const Json& existingRecord, const State& state,
                                 const Json& journalMarks);

  bool isOpen() const { return !businessKey_.empty(); }
  // Wholly sealed records set aside at open, per list.
  const std::unordered_map<std::string, Records>& withheld() const { return withheld_; }
  // Wipes the keys and drops everything remembered (at lock).
  void forget();

 private:
  State prepare(const State& state);

  std::string businessKey_;
  std::optional<std::string> ownerKey_;
  std::unordered_map<std::string, Records> withheld_;
  // The `_o` box of every partly sealed record this session cannot open,
  // by list and record id; "business" holds the profile's under "".
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> boxes_;
  // Records already written without the staff view's defaults, by the
  // identity of the record they came from: a save rebuilds only new ones.
  // Holds the records of the last save only, so it never keeps a deleted one alive.
  std::unordered_map<const Value*, std::pair<RecordPtr, RecordPtr>> stripped_;
  Sealer sealer_;
};

}  // namespace brisko
