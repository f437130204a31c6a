#pragma once
// The text of a vault record as the owner's saves write it (the format is
// in vault_format.hpp): {"v":2,"salt":…,"wraps":…,"ownerWrap":…,"jw":…,
// "owner":{"iv":…,"data":…},"staff":{"iv":…,"data":…}}. The small members
// come first, so an unlock reads them and the owner copy from the front and
// never the staff copy. The two copies are most of the record, so they are
// written as the snapshots are made and encrypted, in slices, never held.
//
// Pure apart from the random IVs; any thread.
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/state.hpp"
#include "platform/crypto/crypto.hpp"

namespace brisko {

// What an owner record holds besides its two copies.
struct RecordMembers {
  std::string salt;
  Json wraps = Json::object();
  Json ownerWrap;  // {iv, data}
  Json jw;         // {owner: marks, staff: marks}
};

// Writes a copy's plain snapshot to the sink it is given, in slices; false
// when the sink refused one.
using PlainSink = std::function<bool(std::string_view)>;
using SnapshotWriter = std::function<bool(const PlainSink&)>;

// Writes the record to `out` in slices: `owner` (the business's snapshot)
// encrypted under `vaultKey` (derived from the owner secret), `staff` (the
// snapshot with owner-only values sealed) under `businessKey`. False when an
// encryption failed or `out` refused a slice; then what was written is no record.
bool writeOwnerRecord(const RecordMembers& members, const SnapshotWriter& owner, const crypto::Bytes& vaultKey,
                      const SnapshotWriter& staff, const crypto::Bytes& businessKey, const PlainSink& out);

}  // namespace brisko
