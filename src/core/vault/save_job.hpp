#pragma once
// The saves of the vault (Store's SaveJob): the owner's, which writes the
// whole record on the save thread, and one that runs on the core thread.
#include <functional>
#include <string>

#include "core/store.hpp"
#include "core/vault/record_text.hpp"
#include "core/vault/seal.hpp"
#include "core/vault/vault_crypto.hpp"

namespace brisko {

class DeviceStorage;
enum class WriteFailure;

// Writes an owner's record: both copies, streamed into storage in parts.
// Everything it reads was copied in on the core thread; the sealer (whose
// boxes it reuses and updates) is touched by one save at a time, and the
// vault waits for the save in flight before it forgets or reseals anything.
class OwnerSaveJob final : public SaveJob {
 public:
  struct Keys {
    crypto::Bytes vault;     // derived from the owner secret and the record's salt
    crypto::Bytes business;  // the business key, for the staff copy
    std::string ownerB64;    // the owner key, for the owner-only values
  };
  OwnerSaveJob(DeviceStorage& storage, std::string recordKey, State state, RecordMembers members, Keys keys,
               Sealer& sealer);
  ~OwnerSaveJob() override;

  Outcome run() override;
  const std::string& failure() const override { return failure_; }
  bool runsElsewhere() const override { return elsewhere_; }
  // What the record holds besides its copies, for the vault to keep once written.
  const RecordMembers& members() const { return members_; }

 private:
  Outcome refused(WriteFailure failure, const std::string& why);

  DeviceStorage& storage_;
  const std::string recordKey_;
  const State state_;
  const RecordMembers members_;
  Keys keys_;
  Sealer& sealer_;
  VaultCrypto crypto_;  // the job's own: the core thread keeps using the vault's
  const bool elsewhere_;
  std::string failure_;
};

// A save that runs on the core thread (a staff session's, or one that
// failed before it could begin): `write` does it all and says why it failed.
class SaveHere final : public SaveJob {
 public:
  using Write = std::function<Outcome(std::string& failure)>;
  explicit SaveHere(Write write) : write_(std::move(write)) {}
  Outcome run() override { return write_(failure_); }
  const std::string& failure() const override { return failure_; }
  bool runsElsewhere() const override { return false; }

 private:
  Write write_;
  std::string failure_;
};

}  // namespace brisko
