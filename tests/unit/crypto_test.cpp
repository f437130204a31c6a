// The vault's primitives against published vectors (Project Wycheproof).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/json.hpp"
#include "core/vault/vault_crypto.hpp"
#include "platform/crypto/crypto.hpp"

namespace brisko {
namespace {

// A fixture that doesn't parse is reported by its name and comes back as null.
Json fixture(const std::string& name) {
  std::ifstream f(std::string(BRISKO_SOURCE_DIR) + "/tests/fixtures/" + name);
  std::stringstream ss;
  ss << f.rdbuf();
  auto parsed = parseJson(ss.str());
  EXPECT_TRUE(parsed.ok()) << name;
  return parsed.ok() ? parsed.value() : Json();
}

crypto::Bytes hex(const Json& v) { return crypto::hexDecode(v.get<std::string>()).value(); }

TEST(Crypto, Pbkdf2MatchesWycheproof) {
  size_t checked = 0;
  const Json vectors = fixture("wycheproof/pbkdf2_hmacsha256_test.json");
  for (const auto& group : vectors["testGroups"])
    for (const auto& t : group["tests"]) {
      if (t["iterationCount"].get<uint32_t>() > 4096) continue;  // the long ones add time, not coverage
      const auto password = hex(t["password"]);
      // The vectors give the password as hex. It is decoded to bytes first and handed over as
      // text, because the derivation takes its password that way.
      const auto dk = crypto::pbkdf2Sha256(crypto::toText(password), hex(t["salt"]), t["iterationCount"],
                                           t["dkLen"].get<size_t>());
      EXPECT_EQ(crypto::hexEncode(dk), t["dk"].get<std::string>()) << "tcId " << t["tcId"];
      ++checked;
    }
  // Guards the filter above: if it skipped nearly everything, the loop would pass without having
  // tested much.
  EXPECT_GT(checked, 40u);
}

TEST(Crypto, AesGcm256MatchesWycheproofIncludingForgedTags) {
  size_t valid = 0, invalid = 0;
  const Json vectors = fixture("wycheproof/aes_gcm_test.json");
  for (const auto& group : vectors["testGroups"]) {
    // Keeps the groups with a 32-byte key, a 12-byte IV and a 16-byte tag, the sizes the calls in
    // this test are made with.
    if (group["keySize"] != 256 || group["ivSize"] != 96 || group["tagSize"] != 128) continue;
    for (const auto& t : group["tests"]) {
      if (!t["aad"].get<std::string>().empty()) continue;  // the vault uses no associated data
      crypto::Bytes sealed = hex(t["ct"]);
      const auto tag = hex(t["tag"]);
      // The vectors keep ciphertext and tag apart, while aesGcmDecrypt expects the tag straight
      // after the ciphertext.
      sealed.insert(sealed.end(), tag.begin(), tag.end());
      const auto opened = crypto::aesGcmDecrypt(hex(t["key"]), hex(t["iv"]), sealed);
      if (t["result"] == "valid") {
        ASSERT_TRUE(opened) << "tcId " << t["tcId"];
        EXPECT_EQ(crypto::hexEncode(*opened), t["msg"].get<std::string>());
        // GCM gives the same output for the same key, IV and message, so encrypting again must
        // reproduce the vector exactly, tag included.
        EXPECT_EQ(crypto::aesGcmEncrypt(hex(t["key"]), hex(t["iv"]), hex(t["msg"])), sealed);
        EXPECT_EQ(crypto::aesGcmEncryptToBase64(hex(t["key"]), hex(t["iv"]), crypto::toText(hex(t["msg"]))),
                  crypto::base64Encode(sealed));
        ++valid;
      } else if (t["result"] == "invalid") {
        EXPECT_FALSE(opened) << "tcId " << t["tcId"];
        ++invalid;
      }
    }
  }
  EXPECT_GT(valid, 5u);
  EXPECT_GT(invalid, 5u);
}

// The sliced encryption straight into base64 must equal encrypting whole and
// encoding after, at every length around its slice and padding edges.
TEST(Crypto, EncryptingIntoBase64EqualsEncryptingThenEncoding) {
  const auto key = crypto::randomBytes(32);
  const auto iv = crypto::randomBytes(12);
  // 49152 is a multiple of 3 and of the 16-byte AES block, so a full slice turns into base64
  // without padding in the middle. The lengths one or two bytes off it leave the other remainders.
  const size_t slice = 3 * 16 * 1024;
  for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{17}, slice - 1, slice, slice + 1, slice + 2,
                   2 * slice, 2 * slice + 16, 5 * slice + 7}) {
    std::string text(n, '\0');
    // 7919 is odd, so every run of 256 positions holds each byte value once, including zero and
    // the bytes above 0x7f that are not plain text.
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>((i * 7919) & 0xff);
    const auto whole = crypto::aesGcmEncrypt(key, iv, crypto::toBytes(text));
    ASSERT_TRUE(whole) << n;
    const auto b64 = crypto::aesGcmEncryptToBase64(key, iv, text);
    EXPECT_EQ(b64, crypto::base64Encode(*whole)) << n;
    EXPECT_EQ(crypto::aesGcmDecryptFromBase64(key, iv, *b64), text) << n;
    // Any changed character, in the text or in the tag, opens nothing.
    for (size_t at : {size_t{0}, b64->size() / 2, b64->size() - 5}) {
      std::string damaged = *b64;
      // The new character always differs from the old one and is still valid base64, so the
      // refusal has to come from the tag and not from the decoding.
      damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
      EXPECT_FALSE(crypto::aesGcmDecryptFromBase64(key, iv, damaged)) << n << " at " << at;
    }
  }
  EXPECT_FALSE(crypto::aesGcmDecryptFromBase64(key, iv, "not base64"));
  // Decodes properly, but to 3 bytes, fewer than a tag alone takes.
  EXPECT_FALSE(crypto::aesGcmDecryptFromBase64(key, iv, "AAAA"));
  // A 16-byte key is refused rather than used for AES-128.
  EXPECT_FALSE(crypto::aesGcmEncryptToBase64(crypto::Bytes(16), iv, "x"));
}

