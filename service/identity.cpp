/*
 * Provides the service's credentials: password hashes, random tokens, codes and ids, and the
 * Signer, which authenticates data with a secret key kept in the data folder. Signer::open loads
 * that key or creates it on first use, and mac is the base of both digest and the signed tokens.
 * Losing or replacing the key file therefore invalidates every token and digest made before.
 */
#include "service/identity.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace brisko::service {

std::string hashPassword(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  // Interactive limits (64 MiB, 2 passes): a sign-in stays well under a
  // second while a stolen hash still costs a guesser that much per try.
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

// The stored text carries its own salt and cost limits, so hashes made earlier still verify after
// the limits in hashPassword change.
bool passwordMatches(const std::string& hashText, const std::string& password) {
  return crypto_pwhash_str_verify(hashText.c_str(), password.data(), password.size()) == 0;
}

std::string base64url(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock adds.
  // 16 bytes need 24 + 1, and without the two '=' the result has 22 characters.
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

std::optional<std::string> fromBase64url(const std::string& text) {
  // Unpadded base64 never has a length of 4k + 1, as one leftover character holds just 6 bits.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string std64 = text;
  for (char& c : std64) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
    else if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const size_t pad = (4 - std64.size() % 4) % 4;
  std64.append(pad, '=');
  std::string out(std64.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(std64.data()), static_cast<int>(std64.size()));
  if (n < 0) return std::nullopt;
  // The decoder counts padding as zero bytes, so they are taken off: 22 characters get 2 pads,
  // decode to 18 bytes and leave 16.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

namespace {

std::string randomBytes(size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return out;
}

}  // namespace

std::string randomToken(size_t bytes) { return base64url(randomBytes(bytes)); }

std::string randomDigits(int n) {
  std::string out;
  while (static_cast<int>(out.size()) < n) {
    // Rejection sampling keeps every digit equally likely.
    const auto b = static_cast<unsigned char>(randomBytes(1)[0]);
    // 250 to 255 are drawn again; kept, they would give the digits 0 to 5 26 byte values each
    // against 25 for the others.
    if (b < 250) out.push_back(static_cast<char>('0' + b % 10));
  }
  return out;
}

std::string randomId(const std::string& prefix) {
  static const char* kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out = prefix + "_";
  for (unsigned char b : randomBytes(16)) out.push_back(kAlphabet[b % 36]);
  return out;
}

// Lengths are compared first because CRYPTO_memcmp reads the same count from both; its time does
// not depend on where the bytes differ.
bool sameBytes(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<Signer> Signer::open(const std::string& dataDir, std::string& error) {
  const std::string file = (std::filesystem::path(dataDir) / "service.key").string();
  std::string key(32, '\0');
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    const ssize_t n = ::read(fd, key.data(), key.size());
    ::close(fd);
    // A short key is an error rather than a reason to make a new one, which would void everything
    // already signed.
    if (n != 32) {
      error = file + " is not a 32-byte key";
      return std::nullopt;
    }
    return Signer(std::move(key));
  }
  key = randomBytes(32);
  // O_EXCL makes this fail if the file exists, so a key that is present but could not be opened
  // above is reported, not overwritten.
  fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 || ::write(fd, key.data(), key.size()) != 32 || ::fsync(fd) != 0) {
    if (fd >= 0) ::close(fd);
    error = "could not write " + file;
    return std::nullopt;
  }
  ::close(fd);
  return Signer(std::move(key));
}

std::string Signer::mac(const std::string& data) const {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string Signer::digest(const std::string& purpose, const std::string& text) const {
  // The NUL marks where the purpose ends, so "ab" with "c" and "a" with "bc" give different
  // digests.
  return mac(purpose + '\0' + text);
}

std::string Signer::signToken(nlohmann::json claims, int64_t expiresAtSec) const {
  claims["exp"] = expiresAtSec;
  const std::string head = base64url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64url(claims.dump());
  return head + "." + base64url(mac(head));
}

// The signature is checked before the payload is decoded or parsed. The header's algorithm is not
// consulted: the check is HMAC-SHA256 whatever it says. Use claims only on Good or Expired, since
// Bad may leave it untouched or partly checked.
Signer::Verdict Signer::verifyToken(const std::string& token, int64_t nowSec, nlohmann::json& claims) const {
  const size_t a = token.find('.');
  const size_t b = a == std::string::npos ? a : token.find('.', a + 1);
  if (b == std::string::npos || token.size() > 4096) return Verdict::Bad;
  auto sig = fromBase64url(token.substr(b + 1));
  if (!sig || !sameBytes(*sig, mac(token.substr(0, b)))) return Verdict::Bad;
  auto payload = fromBase64url(token.substr(a + 1, b - a - 1));
  if (!payload) return Verdict::Bad;
  claims = nlohmann::json::parse(*payload, nullptr, false);
  // The object test must come first, as indexing an array or a number by name throws. A missing
  // exp is inserted as null and so fails the integer test.
  if (!claims.is_object() || !claims["exp"].is_number_integer()) return Verdict::Bad;
  // A token whose exp equals nowSec has already expired.
  return claims["exp"].get<int64_t>() <= nowSec ? Verdict::Expired : Verdict::Good;
}

}  // namespace brisko::service
