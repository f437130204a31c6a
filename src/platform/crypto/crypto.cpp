/*
 * Wraps OpenSSL for hashing, key derivation and AES-256-GCM, and adds the base64 and hex codecs
 * around it. Encrypted data is the ciphertext followed by its 16-byte tag; the IV is not part of
 * it, so callers keep that themselves. The streaming encryptor and decryptor take any number of
 * update calls and then one finish, and a failed step sticks in `ok_` so that later calls fail
 * too. Decrypted text collects in a SecretBuffer and is not to be used until finish has returned
 * true, because only then has the tag been checked.
 */
#include "platform/crypto/crypto.hpp"

#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <sys/mman.h>

namespace brisko::crypto {

namespace {

// Owns an EVP_CIPHER_CTX; freed on every path out.
struct CipherCtx {
  // Null when the allocation fails, so users test it first; freeing null does nothing. A copy
  // would free the context twice, so it stays a local.
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// The full length of a GCM tag, in bytes.
constexpr size_t kTagSize = 16;
// The decode table is built from this same alphabet, so both directions agree.
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string toText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

void base64Append(std::string& out, const uint8_t* b, size_t n) {
  const size_t at = out.size();
  // Every started group of 3 bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8. Growing
  // once lets the loop write through a plain pointer, but it may move the text, so `b` must not
  // point into `out`.
  out.resize(at + (n + 2) / 3 * 4);
  char* o = out.data() + at;
  size_t i = 0;
  for (; i + 2 < n; i += 3) {
    const uint32_t v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
    *o++ = kB64[v >> 18];
    *o++ = kB64[(v >> 12) & 63];
    *o++ = kB64[(v >> 6) & 63];
    *o++ = kB64[v & 63];
  }
  // One byte left fills two characters: "M" is 0x4D, which gives 19 and 16, so "TQ==". A caller
  // writing in pieces must pass multiples of 3 until the last piece, or this padding lands in the
  // middle.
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

namespace {

// Each character's six bits, or kBad for a character that is not base64.
constexpr uint32_t kBad = 0x80000000u;
// Built at compile time. Values need only 6 bits, so the flag in bit 31 cannot be mistaken for
// one. "=" is marked bad as well, which is why padding has to be replaced before decoding.
struct DecodeTable {
  uint32_t v[256];
  constexpr DecodeTable() : v() {
    for (uint32_t& x : v) x = kBad;
    for (uint32_t i = 0; i < 64; ++i) v[static_cast<unsigned char>(kB64[i])] = i;
  }
};
constexpr DecodeTable kDecode;

// Decodes whole quads without padding into `out`; false at the first
// character that is not base64. A business's copy is over a hundred
// megabytes of base64, so this is a loop of table reads and shifts with
// one test per quad.
bool decodeQuads(const char* in, size_t quads, uint8_t* out) {
  // Unsigned, since a character above 127 could otherwise give a negative table index.
  const auto* u = reinterpret_cast<const unsigned char*>(in);
  // When a bad character stops the loop, the quads before it have already been written to `out`.
  for (size_t q = 0; q < quads; ++q, u += 4, out += 3) {
    const uint32_t n = kDecode.v[u[0]] << 18 | kDecode.v[u[1]] << 12 | kDecode.v[u[2]] << 6 | kDecode.v[u[3]];
    // A bad character's flag lands in bit 31 (or above it, dropped): test the inputs instead.
    if ((kDecode.v[u[0]] | kDecode.v[u[1]] | kDecode.v[u[2]] | kDecode.v[u[3]]) & kBad) return false;
    out[0] = static_cast<uint8_t>(n >> 16);
    out[1] = static_cast<uint8_t>(n >> 8);
    out[2] = static_cast<uint8_t>(n);
  }
  return true;
}

}  // namespace

// `out` needs room for text.size() / 4 * 3 bytes, whatever the padding. The result is the number
// of bytes that count; empty text gives 0, not a failure.
std::optional<size_t> base64DecodeInto(std::string_view text, uint8_t* out) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return 0;
  const size_t quads = text.size() / 4;
  // The last quad is left out, so an "=" anywhere earlier is refused as a bad character.
  if (!decodeQuads(text.data(), quads - 1, out)) return std::nullopt;
  // The last quad may end in one or two "=".
  const char* last = text.data() + text.size() - 4;
  const size_t pad = last[3] != '=' ? 0 : last[2] != '=' ? 1 : 2;
  // Padding is read as "A", which has the value 0. An "=" in any other place of the quad stays as
  // it is and makes the decoding fail.
  char quad[4] = {last[0], last[1], pad == 2 ? 'A' : last[2], pad ? 'A' : last[3]};
  uint8_t bytes[3];
  if (!decodeQuads(quad, 1, bytes)) return std::nullopt;
  const size_t n = 3 - pad;
  // Decoded into a local first, so that only the 3 - pad real bytes reach `out`.
  std::memcpy(out + (quads - 1) * 3, bytes, n);
  return (quads - 1) * 3 + n;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  // Sized as if there were no padding and cut afterwards: 8 characters get 6 bytes, of which 4
  // remain if the text ends in "==".
  Bytes out(text.size() / 4 * 3);
  auto n = base64DecodeInto(text, out.data());
  if (!n) return std::nullopt;
  out.resize(*n);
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

// Takes capital and small letters. An odd length or any other character gives nothing, while empty
// text gives empty bytes.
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
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

// Callers have no failure to check: they get `n` random bytes or the process ends.
Bytes randomBytes(size_t n) {
  Bytes out(n);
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

std::string sha256hex(std::string_view text) { return hexEncode(sha256(text)); }

Bytes hmacSha256(const Bytes& key, std::string_view data) {
  Bytes out(32);
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const uint8_t*>(data.data()),
       data.size(), out.data(), &len);
  // The length starts at 0, so a call that fails without setting it gives an empty result and not
  // 32 zero bytes.
  out.resize(len);
  return out;
}

// The same password, salt, iterations and length are needed to get the same key again. A failure
// gives empty bytes, which the AES functions here refuse as a key because they want exactly 32.
Bytes pbkdf2Sha256(std::string_view password, const Bytes& salt, uint32_t iterations, size_t length) {
  Bytes out(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(length), out.data()) != 1)
    return {};
  return out;
}

// The IV must differ for each encryption under one key; GCM loses its protection when one is used
// twice.
std::optional<Bytes> aesGcmEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext) {
  if (key.size() != 32 || iv.empty()) return std::nullopt;
  CipherCtx c;
  // The order matters: choose the cipher, set the IV length, then give key and IV. GCM assumes 12
  // bytes of IV unless told otherwise before the IV is read.
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), iv.data()) != 1)
    return std::nullopt;
  Bytes out(plaintext.size() + kTagSize);
  int len = 0, total = 0;
  // Empty plaintext is allowed and gives the 16-byte tag alone.
  if (!plaintext.empty() &&
      EVP_EncryptUpdate(c.ctx, out.data(), &len, plaintext.data(), static_cast<int>(plaintext.size())) != 1)
    return std::nullopt;
  total = len;
  if (EVP_EncryptFinal_ex(c.ctx, out.data() + total, &len) != 1) return std::nullopt;
  total += len;
  // The tag exists only after the final step, and goes right behind the ciphertext, where
  // aesGcmDecrypt looks for it.
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + total) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(total) + kTagSize);
  return out;
}

