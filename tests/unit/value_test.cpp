// Records: what the reader keeps, what the writer gives back, and what the
// reading interface answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "core/json.hpp"
#include "core/state.hpp"
#include "generator.hpp"

namespace brisko {
namespace {

// A failed parse is reported with EXPECT and answered with nullRecord(), because ASSERT cannot be
// used in a function that returns a value. Callers dereference the result at once, so a bad text
// shows up as a named failure and the test runs on.
RecordPtr read(std::string_view text) {
  auto r = parseRecord(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? r.value() : nullRecord();
}

TEST(Records, WriteBackAsJavaScriptWould) {
  // 300 bytes is past 255, so this text's length does not fit the one-byte prefix.
  const std::string longText(300, 'x');
  // Numbers are written in JavaScript's shortest form that reads back to the same double.
  // 9007199254740993 is 2^53 + 1, which no double holds, so it comes out as 9007199254740992.
  // Exponents begin at 1e21, and -0 loses its sign.
  const struct {
    std::string text, written;
  } cases[] = {
      {R"({"b":1,"a":2,"c":{"z":[],"y":{}}})", R"({"b":1,"a":2,"c":{"z":[],"y":{}}})"},  // key order kept
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},  // a repeated name: first place, last value
      {R"( [ 1 , true , false , null , "" ] )", R"([1,true,false,null,""])"},
      {R"(["123456","1234567"])", R"(["123456","1234567"])"},  // inline and out-of-line texts
      {R"(["tab\tquote\"slash\/back\\nul\u0000é\u00e9😀\ud83d\ude00"])",
       R"(["tab\tquote\"slash/back\\nul\u0000éé😀😀"])"},
      {R"([-0,0.0,1e21,1e-7,1.5e1,100,0.1,1E+2,123456789012345678901234567890])",
       R"([0,0,1e+21,1e-7,15,100,0.1,100,1.2345678901234568e+29])"},
      {R"([1e400,-1e400,1e-400])", R"([null,null,0])"},  // beyond a double: ±Infinity and 0, as JSON.parse reads them
      {R"([0.1234567890123456789, 9007199254740993, 1.7976931348623157e308])",
       R"([0.12345678901234568,9007199254740992,1.7976931348623157e+308])"},
      {"[\"" + longText + "\"]", "[\"" + longText + "\"]"},
      {R"("just a text")", R"("just a text")"},
      {"7", "7"},
  };
  for (const auto& c : cases) {
    const std::string& written = c.written;
    EXPECT_EQ(toJsonText(*read(c.text)), written) << c.text;
    // The general library's values written by the same writer agree.
    EXPECT_EQ(toJsonText(parseJson(c.text).value()), written) << c.text;
  }
}

TEST(Records, TextsOfEveryLengthKeepTheirBytes) {
  // Around the inline limit (six bytes) and the one-byte length prefix (255).
  for (size_t n : {0, 1, 5, 6, 7, 8, 253, 254, 255, 256, 70000}) {
    std::string s;
    // The letters cycle, so a text that is cut short or read from a shifted place no longer
    // compares equal.
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
    // The member after the text is there to catch a wrong length: if the reader steps over too few
    // or too many bytes, "after" is not found or is not 1. The longest case, 70000, does not fit
    // in 16 bits either.
    const RecordPtr r = makeRecord(Json{{"s", s}, {"after", 1}});
    EXPECT_EQ((*r)["s"].string(), s) << n;
    EXPECT_EQ((*r)["after"], 1) << n;
    EXPECT_EQ(toJson(*r), (Json{{"s", s}, {"after", 1}})) << n;
  }
}

