#pragma once
// The service's secrets and what it makes from them: password hashes
// (Argon2id through libsodium), signed identity tokens, keyed digests of
// refresh tokens, codes and keys (so the database never holds one that
// works), and random values.
//
// Thread: every function may be called from any thread.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brisko::service {

// libsodium's Argon2id text (algorithm, cost, salt and hash); the password
// itself is wiped from the hashing buffer.
std::string hashPassword(const std::string& password);
bool passwordMatches(const std::string& hashText, const std::string& password);

// `bytes` random bytes as unpadded base64url text.
std::string randomToken(size_t bytes);
// `n` random decimal digits ("048213").
std::string randomDigits(int n);
// A random id with a readable prefix ("u_3kq…").
std::string randomId(const std::string& prefix);

std::string base64url(const std::string& bytes);
std::optional<std::string> fromBase64url(const std::string& text);

class Signer {
 public:
  // The 32-byte key in `<dataDir>/service.key`, made (0600) on first use.
  // An empty answer and `error` set when it cannot be read or written.
  static std::optional<Signer> open(const std::string& dataDir, std::string& error);

  // An identity token: a JSON Web Token (HS256) carrying `claims` and `exp`.
  std::string signToken(nlohmann::json claims, int64_t expiresAtSec) const;
  enum class Verdict { Good, Expired, Bad };
  // The claims of a token this service signed and that is unexpired at `nowSec`.
  Verdict verifyToken(const std::string& token, int64_t nowSec, nlohmann::json& claims) const;

  // HMAC-SHA256 of `purpose` and `text` under the key: 32 raw bytes. What
  // the database keeps in place of a token, code or key.
  std::string digest(const std::string& purpose, const std::string& text) const;

 private:
  explicit Signer(std::string key) : key_(std::move(key)) {}
  std::string mac(const std::string& data) const;
  std::string key_;  // constant after construction
};

// Equal in constant time.
bool sameBytes(const std::string& a, const std::string& b);

}  // namespace brisko::service
