#pragma once
// A vault record as read for opening. The encrypted copies are most of a
// record's size (two base64 texts of the whole business), so they are not
// copied into JSON strings: they stay views into the stored text, and only
// the small members (salt, wraps, ownerWrap, jw, v) are parsed.
#include <deque>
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

}  // namespace brisko
