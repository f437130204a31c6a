/*
 * Builds the record's JSON in one buffer, `pending`, and hands it to the sink whenever encrypted
 * text brings it to kSlice. Both copies append to that buffer, so a slice may hold the end of one
 * and the start of the next. A refusal by the sink or a failed encryption comes back as false
 * through writeCopy and ends the writing.
 */
#include "core/vault/record_text.hpp"

namespace brisko {

namespace {

constexpr size_t kSlice = size_t{1} << 20;  // base64 handed on at a time

// One copy: {"iv":"…","data":"…"} with the snapshot of `state` encrypted as
// it is written.
bool writeCopy(const SnapshotWriter& snapshot, const crypto::Bytes& key, std::string& pending, const PlainSink& out) {
  // Drawn anew for each copy, since GCM must not reuse an IV under one key; 12 bytes make 16
  // base64 characters without padding.
  const crypto::Bytes iv = crypto::randomBytes(12);
  pending += R"({"iv":")";
  pending += crypto::base64Encode(iv);
  pending += R"(","data":")";
  crypto::GcmBase64Encryptor encryptor(key, iv);
  bool ok = snapshot([&](std::string_view plain) {
    if (!encryptor.update(plain, pending)) return false;
    // Checked after appending, so a slice can exceed kSlice; shorter text waits for later pieces
    // or the final out().
    if (pending.size() < kSlice) return true;
    const bool taken = out(pending);
    pending.clear();
    return taken;
  });
  ok = ok && encryptor.finish(pending);
  pending += R"("})";
  return ok;
}

}  // namespace

bool writeOwnerRecord(const RecordMembers& members, const SnapshotWriter& owner, const crypto::Bytes& vaultKey,
                      const SnapshotWriter& staff, const crypto::Bytes& businessKey, const PlainSink& out) {
  std::string pending;
  pending.reserve(kSlice + 64 * 1024);
  pending += R"({"v":2,"salt":)";
  writeJson(pending, Json(members.salt));
  pending += R"(,"wraps":)";
  writeJson(pending, members.wraps);
  pending += R"(,"ownerWrap":)";
  writeJson(pending, members.ownerWrap);
  pending += R"(,"jw":)";
  writeJson(pending, members.jw);
  pending += R"(,"owner":)";
  if (!writeCopy(owner, vaultKey, pending, out)) return false;
  pending += R"(,"staff":)";
  if (!writeCopy(staff, businessKey, pending, out)) return false;
  pending += '}';
  return out(pending);
}

}  // namespace brisko