TEST(Records, BadTextIsRefusedWithItsPlace) {
  // Each case checks a part of the message, not the whole of it. In the first, the comma is column
  // 7 and the closing brace where a name should start is column 8, so the place given is that of
  // the character that cannot be accepted.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"{\"a\":1,}", "line 1, column 8"},
      {"[1,2", "ends inside a list"},
      {"\"\\ud800\"", "unpaired surrogate"},
      {"\"\xff\"", "not UTF-8"},
      {"{\"a\":01}", "expected ',' or '}' in an object"},  // no leading zeros
      {"[1]x", "unexpected text after the value"},
      {"", "ends where a value should start"},
  };
  for (const auto& c : cases) {
    auto r = parseRecord(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error().find(c.says), std::string::npos) << c.text << ": " << r.error();
    // Both readers must refuse the same texts; otherwise a document could load through one path
    // and fail through the other.
    EXPECT_FALSE(parseJson(c.text).ok()) << c.text;
  }
  // One level too many must fail. Dropping the first and last character takes one bracket from
  // each side, which leaves exactly kMaxNesting levels, and that must still be read.
  std::string deep(kMaxNesting + 1, '[');
  deep += std::string(kMaxNesting + 1, ']');
  EXPECT_FALSE(parseRecord(deep).ok());
  EXPECT_TRUE(parseRecord(deep.substr(1, deep.size() - 2)).ok());
}

TEST(Records, AMissingMemberIsNotNull) {
  const RecordPtr r = read(R"({"name":"Tea","gone":null,"qty":2,"tags":["a","b"],"on":true})");
  const Value& v = *r;
  EXPECT_TRUE(v["gone"].is_null());
  EXPECT_TRUE(v["gone"].exists());
  // A missing member is a third state, neither null nor a value: exists() and is_null() are both
  // false for it, while a member holding null answers true to both. Code that tests only is_null()
  // therefore does not notice an absent name.
  EXPECT_FALSE(v["never"].exists());
  EXPECT_FALSE(v["never"].is_null());
  EXPECT_EQ(v.find("never"), nullptr);
  EXPECT_EQ(field(v, "never"), nullptr);
  EXPECT_EQ(textField(v, "gone"), "");
  // The answer for a missing number is NaN, which is unequal even to itself, so it has to be
  // tested with isnan.
  EXPECT_TRUE(std::isnan(numberField(v, "never")));
  EXPECT_EQ(v.value("qty", 0), 2);
  EXPECT_EQ(v.value("name", 0), 0);  // of another kind: the fallback
  EXPECT_EQ(v.value("name", "none"), "Tea");
  EXPECT_EQ(v.value("never", "none"), "none");
  EXPECT_TRUE(truthy(v.find("on")));
  EXPECT_FALSE(truthy(v.find("gone")));
  // Only the strict forms throw: at() for a name that is absent, get() for a value of another
  // kind. operator[], find() and value() answer without throwing.
  EXPECT_THROW((void)v.at("never"), std::out_of_range);
  EXPECT_THROW((void)v["name"].get<double>(), std::domain_error);
  EXPECT_EQ(v["tags"][1], "b");
  // An index past the end answers like a missing name.
  EXPECT_FALSE(v["tags"][2].exists());
  EXPECT_EQ(v["tags"].size(), 2u);
  EXPECT_EQ(v["qty"].size(), 1u);  // a single value counts as one, as in the general library
  EXPECT_EQ(Value::null().size(), 0u);
}

TEST(Records, MembersComeInOrderAndCompareDeeply) {
  const RecordPtr a = read(R"({"z":1,"a":[1,{"k":"v"}],"m":"text of some length"})");
  std::vector<std::string> keys;
  for (const auto& [key, value] : a->items()) keys.emplace_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  // Numbers compare by value and not by spelling, so 1 equals 1.0.
  EXPECT_TRUE(*a == *read(R"({"z":1.0,"a":[1,{"k":"v"}],"m":"text of some length"})"));
  EXPECT_FALSE(*a == *read(R"({"a":[1,{"k":"v"}],"z":1,"m":"text of some length"})"));  // order counts, as in JSON text
  EXPECT_FALSE(*a == *read(R"({"z":1,"a":[1,{"k":"w"}],"m":"text of some length"})"));
  // A value inside a record can be made into a record of its own, here the list under "a".
  const RecordPtr copy = makeRecord((*a)["a"]);
  EXPECT_EQ(toJsonText(*copy), R"([1,{"k":"v"}])");
  EXPECT_FALSE(copy == a);
  // A Key made beforehand must find the same member as the plain name does.
  static const Key kM{"m"};
  EXPECT_EQ(a->find(kM)->string(), "text of some length");
}

