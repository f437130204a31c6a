// Reading stored vault records without copying their encrypted texts: every
// form a record may be written in must give the same members as the strict
// parser, and a damaged record must be refused.
#include <gtest/gtest.h>

#include "core/vault/stored_record.hpp"

namespace brisko {
namespace {

std::string text(std::optional<CipherView> c) {
  return c ? std::string(c->iv) + "|" + std::string(c->data) : "none";
}

TEST(StoredRecord, ReadsEveryFormLikeTheStrictParser) {
  struct Case {
    const char* name;
    const char* record;
    const char* owner;  // iv|data, or "none"
    const char* staff;
    const char* top;
  };
  const Case cases[] = {
      {"as this program writes it",
       R"({"v":2,"salt":"c2FsdA==","owner":{"iv":"aXY=","data":"T1dORVI="},"staff":{"iv":"aXYy","data":"U1RBRkY="},"wraps":{},"ownerWrap":{"iv":"dw==","data":"V1JBUA=="},"jw":{"owner":{"seq":3,"srv":0},"staff":{"seq":3,"srv":0}}})",
       "aXY=|T1dORVI=", "aXYy|U1RBRkY=", "none"},
      {"indented, members reordered, data first",
       "{\n  \"staff\" : { \"data\": \"U1RBRkY=\", \"iv\": \"aXYy\" },\n  \"owner\": {\"iv\":\"aXY=\",\"data\":\"T1dORVI=\"},\n  \"v\": 2\n}",
       "aXY=|T1dORVI=", "aXYy|U1RBRkY=", "none"},
      {"escaped slash in base64", R"({"v":2,"owner":{"iv":"aXY=","data":"a\/b+"}})", "aXY=|a/b+", "none", "none"},
      {"staff copy absent (null)", R"({"v":2,"owner":{"iv":"aXY=","data":"T1dORVI="},"staff":null})",
       "aXY=|T1dORVI=", "none", "none"},
      {"the old single-copy layout", R"({"iv":"aXY=","data":"T0xE","salt":"c2FsdA=="})", "none", "none", "aXY=|T0xE"},
      {"a repeated member takes the last value",
       R"({"owner":{"iv":"MQ==","data":"MQ=="},"owner":{"iv":"Mg==","data":"Mg=="}})", "Mg==|Mg==", "none", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = StoredRecord::parse(c.record);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(text(record->cipher("owner")), c.owner);
    EXPECT_EQ(text(record->cipher("staff")), c.staff);
    EXPECT_EQ(text(record->topLevelCipher()), c.top);
    // The small members equal the strict parser's, without the encrypted copies.
    Json expected = parseJson(c.record).value();
    for (const char* big : {"owner", "staff", "data"}) expected.erase(big);
    EXPECT_EQ(record->small(), expected);
  }
}

TEST(StoredRecord, RefusesDamagedText) {
  const char* damaged[] = {
      "",
      "[]",
      "null",
      R"({"v":2,"owner":{"iv":"aXY=","data":"T1dO)",          // cut off inside the copy
      R"({"v":2,"owner":{"iv":"aXY=","data":"T1dORVI="})",    // object not closed
      R"({"v":2,"salt":"c2FsdA=="} trailing)",
      R"({"v":2 "salt":"c2FsdA=="})",                          // missing comma
      R"({"v":2,"salt":tru})",                                 // bad literal
      R"({"v":2,"jw":{"owner":{"seq":1,}}})",                  // bad small member
      R"({v:2})",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(StoredRecord::parse(text).has_value());
  }
}

TEST(StoredRecord, ViewsOutliveAMove) {
  std::string big(100000, 'A');
  auto record = StoredRecord::parse(R"({"owner":{"iv":"aXY=","data":")" + big + R"("}})");
  ASSERT_TRUE(record.has_value());
  StoredRecord moved = std::move(*record);
  record.reset();
  EXPECT_EQ(moved.cipher("owner")->data, big);
}

}  // namespace
}  // namespace brisko
