/*
 * Encrypts and decrypts text with AES-GCM, either under a key derived from a secret with PBKDF2 or
 * under a 32-byte key given as base64. A public method first gets the raw key from derive or
 * import, then passes it to encryptRaw, appendRaw or decryptRaw. Both lookups cache their keys and
 * return pointers into the cache, so such a pointer must be used before another lookup can empty
 * it. Failures come back as an empty optional, a null pointer or false.
 */
#include "core/vault/vault_crypto.hpp"

#include "core/records.hpp"
#include "core/vault/labels.hpp"
#include "platform/crypto/crypto.hpp"

namespace brisko {

namespace {

// A full cache is emptied whole: the 33rd distinct derivation drops the 32 before it.
constexpr size_t kMaxDerived = 32;
constexpr size_t kMaxImported = 8;

// Only A to Z change, whatever the locale. Bytes of multi-byte UTF-8 letters pass through, so "É"
// and "é" stay different.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Only the presence and string type of both members are checked; base64 and lengths are left to
// decryption.
std::optional<CipherText> CipherText::from(const Json& v) {
  const Json* iv = field(v, "iv");
  const Json* data = field(v, "data");
  if (!iv || !data || !iv->is_string() || !data->is_string()) return std::nullopt;
  return CipherText{iv->get<std::string>(), data->get<std::string>()};
}

std::string newSalt() { return crypto::base64Encode(crypto::randomBytes(16)); }

std::string randomKeyB64() { return crypto::base64Encode(crypto::randomBytes(32)); }

// Joins the decoded bytes, because base64 of 32 bytes ends in padding that would land mid-text.
// Two 32-byte keys give the 64 bytes splitKeys looks for. If either part does not decode, a is
// returned unchanged.
std::string joinKeys(const std::string& a, const std::string& b) {
  if (b.empty()) return a;
  auto ab = crypto::base64Decode(a), bb = crypto::base64Decode(b);
  if (!ab || !bb) return a;
  ab->insert(ab->end(), bb->begin(), bb->end());
  return crypto::base64Encode(*ab);
}

// A length of exactly 64 bytes is the only sign of a pair. Any other text, even one that does not
// decode, comes back whole as the business key with no owner key.
KeyPair splitKeys(const std::string& k) {
  auto bytes = crypto::base64Decode(k);
  if (!bytes || bytes->size() != 64) return {k, std::nullopt};
  return {crypto::base64Encode(crypto::Bytes(bytes->begin(), bytes->begin() + 32)),
          crypto::base64Encode(crypto::Bytes(bytes->begin() + 32, bytes->end()))};
}

// Hashes the base64 text, not the decoded bytes, so the id depends on the key's exact spelling.
std::string keyId(const std::string& keyB64) {
  return crypto::sha256hex(std::string(labels::kKeyId) + keyB64).substr(0, 16);
}

const std::vector<uint8_t>* VaultCrypto::derive(const std::string& password, const std::string& saltB64,
                                                uint32_t iterations) {
  DerivedKey id{iterations, saltB64, password};
  if (auto it = derived_.find(id); it != derived_.end()) return &it->second;
  auto salt = crypto::base64Decode(saltB64);
  if (!salt) return nullptr;
  auto key = crypto::pbkdf2Sha256(password, *salt, iterations, 32);
  if (key.size() != 32) return nullptr;
  // This empties the imported keys too, so pointers from earlier derive or import calls dangle
  // afterwards. The new key is still a local here and survives.
  if (derived_.size() >= kMaxDerived) clearKeyCache();
  return &derived_.emplace(std::move(id), std::move(key)).first->second;
}

const std::vector<uint8_t>* VaultCrypto::import(const std::string& keyB64) {
  if (auto it = imported_.find(keyB64); it != imported_.end()) return &it->second;
  auto key = crypto::base64Decode(keyB64);
  if (!key || key->size() != 32) return nullptr;
  // Wiped first because clear() alone frees the bytes without overwriting them. Derived keys stay
  // cached.
  if (imported_.size() >= kMaxImported) {
    for (auto& [k, v] : imported_) crypto::wipe(v);
    imported_.clear();
  }
  return &imported_.emplace(keyB64, std::move(*key)).first->second;
}

std::optional<CipherText> VaultCrypto::encryptRaw(const std::vector<uint8_t>& key, std::string_view text) {
  // Cached keys encrypt many texts, and GCM loses its protection if an IV repeats under one key,
  // so each call draws a new one.
  const auto iv = crypto::randomBytes(12);
  auto sealed = crypto::aesGcmEncryptToBase64(key, iv, text);
  if (!sealed) return std::nullopt;
  return CipherText{crypto::base64Encode(iv), std::move(*sealed)};
}

// Builds the JSON by hand; base64 needs no escaping. The text must not view into out, whose
// storage may move as it grows.
bool VaultCrypto::appendRaw(const std::vector<uint8_t>& key, std::string_view text, std::string& out) {
  const size_t start = out.size();
  const auto iv = crypto::randomBytes(12);
  out += R"({"iv":")";
  crypto::base64Append(out, iv.data(), iv.size());
  out += R"(","data":")";
  if (!crypto::aesGcmEncryptAppendBase64(key, iv, text, out)) {
    // The IV part is already written by now: with out at 100 characters, 33 more precede the
    // ciphertext. Cutting back to 100 leaves the caller's record text intact.
    out.resize(start);
    return false;
  }
  out += R"("})";
  return true;
}

