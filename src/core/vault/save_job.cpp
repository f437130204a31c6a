#include "core/vault/save_job.hpp"

#include "platform/storage/device_storage.hpp"

namespace brisko {

OwnerSaveJob::OwnerSaveJob(DeviceStorage& storage, std::string recordKey, State state, RecordMembers members,
                           Keys keys, Sealer& sealer)
    : storage_(storage),
      recordKey_(std::move(recordKey)),
      state_(std::move(state)),
      members_(std::move(members)),
      keys_(std::move(keys)),
      sealer_(sealer),
      elsewhere_(storage.writesRecordsElsewhere()) {}

OwnerSaveJob::~OwnerSaveJob() {
  crypto::wipe(keys_.vault);
  crypto::wipe(keys_.business);
  crypto::wipe(keys_.ownerB64);
}

SaveJob::Outcome OwnerSaveJob::refused(WriteFailure failure, const std::string& why) {
  failure_ = why;
  return failure == WriteFailure::Full ? Outcome::QuotaExceeded : Outcome::Failed;
}

SaveJob::Outcome OwnerSaveJob::run() {
  const State staff = sealer_.seal(crypto_, keys_.ownerB64, state_);
  auto writer = storage_.writeRecord(recordKey_);
  if (!writer) return refused(WriteFailure::Other, "the record could not be written");
  WriteFailure failure = WriteFailure::None;
  const bool made = writeOwnerRecord(members_, state_, keys_.vault, staff, keys_.business, [&](std::string_view text) {
    failure = writer->append(text);
    return failure == WriteFailure::None;
  });
  if (failure == WriteFailure::None && !made) return refused(WriteFailure::Other, "the business could not be encrypted");
  if (failure == WriteFailure::None) failure = writer->commit();
  if (failure != WriteFailure::None) return refused(failure, writer->lastError());
  return Outcome::Written;
}

}  // namespace brisko