std::optional<std::string> aesGcmEncryptToBase64(const Bytes& key, const Bytes& iv, std::string_view plaintext) {
  std::string out;
  // The exact size, so the text does not grow on the way: 5 bytes of plaintext and the tag make 21
  // bytes, or 28 characters.
  out.reserve((plaintext.size() + kTagSize + 2) / 3 * 4);
  if (!aesGcmEncryptAppendBase64(key, iv, plaintext, out)) return std::nullopt;
  return out;
}

bool aesGcmEncryptAppendBase64(const Bytes& key, const Bytes& iv, std::string_view plaintext, std::string& out) {
  const size_t start = out.size();
  GcmBase64Encryptor encryptor(key, iv);
  if (encryptor.update(plaintext, out) && encryptor.finish(out)) return true;
  // Cuts off whatever was appended before the failure, so `out` is back to what the caller passed
  // in.
  out.resize(start);
  return false;
}

GcmBase64Encryptor::GcmBase64Encryptor(const Bytes& key, const Bytes& iv) {
  auto* c = EVP_CIPHER_CTX_new();
  // Stored before the outcome is known, so the destructor frees the context in either case. A
  // failure here is not thrown; it shows in the result of update or finish.
  ctx_ = c;
  ok_ = c && key.size() == 32 && !iv.empty() &&
        EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) == 1 &&
        EVP_EncryptInit_ex(c, nullptr, nullptr, key.data(), iv.data()) == 1;
}

GcmBase64Encryptor::~GcmBase64Encryptor() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