// A save writes its copy as the snapshot is written, in slices of any
// length; the text must be the same as one encryption of the whole.
TEST(Crypto, EncryptingSlicesOfAnyLengthEqualsEncryptingWhole) {
  const auto key = crypto::randomBytes(32);
  const auto iv = crypto::randomBytes(12);
  std::string text(200000, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>((i * 7919) & 0xff);
  const std::string whole = *crypto::aesGcmEncryptToBase64(key, iv, text);
  for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}, size_t{49151}, size_t{49153}, text.size()}) {
    crypto::GcmBase64Encryptor e(key, iv);
    std::string out;
    for (size_t at = 0; at < text.size(); at += step) ASSERT_TRUE(e.update(text.substr(at, step), out)) << step;
    ASSERT_TRUE(e.finish(out)) << step;
    EXPECT_EQ(out, whole) << step;
  }
  crypto::GcmBase64Encryptor none(crypto::Bytes(16), iv);
  std::string out;
  EXPECT_FALSE(none.update("x", out) && none.finish(out));
}

// Storage hands the ciphertext over in slices of whatever length it read;
// the tag is the last 16 bytes however the slices fall around it.
TEST(Crypto, DecryptingSlicesOfAnyLengthEqualsDecryptingWhole) {
  const auto key = crypto::randomBytes(32);
  const auto iv = crypto::randomBytes(12);
  for (size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{100}, size_t{5000}}) {
    std::string text(n, 'x');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>((i * 131) & 0xff);
    const std::string b64 = *crypto::aesGcmEncryptToBase64(key, iv, text);
    for (size_t quads : {size_t{1}, size_t{2}, size_t{5}, size_t{6}, size_t{1000}}) {
      crypto::SecretBuffer plain(b64.size());
      crypto::GcmBase64Decryptor d(key, iv, plain);
      bool fed = true;
      for (size_t at = 0; at < b64.size(); at += 4 * quads) fed = fed && d.update(b64.substr(at, 4 * quads));
      ASSERT_TRUE(fed) << n << " in slices of " << quads;
      ASSERT_TRUE(d.finish()) << n << " in slices of " << quads;
      EXPECT_EQ(plain.view(), text) << n << " in slices of " << quads;
    }
    // A wrong key opens nothing and leaves nothing readable behind.
    crypto::SecretBuffer plain(b64.size());
    crypto::GcmBase64Decryptor wrong(crypto::randomBytes(32), iv, plain);
    (void)wrong.update(b64);
    EXPECT_FALSE(wrong.finish()) << n;
    EXPECT_EQ(plain.size(), 0u);
  }
  // More text than the buffer holds is refused, not written past its end.
  crypto::SecretBuffer small(8);
  crypto::GcmBase64Decryptor d(key, iv, small);
  EXPECT_FALSE(d.update(*crypto::aesGcmEncryptToBase64(key, iv, std::string(64, 'y'))));
}

