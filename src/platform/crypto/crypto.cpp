/*
 * Wraps OpenSSL in functions over byte vectors and strings: base64 and hex, random bytes, hashes,
 * key derivation and AES-256-GCM. The AES functions follow one path: check the sizes, choose the
 * cipher, set the IV length, load key and IV, process the data, then fetch or check the tag. The
 * whole-buffer and base64 versions share one layout, ciphertext followed by tag, so what one
 * writes the other can read once the base64 is converted. AES failures come back as nullopt or
 * false, while a failed random source ends the process.
 */
#include "platform/crypto/crypto.hpp"

#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace brisko::crypto {

namespace {

// Owns an EVP_CIPHER_CTX; freed on every path out.
struct CipherCtx {
  // May be null when allocation fails, so each user checks it before the first call; freeing null
  // does nothing.
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

constexpr size_t kTagSize = 16;
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string toText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

void base64Append(std::string& out, const uint8_t* b, size_t n) {
  const size_t at = out.size();
  // Four characters for every three bytes, rounded up: 4 bytes need 8 characters. Sizing once lets
  // the loop write through a raw pointer.
  out.resize(at + (n + 2) / 3 * 4);
  char* o = out.data() + at;
  size_t i = 0;
  // Written as i + 2 < n because n - 2 would wrap around for n below 2.
  for (; i + 2 < n; i += 3) {
    const uint32_t v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
    *o++ = kB64[v >> 18];
    *o++ = kB64[(v >> 12) & 63];
    *o++ = kB64[(v >> 6) & 63];
    *o++ = kB64[v & 63];
  }
  // One byte left gives two characters and two "=": the byte 1 becomes "AQ==".
  if (i + 1 == n) {
    const uint32_t v = b[i] << 16;
    *o++ = kB64[v >> 18];
    *o++ = kB64[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (i + 2 == n) {
    const uint32_t v = (b[i] << 16) | (b[i + 1] << 8);
    *o++ = kB64[v >> 18];
    *o++ = kB64[(v >> 12) & 63];
    *o++ = kB64[(v >> 6) & 63];
    *o++ = '=';
  }
}

std::string base64Encode(const Bytes& b) {
  std::string out;
  base64Append(out, b.data(), b.size());
  return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // Empty text passes and decodes to no bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      const char c = text[i + j];
      // Padding counts only in the last two places of the last quad. "QQ==" gives the single byte
      // 65, while "QQ=A" is refused by the check below.
      if (c == '=' && last && j >= 2) {
        v[j] = 0;
        ++pad;
        continue;
      }
      if (pad) return std::nullopt;  // data after padding
      v[j] = value(c);
      if (v[j] < 0) return std::nullopt;
    }
    const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<uint8_t>(n >> 16));
    // Each "=" stands for one byte that is not there, so two of them leave only the first byte.
    if (pad < 2) out.push_back(static_cast<uint8_t>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n & 0xFF));
  }
  return out;
}

std::string hexEncode(const Bytes& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// Takes both letter cases. An odd length or any other character gives nullopt, and empty text
// gives no bytes.
std::optional<Bytes> hexDecode(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Bytes out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "0a" becomes 10.
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

Bytes randomBytes(size_t n) {
  Bytes out(n);
  // Zero bytes are answered without asking the random source.
  if (n && RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
    // Without a working random source no key or IV may be made at all.
    std::abort();
  }
  return out;
}

Bytes sha256(std::string_view data) {
  Bytes out(32);
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha256(), nullptr);
  return out;
}

// The 32 digest bytes become 64 lower-case digits.
std::string sha256hex(std::string_view text) { return hexEncode(sha256(text)); }

Bytes hmacSha256(const Bytes& key, std::string_view data) {
  Bytes out(32);
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const uint8_t*>(data.data()),
       data.size(), out.data(), &len);
  out.resize(len);
  return out;
}

// A length of 32 gives a key that fits the AES functions here. Failure gives an empty vector and
// not a shorter key, so callers must check for it.
Bytes pbkdf2Sha256(std::string_view password, const Bytes& salt, uint32_t iterations, size_t length) {
  Bytes out(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(length), out.data()) != 1)
    return {};
  return out;
}

// The same key and IV pair must never encrypt two different texts, as GCM loses its protection
// then. The IV is not stored in the result, so the caller has to keep it for decryption.
std::optional<Bytes> aesGcmEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext) {
  if (key.size() != 32 || iv.empty()) return std::nullopt;
  CipherCtx c;
  // Cipher first, then IV length, then key and IV: OpenSSL needs to know the length before it
  // reads the IV.
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), iv.data()) != 1)
    return std::nullopt;
  Bytes out(plaintext.size() + kTagSize);
  int len = 0, total = 0;
  // An empty text skips this step and leaves len at 0, so the result is just the 16-byte tag.
  if (!plaintext.empty() &&
      EVP_EncryptUpdate(c.ctx, out.data(), &len, plaintext.data(), static_cast<int>(plaintext.size())) != 1)
    return std::nullopt;
  total = len;
  // Adds no bytes in GCM but completes the tag, so the tag can be read only after it.
  if (EVP_EncryptFinal_ex(c.ctx, out.data() + total, &len) != 1) return std::nullopt;
  total += len;
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + total) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(total) + kTagSize);
  return out;
}

std::optional<std::string> aesGcmEncryptToBase64(const Bytes& key, const Bytes& iv, std::string_view plaintext) {
  std::string out;
  // The exact base64 length, so appending needs no further memory: 100 bytes plus the tag are 116,
  // which take 156 characters.
  out.reserve((plaintext.size() + kTagSize + 2) / 3 * 4);
  if (!aesGcmEncryptAppendBase64(key, iv, plaintext, out)) return std::nullopt;
  return out;
}