bool GcmBase64Encryptor::update(std::string_view plaintext, std::string& out) {
  auto* c = static_cast<EVP_CIPHER_CTX*>(ctx_);
  // GCM is a stream mode: each slice gives exactly its own length, and the
  // base64 is written in whole groups of 3 bytes, the rest carried over.
  constexpr size_t kSlice = 3 * 16 * 1024;
  // The two extra bytes hold the ciphertext carried over from the slice before, which is put in
  // front of the new one.
  uint8_t buf[kSlice + 2];
  const auto* in = reinterpret_cast<const uint8_t*>(plaintext.data());
  for (size_t done = 0; ok_ && done < plaintext.size();) {
    const size_t n = std::min(kSlice, plaintext.size() - done);
    std::memcpy(buf, carry_, carried_);
    int len = 0;
    ok_ = EVP_EncryptUpdate(c, buf + carried_, &len, in + done, static_cast<int>(n)) == 1 &&
          static_cast<size_t>(len) == n;
    if (!ok_) break;
    // Pieces of 4 and then 5 bytes: the first writes 3 and carries 1, the second has 6 and carries
    // none. No padding can appear here, because whole groups only are written.
    const size_t have = carried_ + n, whole = have / 3 * 3;
    base64Append(out, buf, whole);
    carried_ = have - whole;
    std::memcpy(carry_, buf + whole, carried_);
    done += n;
  }
  return ok_;
}

bool GcmBase64Encryptor::finish(std::string& out) {
  auto* c = static_cast<EVP_CIPHER_CTX*>(ctx_);
  // Room for up to 2 carried bytes, a block for the final step and the tag.
  uint8_t tail[2 + 16 + 16];
  std::memcpy(tail, carry_, carried_);
  int fin = 0;
  ok_ = ok_ && EVP_EncryptFinal_ex(c, tail + carried_, &fin) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, kTagSize, tail + carried_ + fin) == 1;
  // The only place where the encryptor may write "=", so finish has to be the last call.
  if (ok_) base64Append(out, tail, carried_ + static_cast<size_t>(fin) + kTagSize);
  carried_ = 0;
  return ok_;
}

std::optional<Bytes> aesGcmDecrypt(const Bytes& key, const Bytes& iv, const Bytes& data) {
  // Data must hold at least the tag; exactly 16 bytes is a valid encryption of nothing.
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
  // The tag has to be set before the final step, which is what compares it.
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1) return std::nullopt;
  // Fails for a wrong key or IV and for changed data alike. The bytes decrypted so far are
  // unproven, so they are wiped and not returned.
  if (EVP_DecryptFinal_ex(c.ctx, out.data() + total, &len) != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  total += len;
  out.resize(static_cast<size_t>(total));
  return out;
}

std::optional<std::string> aesGcmDecryptFromBase64(const Bytes& key, const Bytes& iv, std::string_view b64) {
  if (b64.size() % 4 != 0) return std::nullopt;
  // At least 1 byte, because a SecretBuffer of 0 maps nothing and the decryptor refuses such a
  // buffer.
  SecretBuffer plain(std::max<size_t>(b64.size() / 4 * 3, 1));
  GcmBase64Decryptor decryptor(key, iv, plain);
  // Each slice is decoded on its own, so a length that is not a multiple of 4 would split a quad
  // and fail.
  constexpr size_t kSlice = 4 * 16 * 1024;  // base64 characters, whole quads
  for (size_t from = 0; from < b64.size(); from += kSlice)
    if (!decryptor.update(b64.substr(from, kSlice))) return std::nullopt;
  if (!decryptor.finish()) return std::nullopt;
  // This copy lies outside the buffer that wipes itself; whoever gets it can clear it with wipe.
  return std::string(plain.view());
}

// ---- Plain text of a business ----------------------------------------------------

SecretBuffer::SecretBuffer(size_t capacity) {
  // With a capacity of 0 or a failed mapping the buffer stays unmapped, and a decryptor given it
  // fails from the start.
  if (capacity == 0) return;
  void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  ::madvise(p, capacity, MADV_HUGEPAGE);  // a request only; ordinary pages otherwise
  data_ = static_cast<char*>(p);
  capacity_ = capacity;
}

SecretBuffer::SecretBuffer(SecretBuffer&& o) noexcept : data_(o.data_), capacity_(o.capacity_), size_(o.size_) {
  // Leaves the source empty, so the memory is wiped and unmapped by one owner only.
  o.data_ = nullptr;
  o.capacity_ = o.size_ = 0;
}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& o) noexcept {
  if (this != &o) {
    // Afterwards the own fields are null and 0, so the swaps hand the source an empty buffer.
    // Without the self test above, moving a buffer onto itself would destroy its text.
    release();
    std::swap(data_, o.data_);
    std::swap(capacity_, o.capacity_);
    std::swap(size_, o.size_);
  }
  return *this;
}