TEST(Crypto, VaultDerivationUsesSixHundredThousandIterationsOverUtf8) {
  // Cross-check figures computed with a browser-grade PBKDF2 for 600,000 iterations.
  const auto salt = crypto::hexDecode("a1b2c3d4e5f60718293a4b5c6d7e8f90").value();
  // Runs the full count, which the vector test above leaves out with its limit of 4096. The
  // password is not ASCII, so the result also depends on its exact UTF-8 bytes.
  EXPECT_EQ(crypto::hexEncode(crypto::pbkdf2Sha256("पासवर्ड-₹१२३", salt, 600000, 32)),
            "a666a0748041459cd0973e899d8ea28cda23393b07b8cc12d24d04d26f7c9348");
}

TEST(Crypto, Base64RoundTripsAndRefusesGarbage) {
  for (size_t n = 0; n < 40; ++n) {
    const auto bytes = crypto::randomBytes(n);
    EXPECT_EQ(crypto::base64Decode(crypto::base64Encode(bytes)), bytes);
  }
  EXPECT_EQ(crypto::base64Encode(crypto::toBytes("Man")), "TWFu");
  EXPECT_EQ(crypto::base64Encode(crypto::toBytes("Ma")), "TWE=");
  for (const char* bad : {"TWF", "TW=u", "T@Fu", "TQ==TWFu", "TWFu=Q==", "====", "TWF\x80", "A===", "TWFuTWFu TWE"})
    EXPECT_FALSE(crypto::base64Decode(bad)) << bad;
  // Every byte value that is not one of the 64 characters is refused in every place of a quad.
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    if (std::isalnum(static_cast<unsigned char>(c)) || ch == '+' || ch == '/') continue;
    for (int at = 0; at < 4; ++at) {
      std::string text = "TWFuTWFu";
      text[static_cast<size_t>(at)] = ch;
      EXPECT_FALSE(crypto::base64Decode(text)) << c << " at " << at;
    }
  }
}

TEST(VaultKeys, JoinSplitAndKeyIds) {
  const std::string a = randomKeyB64(), b = randomKeyB64();
  // Joining and splitting must return the same two keys in the same order. Joining with an empty
  // second key, further down, gives the first key back unchanged.
  const KeyPair both = splitKeys(joinKeys(a, b));
  EXPECT_EQ(both.sk, a);
  EXPECT_EQ(both.ok, b);
  const KeyPair single = splitKeys(a);  // a 32-byte key has no owner key
  EXPECT_EQ(single.sk, a);
  EXPECT_FALSE(single.ok);
  EXPECT_EQ(joinKeys(a, ""), a);
  EXPECT_EQ(keyId(a).size(), 16u);
  EXPECT_NE(keyId(a), keyId(b));
}

TEST(VaultKeys, WrongSecretsAndRecoveryAnswersInAnyCase) {
  VaultCrypto vc;
  const std::string salt = newSalt();
  auto sealed = vc.encryptVault("123456", salt, "{\"x\":1}");
  ASSERT_TRUE(sealed);
  EXPECT_FALSE(vc.decryptVault("654321", salt, *sealed));
  uint32_t used = 0;
  // The last argument receives the iteration count the vault was opened with, which must be the
  // current one for a vault just sealed.
  EXPECT_EQ(vc.decryptVault("123456", salt, *sealed, &used), "{\"x\":1}");
  EXPECT_EQ(used, kVaultIterations);

  const std::string key = randomKeyB64();
  auto wrapped = vc.wrapRecoveryKey("Lakshmi", salt, key);
  ASSERT_TRUE(wrapped);
  // Spaces around the answer and its letter case don't matter, but the spelling does, as the next
  // check shows.
  EXPECT_EQ(vc.unwrapRecoveryKey("  lakshmi ", salt, *wrapped), key);
  EXPECT_FALSE(vc.unwrapRecoveryKey("Laxmi", salt, *wrapped));
}

}  // namespace
}  // namespace brisko