bool VaultCrypto::appendVaultCipher(const std::string& secret, const std::string& saltB64, std::string_view text,
                                    std::string& out) {
  const auto* key = derive(std::string(labels::kApp) + secret, saltB64, kVaultIterations);
  return key && appendRaw(*key, text, out);
}

bool VaultCrypto::appendKeyCipher(const std::string& keyB64, std::string_view text, std::string& out) {
  const auto* key = import(keyB64);
  return key && appendRaw(*key, text, out);
}

const std::vector<uint8_t>* VaultCrypto::vaultKey(const std::string& secret, const std::string& saltB64,
                                                  uint32_t iterations) {
  return derive(std::string(labels::kApp) + secret, saltB64, iterations);
}

// A wrong key and altered data look the same here, since the GCM tag fails for both.
std::optional<std::string> VaultCrypto::decryptRaw(const std::vector<uint8_t>& key, CipherView c) {
  auto iv = crypto::base64Decode(c.iv);
  if (!iv) return std::nullopt;
  return crypto::aesGcmDecryptFromBase64(key, *iv, c.data);
}

std::optional<CipherText> VaultCrypto::encryptVault(const std::string& secret, const std::string& saltB64,
                                                    std::string_view text) {
  const auto* key = derive(std::string(labels::kApp) + secret, saltB64, kVaultIterations);
  return key ? encryptRaw(*key, text) : std::nullopt;
}

std::optional<std::string> VaultCrypto::decryptVault(const std::string& secret, const std::string& saltB64,
                                                     CipherView c, uint32_t* iterationsUsed) {
  // The current count goes first, so records written with it need one derivation. A wrong secret
  // costs both, 750,000 iterations when neither key is cached.
  for (uint32_t iterations : {kVaultIterations, kLegacyVaultIterations}) {
    const auto* key = derive(std::string(labels::kApp) + secret, saltB64, iterations);
    // Changing the iteration count cannot cure a salt that does not decode, so there is no second
    // try.
    if (!key) return std::nullopt;
    if (auto text = decryptRaw(*key, c)) {
      if (iterationsUsed) *iterationsUsed = iterations;
      return text;
    }
  }
  return std::nullopt;
}

std::optional<CipherText> VaultCrypto::encryptWithKey(const std::string& keyB64, std::string_view text) {
  const auto* key = import(keyB64);
  return key ? encryptRaw(*key, text) : std::nullopt;
}

std::optional<std::string> VaultCrypto::decryptWithKey(const std::string& keyB64, CipherView c) {
  const auto* key = import(keyB64);
  return key ? decryptRaw(*key, c) : std::nullopt;
}

// Encrypts the key's decoded bytes, not its base64 text; unwrapStaffKey encodes them again. Length
// is not checked, so a joined 64-byte pair can be wrapped too.
std::optional<CipherText> VaultCrypto::wrapStaffKey(const std::string& pin, const std::string& saltB64,
                                                    const std::string& keyB64) {
  auto raw = crypto::base64Decode(keyB64);
  const auto* key = derive(std::string(labels::kStaff) + pin, saltB64, kVaultIterations);
  if (!raw || !key) return std::nullopt;
  return encryptRaw(*key, crypto::toText(*raw));
}

std::optional<std::string> VaultCrypto::unwrapStaffKey(const std::string& pin, const std::string& saltB64,
                                                       const CipherText& c) {
  const auto* key = derive(std::string(labels::kStaff) + pin, saltB64, kVaultIterations);
  if (!key) return std::nullopt;
  auto raw = decryptRaw(*key, c);
  if (!raw) return std::nullopt;
  return crypto::base64Encode(crypto::toBytes(*raw));
}

std::optional<CipherText> VaultCrypto::wrapRecoveryKey(const std::string& answer, const std::string& saltB64,
                                                       const std::string& keyB64) {
  auto raw = crypto::base64Decode(keyB64);
  // " Rex " and "rex" derive the same key. unwrapRecoveryKey must normalise identically, or
  // existing wraps stop opening.
  const auto* key = derive(std::string(labels::kRecovery) + lowerAscii(trimText(answer)), saltB64, kVaultIterations);
  if (!raw || !key) return std::nullopt;
  return encryptRaw(*key, crypto::toText(*raw));
}

std::optional<std::string> VaultCrypto::unwrapRecoveryKey(const std::string& answer, const std::string& saltB64,
                                                          const CipherText& c) {
  const auto* key = derive(std::string(labels::kRecovery) + lowerAscii(trimText(answer)), saltB64, kVaultIterations);
  if (!key) return std::nullopt;
  auto raw = decryptRaw(*key, c);
  if (!raw) return std::nullopt;
  return crypto::base64Encode(crypto::toBytes(*raw));
}

void VaultCrypto::clearKeyCache() {
  for (auto& [id, key] : derived_) crypto::wipe(key);
  for (auto& [id, key] : imported_) crypto::wipe(key);
  derived_.clear();
  imported_.clear();
}

}  // namespace brisko
