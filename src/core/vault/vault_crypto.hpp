#pragma once
// Encryption of vault records and wrapping of business keys, with the cache
// of derived keys that makes repeated saves cheap (the 600,000-iteration
// derivation runs once per secret and salt).
//
// All byte values travel as standard base64. Thread: the core thread.
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "core/json.hpp"

namespace brisko {

// An encrypted value as stored: {iv, data}, both base64.
struct CipherView {
  std::string_view iv;    // 12 bytes
  std::string_view data;  // ciphertext followed by the 16-byte tag
};

struct CipherText {
  std::string iv;    // base64 of 12 bytes
  std::string data;  // base64 of ciphertext followed by the 16-byte tag
  Json toJson() const { return Json{{"iv", iv}, {"data", data}}; }
  static std::optional<CipherText> from(const Json& v);
  operator CipherView() const { return {iv, data}; }
};

struct KeyPair {
  std::string sk;                // business key (base64)
  std::optional<std::string> ok;  // owner key (base64), when present
};

inline constexpr uint32_t kVaultIterations = 600'000;
inline constexpr uint32_t kLegacyVaultIterations = 150'000;

std::string newSalt();       // 16 random bytes, base64
std::string randomKeyB64();  // 32 random bytes, base64
// The bytes of a followed by those of b; a alone when b is empty.
std::string joinKeys(const std::string& a, const std::string& b);
KeyPair splitKeys(const std::string& k);
// First 16 hex characters of SHA-256(key-id label + key).
std::string keyId(const std::string& keyB64);

class VaultCrypto {
 public:
  // Derives with 600,000 iterations and encrypts under a fresh IV.
  std::optional<CipherText> encryptVault(const std::string& secret, const std::string& saltB64, std::string_view text);
  // Tries 600,000 iterations, then 150,000. `iterationsUsed` tells which opened it.
  std::optional<std::string> decryptVault(const std::string& secret, const std::string& saltB64, CipherView c,
                                          uint32_t* iterationsUsed = nullptr);
  std::optional<CipherText> encryptWithKey(const std::string& keyB64, std::string_view text);
  // The same two encryptions written as the JSON of their CipherText
  // ({"iv":…,"data":…}) at the end of `out`, so a large copy goes straight
  // into the record text. False on failure, with `out` as it was.
  bool appendVaultCipher(const std::string& secret, const std::string& saltB64, std::string_view text,
                         std::string& out);
  bool appendKeyCipher(const std::string& keyB64, std::string_view text, std::string& out);
  std::optional<std::string> decryptWithKey(const std::string& keyB64, CipherView c);
  std::optional<CipherText> wrapStaffKey(const std::string& pin, const std::string& saltB64, const std::string& keyB64);
  std::optional<std::string> unwrapStaffKey(const std::string& pin, const std::string& saltB64, const CipherText& c);
  // The answer is trimmed and lower-cased before derivation.
  std::optional<CipherText> wrapRecoveryKey(const std::string& answer, const std::string& saltB64,
                                            const std::string& keyB64);
  std::optional<std::string> unwrapRecoveryKey(const std::string& answer, const std::string& saltB64,
                                               const CipherText& c);
  // The vault key of a secret and salt (derived once, then cached); nullptr for a bad salt.
  const std::vector<uint8_t>* vaultKey(const std::string& secret, const std::string& saltB64, uint32_t iterations);
  // Forgets every cached derived and imported key, wiping them.
  void clearKeyCache();
  size_t derivedKeysCached() const { return derived_.size(); }

 private:
  using DerivedKey = std::tuple<uint32_t, std::string, std::string>;  // iterations, salt, password
  const std::vector<uint8_t>* derive(const std::string& password, const std::string& saltB64, uint32_t iterations);
  const std::vector<uint8_t>* import(const std::string& keyB64);
  std::optional<CipherText> encryptRaw(const std::vector<uint8_t>& key, std::string_view text);
  bool appendRaw(const std::vector<uint8_t>& key, std::string_view text, std::string& out);
  std::optional<std::string> decryptRaw(const std::vector<uint8_t>& key, CipherView c);

  std::map<DerivedKey, std::vector<uint8_t>> derived_;
  std::map<std::string, std::vector<uint8_t>> imported_;
};

}  // namespace brisko