TEST(Records, WholeNumbersReadIntoAnyTypeWithoutOverflow) {
  const RecordPtr r = read(R"([1e300,-1e300,2.9,-2.9])");
  // Converting a double that is out of range straight to an integer is undefined in C++, so get()
  // has to clamp: 1e300 gives the largest int. Fractions are cut toward zero, so -2.9 gives -2 and
  // not -3.
  EXPECT_EQ((*r)[0].get<int>(), std::numeric_limits<int>::max());
  EXPECT_EQ((*r)[1].get<int64_t>(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ((*r)[2].get<int>(), 2);
  EXPECT_EQ((*r)[3].get<int>(), -2);
  EXPECT_EQ((*r)[2].get<double>(), 2.9);
}

TEST(Records, LookingUpANameNoRecordHasAddsNothing) {
  // The count is taken before the parse, which may add "name" and nothing else. The bound is "at
  // most one more", since the name may already be known from a record made earlier in the same
  // process.
  const size_t before = internedKeyCount();
  const RecordPtr r = read(R"({"name":"x"})");
  for (int i = 0; i < 100; ++i) EXPECT_FALSE((*r)["made up " + std::to_string(i)].exists());
  EXPECT_EQ(findKey("made up 7"), kNoKey);
  EXPECT_LE(internedKeyCount(), before + 1);
}

TEST(Records, ThreadsShareRecordsAndNames) {
  const RecordPtr shared = read(R"({"shared":[1,2,3]})");
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // Each thread gets its own copy of t, because the loop changes the variable while threads are
  // running. The rest is captured by reference, which holds because all are joined before the test
  // leaves this scope.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        RecordPtr copy = shared;  // counted from several threads at once
        // 300 names per thread, 1200 in all, are first used while the other threads are adding
        // theirs, then met again on later rounds. This exercises both adding a name and finding
        // one under contention.
        const std::string key = "thread" + std::to_string(t) + "_" + std::to_string(i % 300);
        const RecordPtr own = makeRecord(Json{{key, i}, {"shared", toJson((*copy)["shared"])}});
        if ((*own)[key] != i || (*own)["shared"][2] != 3) ++wrong;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(toJsonText(*shared), R"({"shared":[1,2,3]})");
}

// Every generated business reads back into records that write the same
// text, byte for byte, and holds no more memory than about its text.
TEST(Records, GeneratedBusinessesReadBackToTheSameSnapshot) {
  for (const auto& [seed, scale] : {std::pair{1, 0.02}, {2, 0.02}, {3, 0.05}, {42, 0.2}}) {
    const State generated = bench::generateBusiness(static_cast<uint64_t>(seed), scale);
    const std::string text = businessSnapshot(generated);
    auto fields = readBusinessSnapshot(text);
    ASSERT_TRUE(fields.ok()) << seed;
    const State back = initialState().with(fields.value());
    EXPECT_EQ(businessSnapshot(back), text) << "seed " << seed << " scale " << scale;
    // Written in slices (as a save writes it), the pieces join into the same text.
    std::string sliced;
    size_t slices = 0;
    ASSERT_TRUE(writeBusinessSnapshot(back, [&](std::string_view piece) {
      sliced.append(piece);
      ++slices;
      return true;
    }));
    EXPECT_EQ(sliced, text) << seed;
    // The shift gives the whole mebibytes in the text: 3.5 MiB asks for at least 3 pieces, and a
    // text under 1 MiB asks for none. A large business must not arrive as one piece.
    EXPECT_GE(slices, text.size() >> 20) << seed;
    // The general library's values give the same text too.
    EXPECT_EQ(toJsonText(parseJson(text).value()), text) << seed;
    // The sum takes each field's own value, each record of a list and the pointer the list holds
    // to it. For 2 MiB of text it must stay below 3 MiB.
    size_t bytes = 0;
    for (const auto& [name, f] : fields.value()) {
      bytes += f.value.bytes();
      if (f.list)
        for (const RecordPtr& r : *f.list) bytes += r.bytes() + sizeof(RecordPtr);
    }
    EXPECT_LT(static_cast<double>(bytes), 1.5 * static_cast<double>(text.size())) << seed;
  }
}

}  // namespace
}  // namespace brisko
