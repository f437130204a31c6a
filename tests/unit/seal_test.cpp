// The staff copy written as it is sealed: the same text the sealed state
// gives, boxes reused while records stay the same, and every box opening
// back to the owner's business.
#include <gtest/gtest.h>

#include <regex>

#include "core/vault/seal.hpp"
#include "generator.hpp"

namespace brisko {
namespace {

// The text with every box's value blanked: boxes are sealed under fresh IVs.
std::string withoutBoxes(const std::string& text) {
  static const std::regex box(R"re("_o":"[^"]*")re");
  return std::regex_replace(text, box, R"("_o":"")");
}

State ownerBusiness() {
  State s = bench::generateBusiness(3, 0.01);
  Json profile = toJson(s.value("business"));
  profile["smtpPass"] = "mail-secret";
  profile["securityQuestion"] = {{"id", "pet"}, {"answer", "Moti"}};
  return s.with({{"business", Field::of(profile)},
                 {"salaries", Field::of(makeList({makeRecord({{"id", "sal_1"}, {"staffId", "st_1"}, {"amount", 23456}})}))},
                 {"staff", Field::of(makeList({makeRecord({{"id", "st_1"}, {"name", "Ravi"}, {"salary", 18000}}),
                                               makeRecord({{"id", "st_2"}, {"name", "Asha"}})}))}});
}

TEST(Sealing, TheStaffCopyWrittenAsItIsSealedIsTheSealedStateItself) {
  const State business = ownerBusiness();
  VaultCrypto vc;
  const std::string ownerKey = randomKeyB64();
  Sealer streaming, whole;
  std::string streamed;
  ASSERT_TRUE(streaming.writeSealed(vc, ownerKey, business, [&](std::string_view piece) {
    streamed.append(piece);
    return true;
  }));
  const std::string sealed = businessSnapshot(whole.seal(vc, ownerKey, business));
  EXPECT_TRUE(withoutBoxes(streamed) == withoutBoxes(sealed));  // (texts of a whole business: not printed)
  for (const char* secret : {"mail-secret", "Moti", "23456", "18000"}) EXPECT_EQ(streamed.find(secret), std::string::npos);

  // Records unchanged, nothing sealed again: the same boxes, the same text
  // (the profile, one record, is sealed afresh each time).
  std::string again;
  ASSERT_TRUE(streaming.writeSealed(vc, ownerKey, business, [&](std::string_view piece) {
    again.append(piece);
    return true;
  }));
  const auto afterProfile = [](const std::string& text) { return text.substr(text.find(R"(,"staff":)")); };
  EXPECT_TRUE(afterProfile(again) == afterProfile(streamed));

  // With the owner key every box opens back to the business (members may
  // come back in another order; their values are the same).
  auto opened = openSealed(vc, ownerKey, readBusinessSnapshot(streamed).value());
  EXPECT_EQ(nlohmann::json::parse(businessSnapshot(initialState().with(opened.fields))),
            nlohmann::json::parse(businessSnapshot(business)));
}

}  // namespace
}  // namespace brisko