bool aesGcmEncryptAppendBase64(const Bytes& key, const Bytes& iv, std::string_view plaintext, std::string& out) {
  if (key.size() != 32 || iv.empty()) return false;
  CipherCtx c;
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), iv.data()) != 1)
    return false;
  // Slices are appended as they are encrypted, so a late failure has to cut off what this call
  // already wrote.
  const size_t start = out.size();
  auto fail = [&] {
    out.resize(start);
    return false;
  };
  // Slices are a multiple of 3 bytes so their base64 joins without padding;
  // GCM is a stream mode, so each slice gives exactly its own length.
  constexpr size_t kSlice = 3 * 16 * 1024;
  // Room for a full last slice with the tag right behind it.
  uint8_t buf[kSlice + kTagSize];
  const auto* in = reinterpret_cast<const uint8_t*>(plaintext.data());
  size_t done = 0;
  // Runs only while more than a slice is left. For 100000 bytes it takes two slices of 49152 and
  // leaves 1696; for exactly 49152 it does not run and the last step takes them all.
  while (plaintext.size() - done > kSlice) {
    int len = 0;
    if (EVP_EncryptUpdate(c.ctx, buf, &len, in + done, static_cast<int>(kSlice)) != 1 ||
        static_cast<size_t>(len) != kSlice)
      return fail();
    base64Append(out, buf, kSlice);
    done += kSlice;
  }
  int len = 0, fin = 0;
  const size_t rest = plaintext.size() - done;
  if (rest > 0 && EVP_EncryptUpdate(c.ctx, buf, &len, in + done, static_cast<int>(rest)) != 1) return fail();
  if (EVP_EncryptFinal_ex(c.ctx, buf + len, &fin) != 1) return fail();
  const size_t tail = static_cast<size_t>(len + fin);
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, buf + tail) != 1) return fail();
  // The last ciphertext and the tag are encoded in one go. Encoded apart, a tail that is not a
  // multiple of 3 would put padding in the middle of the text.
  base64Append(out, buf, tail + kTagSize);
  return true;
}

std::optional<Bytes> aesGcmDecrypt(const Bytes& key, const Bytes& iv, const Bytes& data) {
  // Exactly 16 bytes is valid input: a tag with no ciphertext, which decrypts to an empty result.
  if (key.size() != 32 || iv.empty() || data.size() < kTagSize) return std::nullopt;
  CipherCtx c;
  const size_t ctLen = data.size() - kTagSize;
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), iv.data()) != 1)
    return std::nullopt;
  Bytes out(ctLen + 16);
  int len = 0, total = 0;
  if (ctLen && EVP_DecryptUpdate(c.ctx, out.data(), &len, data.data(), static_cast<int>(ctLen)) != 1)
    return std::nullopt;
  total = len;
  Bytes tag(data.end() - kTagSize, data.end());
  // The expected tag must be set before the final call, which does the comparison.
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1) return std::nullopt;
  // The plain text is already in the buffer before the tag is checked, so on a mismatch it is
  // wiped and not handed out.
  if (EVP_DecryptFinal_ex(c.ctx, out.data() + total, &len) != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  total += len;
  out.resize(static_cast<size_t>(total));
  return out;
}

std::optional<std::string> aesGcmDecryptFromBase64(const Bytes& key, const Bytes& iv, std::string_view b64) {
  if (key.size() != 32 || iv.empty() || b64.size() % 4 != 0) return std::nullopt;
  // The size is worked out from the text's end before decoding: 24 characters ending in "==" are
  // 18 - 2 = 16 bytes, just a tag.
  const size_t pad = b64.ends_with("==") ? 2 : b64.ends_with("=") ? 1 : 0;
  const size_t total = b64.size() / 4 * 3 - pad;
  if (total < kTagSize) return std::nullopt;
  const size_t ctLen = total - kTagSize;
  CipherCtx c;
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), iv.data()) != 1)
    return std::nullopt;
  std::string out(ctLen + kTagSize, '\0');
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  uint8_t tag[kTagSize];
  // at counts decoded bytes, written the plain bytes produced and tagged the tag bytes collected.
  size_t at = 0, written = 0, tagged = 0;
  constexpr size_t kSlice = 4 * 16 * 1024;  // base64 characters, whole quads
  for (size_t from = 0; from < b64.size(); from += kSlice) {
    auto bytes = base64Decode(b64.substr(from, kSlice));
    if (!bytes) return std::nullopt;
    const size_t n = bytes->size();
    // A slice may hold the end of the ciphertext and the start of the tag. With 49150 ciphertext
    // bytes, the first slice decodes to 49152: 49150 are decrypted and 2 go to the tag, and the
    // next slice brings the other 14.
    const size_t toCipher = at < ctLen ? std::min(n, ctLen - at) : 0;
    int len = 0;
    if (toCipher && EVP_DecryptUpdate(c.ctx, o + written, &len, bytes->data(), static_cast<int>(toCipher)) != 1)
      return std::nullopt;
    written += static_cast<size_t>(len);
    for (size_t i = toCipher; i < n && tagged < kTagSize; ++i) tag[tagged++] = (*bytes)[i];
    at += n;
  }
  // Each slice is decoded on its own, so padding at the end of an earlier slice would pass there.
  // It makes the decoded count fall short of the expected total, which is caught here.
  if (at != total || tagged != kTagSize) return std::nullopt;
  int len = 0;
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1) return std::nullopt;
  if (EVP_DecryptFinal_ex(c.ctx, o + written, &len) != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  out.resize(written + static_cast<size_t>(len));
  return out;
}

void wipe(std::string& secret) {
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
  // again.
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

void wipe(Bytes& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace brisko::crypto
