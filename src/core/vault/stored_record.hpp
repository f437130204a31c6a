#pragma once
// A vault record as read for opening. The encrypted copies are most of a
// record's size (two base64 texts of the whole business), so they are not
// copied into JSON strings: they stay views into the stored text, and only
// the small members (salt, wraps, ownerWrap, jw, v) are parsed.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/vault/vault_crypto.hpp"

namespace brisko {

class StoredRecord {
 public:
  // Nullopt for text that is not a JSON object (a damaged record).
  static std::optional<StoredRecord> parse(std::string text);

  StoredRecord(StoredRecord&&) = default;
  StoredRecord& operator=(StoredRecord&&) = default;

  // Every member but the encrypted copies and the version 1 ciphertext.
  const Json& small() const { return small_; }
  // The encrypted copy under `member` ("owner", "staff"); nullopt when it is
  // absent, null or not {iv, data} texts.
  std::optional<CipherView> cipher(const std::string& member) const;
  // The version 1 layout: `iv` and `data` at the top.
  std::optional<CipherView> topLevelCipher() const;
  // The whole record as JSON, encrypted copies included (copied).
  Json toJson() const;

 private:
  StoredRecord() = default;
  bool addMember(std::string key, std::string_view raw);

  std::unique_ptr<const std::string> text_;  // on the heap, so views survive a move
  Json small_ = Json::object();
  std::map<std::string, CipherView> ciphers_;  // views into text_ or into owned_
  std::optional<std::string_view> topData_;
  std::deque<std::string> owned_;  // texts of copies written in an unusual form, unescaped
};

class DeviceStorage;
class TextReader;

// The owner copy of a vault record read without the record's text in
// memory: the small members from the front of the record, then the copy's
// ciphertext in slices as storage reads it (the staff copy is never read).
// This works for records that put their small members before the copies, as
// this program writes them; for any other form `open` gives nothing and the
// record is read whole with StoredRecord.
class OwnerCopyStream {
 public:
  static std::optional<OwnerCopyStream> open(DeviceStorage& storage, const std::string& key);
  OwnerCopyStream(OwnerCopyStream&&) noexcept;
  OwnerCopyStream& operator=(OwnerCopyStream&&) noexcept;
  ~OwnerCopyStream();

  // The members before the copies (v, salt, wraps, ownerWrap, jw).
  const Json& small() const { return small_; }
  const std::string& iv() const { return iv_; }
  // At least the decoded length of the copy.
  size_t maxBytes() const;
  // Hands the copy's base64 to `take` in slices of whole quads (the last may
  // end in padding); false when a read fails, the text ends early or `take`
  // refuses a slice.
  bool stream(const std::function<bool(std::string_view)>& take);

 private:
  OwnerCopyStream() = default;
  std::unique_ptr<TextReader> reader_;
  Json small_;
  std::string iv_;
  size_t dataAt_ = 0;
};

}  // namespace brisko
