#include "core/vault/save_job.hpp"

#include "platform/storage/device_storage.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
  auto writer = storage_.writeRecord(recordKey_);
  if (!writer) return refused(WriteFailure::Other, "the record could not be written");
  WriteFailure failure = WriteFailure::None;
  const auto owner = [this](const PlainSink& sink) { return writeBusinessSnapshot(state_, sink); };
  // The staff copy is written as it is sealed: no sealed copy of the
  // business is ever held, only the sealer's boxes.
  const auto staff = [this](const PlainSink& sink) { return sealer_.writeSealed(crypto_, keys_.ownerB64, state_, sink); };
  const bool made = writeOwnerRecord(members_, owner, keys_.vault, staff, keys_.business, [&](std::string_view text) {
    failure = writer->append(text);
    return failure == WriteFailure::None;
  });
  if (failure == WriteFailure::None && !made) return refused(WriteFailure::Other, "the business could not be encrypted");
  if (failure == WriteFailure::None) failure = writer->commit();
  const std::string why = failure == WriteFailure::None ? std::string() : writer->lastError();
  writer.reset();
#ifdef __GLIBC__
  // A save passes a business's worth of text through the heap in slices;
  // the pages it leaves free go back to the system instead of staying resident.
  malloc_trim(0);
#endif
  if (failure != WriteFailure::None) return refused(failure, why);
  return Outcome::Written;
}

}  // namespace brisko
