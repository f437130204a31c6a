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
// Decodes into `out` (room for text.size() / 4 * 3 bytes); the bytes written,
// or nullopt for text that is not base64.
std::optional<size_t> base64DecodeInto(std::string_view text, uint8_t* out);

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

// Memory for a business's plain text, which runs to a hundred megabytes:
// mapped afresh, in huge pages where the system allows (bringing it in then
// costs a few faults instead of one per 4 KB page), and wiped and given back
// when it goes. Capacity is reserved, not touched: pages count only once written.
class SecretBuffer {
 public:
  SecretBuffer() = default;
  explicit SecretBuffer(size_t capacity);
  SecretBuffer(SecretBuffer&& o) noexcept;
  SecretBuffer& operator=(SecretBuffer&& o) noexcept;
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer();

  char* data() { return data_; }
  size_t capacity() const { return capacity_; }
  size_t size() const { return size_; }
  void setSize(size_t n) { size_ = n; }
  std::string_view view() const { return {data_, size_}; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void release();
  char* data_ = nullptr;
  size_t capacity_ = 0, size_ = 0;
};

// AES-256-GCM encryption of plain text handed over in slices, written as the
// base64 of ciphertext-and-tag: a business's copy goes to storage as it is
// made, never held whole.
class GcmBase64Encryptor {
 public:
  GcmBase64Encryptor(const Bytes& key, const Bytes& iv);
  ~GcmBase64Encryptor();
  GcmBase64Encryptor(const GcmBase64Encryptor&) = delete;
  GcmBase64Encryptor& operator=(const GcmBase64Encryptor&) = delete;
  // Appends the base64 of the slice's ciphertext to `out` (up to two bytes
  // wait for the next slice); false when encryption failed.
  bool update(std::string_view plaintext, std::string& out);
  // Appends the rest and the tag, with padding; false when encryption failed.
  bool finish(std::string& out);

 private:
  void* ctx_ = nullptr;  // EVP_CIPHER_CTX, owned
  uint8_t carry_[2] = {};
  size_t carried_ = 0;
  bool ok_ = true;
};

// AES-256-GCM decryption of the base64 of ciphertext-and-tag handed over in
// slices (as it is read from storage), into `out`. The last 16 decoded bytes
// are the tag, so they are held back until the end.
class GcmBase64Decryptor {
 public:
  GcmBase64Decryptor(const Bytes& key, const Bytes& iv, SecretBuffer& out);
  ~GcmBase64Decryptor();
  GcmBase64Decryptor(const GcmBase64Decryptor&) = delete;
  GcmBase64Decryptor& operator=(const GcmBase64Decryptor&) = delete;
  // A slice of whole base64 quads; only the last slice may end in padding.
  // False when the text is not base64 or would overrun the buffer.
  bool update(std::string_view base64);
  // True when the tag matches: `out` then holds the plain text. On false
  // whatever was written is wiped.
  bool finish();

 private:
  bool feed(const uint8_t* bytes, size_t n);
  void* ctx_ = nullptr;  // EVP_CIPHER_CTX, owned
  SecretBuffer& out_;
  std::vector<uint8_t> slice_;
  uint8_t held_[16] = {};
  size_t heldCount_ = 0;
  bool ok_ = true;
};

// Overwrites a secret before its memory is released.
void wipe(std::string& secret);
void wipe(Bytes& secret);

}  // namespace brisko::crypto
