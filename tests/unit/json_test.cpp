// The JSON writer prints what JavaScript's JSON.stringify prints.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json.hpp"

namespace brisko {
namespace {

// The cases sit on both sides of the points where JavaScript changes notation: 0.000001 and 1e20
// are written out in full, 1e-7 and 1e21 with an exponent. Negative zero loses its sign, and NaN
// and infinity become null because JSON has no form for them.
TEST(JsonWriter, NumbersReadAsJavaScriptWritesThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {5.0, "5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {-0.0, "0"},
      {123456.78, "123456.78"},
      {-1234.5, "-1234.5"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {123e20, "1.23e+22"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsNumberText(c.value), c.text) << c.text;
}

TEST(JsonWriter, IntegersBeyondTwoToThe53AreWrittenAsDoubles) {
  // 2^53 + 1 lies halfway between two doubles and rounds to the even one, hence a last digit of 2
  // instead of 3.
  EXPECT_EQ(toJsonText(Json(int64_t{9007199254740993})), "9007199254740992");
  // The shortest digits that name this double are 12345678901234567, and zeros fill the remaining
  // places because the value is below 1e21.
  EXPECT_EQ(toJsonText(Json(uint64_t{12345678901234567890u})), "12345678901234567000");
  EXPECT_EQ(toJsonText(Json(int64_t{-42})), "-42");
}

TEST(JsonWriter, StringsAreEscapedLikeStringify) {
  // The slash ends the \x01 escape and also shows that a slash is written as it is.
  EXPECT_EQ(toJsonText(Json("a\"b\\c\n\t\x01/")), R"("a\"b\\c\n\t\u0001/")");
  EXPECT_EQ(toJsonText(Json("₹ हिन्दी")), "\"₹ हिन्दी\"");
  // A byte that is not UTF-8 becomes U+FFFD rather than breaking the text.
  EXPECT_EQ(toJsonText(Json(std::string("a\xff" "b"))), "\"a\xEF\xBF\xBD" "b\"");
}

TEST(JsonWriter, KeyOrderIsKeptAndPrettyFormMatchesStringifyWithIndent) {
  auto parsed = parseJson(R"({"z":1,"a":[],"m":{"k":[1,{"x":null}]},"e":{}})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(toJsonText(parsed.value()), R"({"z":1,"a":[],"m":{"k":[1,{"x":null}]},"e":{}})");
  EXPECT_EQ(toPrettyJson(parsed.value()),
            "{\n  \"z\": 1,\n  \"a\": [],\n  \"m\": {\n    \"k\": [\n      1,\n      {\n        \"x\": null\n"
            "      }\n    ]\n  },\n  \"e\": {}\n}");
}

TEST(JsonParser, InvalidTextIsAnErrorWithAPosition) {
  // The brackets are never closed, and the text is far longer than 200 bytes, so a message that
  // quoted its whole input would fail the length check below.
  const std::string deep(1001, '[');
  for (const std::string& bad : std::vector<std::string>{"", "{", "[1,]", "{\"a\" 1}", "nul", "1x", "\"\\ud800\"", "01", "1.", ".5", "-", "+1",
                          "\"a\\x\"", "\"tab\there\"", "\"\xff\"", "\"\xC0\xAF\"", "[1] 2", "{\"a\":1,}", deep}) {
    auto r = parseJson(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_LT(r.error().size(), 200u);
    EXPECT_NE(r.error().find("not valid JSON"), std::string::npos) << r.error();
  }
  // Columns count from 1: the bracket is 1, the digit 2, the comma 3, and the closing bracket that
  // cannot follow it is 4.
  EXPECT_NE(parseJson("[1,]").error().find("line 1, column 4"), std::string::npos);
}

TEST(JsonParser, ReadsWhatJsonParseReads) {
  // The second "b" replaces the value of the first but keeps its place in front of "a". The
  // surrogate pair joins into one emoji, and "big" does not fit 64 bits, so it is held as a
  // double.
  auto r = parseJson(R"( {"b":1,"a":"x\u00e9\ud83d\ude00\n","b":2,"n":-0.5e2,"big":123456789012345678901234,
                          "i":-42,"list":[true,false,null,{}]} )");
  ASSERT_TRUE(r.ok()) << r.error();
  const Json& v = r.value();
  EXPECT_EQ(toJsonText(v), "{\"b\":2,\"a\":\"xé😀\\n\",\"n\":-50,\"big\":1.2345678901234569e+23,\"i\":-42,"
                           "\"list\":[true,false,null,{}]}");
  EXPECT_TRUE(v["i"].is_number_integer());
}

// Blank text and null count as 0 and hex text is read, while trailing letters give NaN. "inf" must
// give NaN too, although C's own number parsing accepts it.
TEST(JsonNumbers, NumberCoercionFollowsJavaScript) {
  const struct {
    Json value;
    double expected;  // NaN compares specially below
  } cases[] = {
      {Json(" 12.5 "), 12.5}, {Json(""), 0},       {Json("12abc"), NAN}, {Json(nullptr), 0},
      {Json(true), 1},        {Json("0x1f"), 31},  {Json("-3"), -3},     {Json("+4"), 4},
      {Json("inf"), NAN},     {Json("1e3"), 1000}, {Json::array(), NAN}, {Json("+-1"), NAN},
  };
  for (const auto& c : cases) {
    const double got = jsNumber(c.value);
    // NaN is not equal to itself, so an equality check could never pass for these cases.
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(got)) << c.value.dump();
    else EXPECT_EQ(got, c.expected) << c.value.dump();
  }
}

}  // namespace
}  // namespace brisko