SecretBuffer::~SecretBuffer() { release(); }

void SecretBuffer::release() {
  if (!data_) return;
  // Done before unmapping, while the memory can still be reached. Only the first `size_` bytes are
  // cleared, so setSize has to follow each write.
  OPENSSL_cleanse(data_, size_);
  ::munmap(data_, capacity_);
  data_ = nullptr;
  capacity_ = size_ = 0;
}

GcmBase64Decryptor::GcmBase64Decryptor(const Bytes& key, const Bytes& iv, SecretBuffer& out) : out_(out) {
  auto* c = EVP_CIPHER_CTX_new();
  ctx_ = c;
  // Text left from an earlier use no longer counts, and writing begins at the start. The buffer is
  // held by reference and must outlive the decryptor.
  out_.setSize(0);
  ok_ = c && key.size() == 32 && !iv.empty() && out_ &&
        EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) == 1 &&
        EVP_DecryptInit_ex(c, nullptr, nullptr, key.data(), iv.data()) == 1;
}

GcmBase64Decryptor::~GcmBase64Decryptor() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

// Decrypts everything but the last 16 bytes seen so far.
bool GcmBase64Decryptor::feed(const uint8_t* bytes, size_t n) {
  // The end of the data is not known in advance, so the newest 16 bytes are held back as the
  // possible tag. Pieces of 20 and then 10 bytes: the first decrypts 4 and holds 16, the second
  // joins 16 + 10, decrypts 10 and holds 16 again.
  auto* c = static_cast<EVP_CIPHER_CTX*>(ctx_);
  auto decrypt = [&](const uint8_t* p, size_t len) {
    if (len == 0) return true;
    // Checked before writing, since GCM gives as many bytes as it is fed.
    if (out_.size() + len > out_.capacity()) return false;
    int written = 0;
    if (EVP_DecryptUpdate(c, reinterpret_cast<uint8_t*>(out_.data()) + out_.size(), &written, p,
                          static_cast<int>(len)) != 1)
      return false;
    out_.setSize(out_.size() + static_cast<size_t>(written));
    return true;
  };
  if (n >= 16) {
    // What was held back is no tag after all; the new last 16 bytes may be.
    if (!decrypt(held_, heldCount_) || !decrypt(bytes, n - 16)) return false;
    std::memcpy(held_, bytes + n - 16, 16);
    heldCount_ = 16;
    return true;
  }
  // A short slice: the held bytes and the new ones together; all but the
  // last 16 of them are ciphertext.
  uint8_t joined[32];
  // Fits in 32: at most 16 bytes are held and fewer than 16 are new.
  std::memcpy(joined, held_, heldCount_);
  std::memcpy(joined + heldCount_, bytes, n);
  const size_t total = heldCount_ + n;
  const size_t cipher = total > 16 ? total - 16 : 0;
  if (!decrypt(joined, cipher)) return false;
  std::memcpy(held_, joined + cipher, total - cipher);
  heldCount_ = total - cipher;
  return true;
}

bool GcmBase64Decryptor::update(std::string_view base64) {
  if (!ok_) return false;
  // Each call must bring whole quads, with padding in the last call only; the decoder refuses any
  // other length, and that ends the decryption.
  slice_.resize(base64.size() / 4 * 3);
  auto n = base64DecodeInto(base64, slice_.data());
  ok_ = n && feed(slice_.data(), *n);
  return ok_;
}

bool GcmBase64Decryptor::finish() {
  auto* c = static_cast<EVP_CIPHER_CTX*>(ctx_);
  int len = 0;
  // Fewer than 16 held bytes means the input was shorter than a tag. Otherwise the held bytes are
  // the tag, and the final step compares them.
  ok_ = ok_ && heldCount_ == 16 && EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, 16, held_) == 1 &&
        EVP_DecryptFinal_ex(c, reinterpret_cast<uint8_t*>(out_.data()) + out_.size(), &len) == 1;
  // Clears the text that earlier update calls wrote, so nothing unproven can be read from the
  // buffer.
  if (!ok_) {
    OPENSSL_cleanse(out_.data(), out_.size());
    out_.setSize(0);
  }
  OPENSSL_cleanse(slice_.data(), slice_.size());
  return ok_;
}

// Clearing the string alone would only reset its length and leave the characters in memory, so
// they are overwritten first.
void wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

void wipe(Bytes& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace brisko::crypto
