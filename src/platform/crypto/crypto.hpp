#pragma once
// The cryptographic primitives of the vault, on OpenSSL 3 EVP. No OpenSSL
// type leaves this file pair. Thread-safe: every function is pure apart from
// the system random source.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisko::crypto {

using Bytes = std::vector<uint8_t>;

Bytes toBytes(std::string_view text);
std::string toText(const Bytes& bytes);

// Standard base64 with "=" padding.
std::string base64Encode(const Bytes& bytes);
// Appends the base64 of `n` bytes to `out`; n must be a multiple of 3 unless
// these are the last bytes (padding is written for a short end).
void base64Append(std::string& out, const uint8_t* data, size_t n);
// nullopt for text that is not base64 (white space is not accepted).
std::optional<Bytes> base64Decode(std::string_view text);

std::string hexEncode(const Bytes& bytes);
std::optional<Bytes> hexDecode(std::string_view hex);

// Cryptographically strong random bytes.
Bytes randomBytes(size_t n);

Bytes sha256(std::string_view data);
std::string sha256hex(std::string_view text);
Bytes hmacSha256(const Bytes& key, std::string_view data);

// PBKDF2-HMAC-SHA256 of the password's bytes. Empty on failure.
Bytes pbkdf2Sha256(std::string_view password, const Bytes& salt, uint32_t iterations, size_t length);

// AES-256-GCM with a 12-byte IV and the 16-byte tag appended to the ciphertext.
std::optional<Bytes> aesGcmEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext);
// The same, giving the base64 of ciphertext-and-tag directly: the text is
// encrypted in slices straight into the answer, so a large snapshot is never
// held a second and third time on the way.
std::optional<std::string> aesGcmEncryptToBase64(const Bytes& key, const Bytes& iv, std::string_view plaintext);
// The same, appending the base64 to `out` (which a caller may keep between
// calls so a large record never needs fresh memory). False on failure, with
// `out` cut back to its old length.
bool aesGcmEncryptAppendBase64(const Bytes& key, const Bytes& iv, std::string_view plaintext, std::string& out);
// nullopt when the key, IV or tag does not fit (wrong key or damaged data).
std::optional<Bytes> aesGcmDecrypt(const Bytes& key, const Bytes& iv, const Bytes& ciphertextAndTag);
// The same from the base64 of ciphertext-and-tag, decoded and decrypted in
// slices straight into the plain text; nullopt also for text that is not base64.
std::optional<std::string> aesGcmDecryptFromBase64(const Bytes& key, const Bytes& iv, std::string_view base64);

// Overwrites a secret before its memory is released.
void wipe(std::string& secret);
void wipe(Bytes& secret);

}  // namespace brisko::crypto
