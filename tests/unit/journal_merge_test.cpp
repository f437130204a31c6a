// The three-way merge of business data edited on two devices.
#include <gtest/gtest.h>

#include "core/journal/merge.hpp"
#include "core/json.hpp"

namespace brisko {
namespace {

// A value from JSON text; nullptr stands for a value that is not there.
RecordPtr valueOf(const char* text) {
  if (!text) return nullptr;
  // Checked with EXPECT because ASSERT can't be used in a function that returns a value. Text that
  // fails to parse marks the test as failed and then goes on as an absent value.
  auto parsed = parseRecord(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? parsed.value() : nullptr;
}

// The result refers into the record r holds, so the caller must keep r alive while using it.
// expectMerges does so by naming its three records.
const Value& orAbsent(const RecordPtr& r) { return r ? *r : Value::absent(); }

// One row of a table. The texts are JSON, so a string needs its own quotes: "5" is the number five
// and R"("5")" is a text.
struct MergeCase {
  const char* rule;
  const char* base;
  const char* local;
  const char* remote;
  Prefer prefer;
  // The name the value stands under, and below it the name one level up, empty if there is none.
  // Together they decide the rule: qty counts under batches but not under lines.
  const char* key;
  const char* parent;
  const char* expected;  // nullptr: the merged value is absent
};

void expectMerges(const MergeCase& c) {
  // The rows of a table fail at the same source line, so the trace is what tells which rule broke.
  SCOPED_TRACE(c.rule);
  const RecordPtr base = valueOf(c.base), local = valueOf(c.local), remote = valueOf(c.remote);
  const RecordPtr merged = merge(orAbsent(base), orAbsent(local), orAbsent(remote), c.prefer, c.key, c.parent);
  if (!c.expected) {
    // The message is evaluated only when the check fails, which is when merged holds a value, so
    // the dereference never meets a null.
    EXPECT_FALSE(merged) << *merged;
    return;
  }
  // Guards the dereference below. It leaves only this function, so the remaining rows still run.
  ASSERT_TRUE(merged);
  // Comparing texts is stricter than deepEqual, since it also pins the order of an object's
  // members.
  EXPECT_EQ(toJsonText(*merged), c.expected);
}

// Short names for the tables. A lone R is this constant, while R directly before a quote starts a
// raw string.
constexpr Prefer L = Prefer::Local, R = Prefer::Remote;

// Where a side changed, the preference names the side that kept the base. Local 1 equals base 1,
// so remote 2 wins although local is preferred: the preference must not be consulted when only one
// side changed.
TEST(Merge, ASideThatKeptTheBaseTakesTheOtherSidesChange) {
  const MergeCase cases[] = {
      {"local kept the base", "1", "1", "2", L, "price", "", "2"},
      {"remote kept the base", "1", "3", "1", R, "price", "", "3"},
      {"a record unchanged here takes the remote edit", R"({"id":"a","n":1})", R"({"id":"a","n":1})",
       R"({"id":"a","n":2,"m":1})", L, "products", "", R"({"id":"a","n":2,"m":1})"},
      {"member order does not make a change", R"({"a":1,"b":2})", R"({"b":2,"a":1})", R"({"a":1,"b":3})", L, "x", "",
       R"({"a":1,"b":3})"},
      {"removed on the remote side, unchanged here", "5", "5", nullptr, L, "note", "", nullptr},
      {"removed here, unchanged there", "5", nullptr, "5", R, "note", "", nullptr},
      {"nothing on either side", nullptr, nullptr, nullptr, R, "note", "", nullptr},
  };
  for (const auto& c : cases) expectMerges(c);
}

// A counter becomes local + remote - base: 22 + 7 - 10 = 19. Equal sides count too, 4 + 4 - 5 = 3,
// so a shortcut that returns either of two equal sides would lose a sale. 1.1 + 1.2 - 1 needs the
// rounding, as binary fractions leave a tail. Without a numeric base there is no difference to
// add, and the preferred side is taken.
TEST(Merge, CountersAddUpBothSidesChanges) {
  const MergeCase cases[] = {
      {"two counters sell 1 each from 5", "5", "4", "4", R, "stock", "products", "3"},
      {"a purchase here, a sale there", "10", "22", "7", L, "stock", "", "19"},
      {"sums are rounded to three decimals", "1", "1.1", "1.2", R, "stock", "", "1.3"},
      {"invoice numbers taken on both devices", "10", "12", "11", R, "invoiceSeq", "", "13"},
      {"returns booked on both devices", "0", "100.5", "50.25", R, "returned", "sales", "150.75"},
      {"a batch's qty", "10", "8", "7", R, "qty", "batches", "5"},
      {"a godown's stock", "6", "5", "3", R, "g1", "stockAt", "2"},
      {"a series' number", "3", "4", "5", R, "A", "invoiceSeqBy", "6"},
      {"notes numbered on both devices never share a number", "9", "10", "10", R, "CN-", "docNoMarks", "11"},
      {"a line's qty is no counter", "10", "8", "7", L, "qty", "lines", "8"},
      {"a price is no counter", "10", "8", "7", R, "price", "products", "7"},
      {"no base: the preferred side", nullptr, "4", "3", R, "stock", "", "3"},
      {"a base that is no number: the preferred side", R"("5")", "4", "3", L, "stock", "", "4"},
  };
  for (const auto& c : cases) expectMerges(c);
}

// The rules apply again to each member under its own name. In the nested case g1 gives 4 + 3 - 5 =
// 2, where the preferred remote side alone would give 3, so the name stockAt has to be passed down
// as the parent. A member dropped on one side and changed on the other survives even though the
// dropping side is preferred.
TEST(Merge, RecordsMergeMemberByMember) {
  const MergeCase cases[] = {
      {"one side renames, both sell", R"({"id":"p1","name":"Rice","stock":5})",
       R"({"id":"p1","name":"Rice","stock":4})", R"({"id":"p1","name":"Rice 5kg","stock":4})", L, "products", "",
       R"({"id":"p1","name":"Rice 5kg","stock":3})"},
      {"godown stock nested in the item", R"({"stockAt":{"g1":5,"g2":2}})", R"({"stockAt":{"g1":4,"g2":2}})",
       R"({"stockAt":{"g1":3,"g2":1}})", R, "products", "", R"({"stockAt":{"g1":2,"g2":1}})"},
      {"a member dropped here and untouched there stays dropped", R"({"a":1,"b":2})", R"({"a":1})",
       R"({"a":1,"b":2,"c":3})", L, "x", "", R"({"a":1,"c":3})"},
      {"a member dropped here and changed there survives", R"({"a":1,"b":2})", R"({"a":1})", R"({"a":1,"b":5})", L, "x",
       "", R"({"a":1,"b":5})"},
      {"a member added on each side", R"({"a":1})", R"({"a":1,"b":1})", R"({"a":1,"c":1})", L, "x", "",
       R"({"a":1,"b":1,"c":1})"},
      {"both change a member: the preferred side", R"({"a":1})", R"({"a":2})", R"({"a":3})", L, "x", "", R"({"a":2})"},
      {"equal sides without a base", nullptr, R"({"a":1})", R"({"a":1})", R, "x", "", R"({"a":1})"},
      {"invoice series numbers counted per series", R"({"A":3,"B":7})", R"({"A":4,"B":7})", R"({"A":5,"B":8,"C":1})", R,
       "invoiceSeqBy", "", R"({"A":6,"B":8,"C":1})"},
  };
  for (const auto& c : cases) expectMerges(c);
}

// Records pair up by id, or by no for batches. B1 gives 8 + 9 - 10 = 7, B2 goes because only the
// remote side touched it, and B3 is added. A remote addition is placed after the record it follows
// remotely, so p3 lands behind p1 and ahead of the local p2. In both cases of a deletion against
// an edit the deleting side is preferred, yet the edit stays.
TEST(Merge, ListsOfRecordsMergeByIdentity) {
  const MergeCase cases[] = {
      {"batches by number: counted qty, a deletion, an addition", R"([{"no":"B1","qty":10},{"no":"B2","qty":5}])",
       R"([{"no":"B1","qty":8},{"no":"B2","qty":5}])", R"([{"no":"B1","qty":9},{"no":"B3","qty":4}])", R, "batches", "",
       R"([{"no":"B1","qty":7},{"no":"B3","qty":4}])"},
      {"payments taken on both phones", R"([{"id":"p1"}])", R"([{"id":"p1"},{"id":"p2"}])",
       R"([{"id":"p1"},{"id":"p3"}])", R, "payments", "", R"([{"id":"p1"},{"id":"p3"},{"id":"p2"}])"},
      {"a remote record with nothing placed before it goes first", R"([])", R"([{"id":"a"}])",
       R"([{"id":"x"},{"id":"y"},{"id":"a"}])", L, "payments", "", R"([{"id":"x"},{"id":"y"},{"id":"a"}])"},
      {"remote additions keep their remote order after their anchor", R"([{"id":"a"},{"id":"b"}])",
       R"([{"id":"a"},{"id":"b"},{"id":"l"}])", R"([{"id":"a"},{"id":"x"},{"id":"y"},{"id":"b"},{"id":"z"}])", L,
       "payments", "", R"([{"id":"a"},{"id":"x"},{"id":"y"},{"id":"b"},{"id":"z"},{"id":"l"}])"},
      {"deleted there, edited here: the edit survives", R"([{"id":"a","n":1}])", R"([{"id":"a","n":2}])", R"([])", R,
       "payments", "", R"([{"id":"a","n":2}])"},
      {"deleted here, edited there: the edit survives", R"([{"id":"a","n":1}])", R"([])", R"([{"id":"a","n":2}])", L,
       "payments", "", R"([{"id":"a","n":2}])"},
      {"deleted here, untouched there, while another record changed there", R"([{"id":"a","n":1},{"id":"b","n":1}])",
       R"([{"id":"a","n":1}])", R"([{"id":"a","n":2},{"id":"b","n":1}])", L, "payments", "", R"([{"id":"a","n":2}])"},
      {"records of both sides merge member by member", R"([{"id":"s1","amt":10,"note":""}])",
       R"([{"id":"s1","amt":12,"note":""}])", R"([{"id":"s1","amt":10,"note":"paid"}])", L, "payments", "",
       R"([{"id":"s1","amt":12,"note":"paid"}])"},
      {"an empty side and a keyed side", nullptr, R"([])", R"([{"id":"a"}])", L, "payments", "", R"([{"id":"a"}])"},
      {"equal batch lists still count: one sold from B1 on each device", R"([{"no":"B1","qty":5}])",
       R"([{"no":"B1","qty":4}])", R"([{"no":"B1","qty":4}])", R, "batches", "", R"([{"no":"B1","qty":3}])"},
      {"equal keyed lists without a base are the result", nullptr, R"([{"no":"B1","qty":4}])",
       R"([{"no":"B1","qty":4}])", R, "batches", "", R"([{"no":"B1","qty":4}])"},
  };
  for (const auto& c : cases) expectMerges(c);
}

// Each distinct entry of a log is kept local + remote - base times. With {"d":1} twice in the
// base, once here and twice there, 1 + 2 - 2 leaves one. A movement logged on both devices gives 1
// + 1 - 0 = 2, whereas the text b added to tags on both sides stays single. Local additions come
// before remote ones, whichever side is preferred.
TEST(Merge, LogsAndListsOfPlainValuesMergeAsMultisets) {
  const MergeCase cases[] = {
      {"stock movements logged on both devices", R"([{"d":1}])", R"([{"d":1},{"d":-1}])", R"([{"d":1},{"d":-2}])", L,
       "stockLog", "", R"([{"d":1},{"d":-1},{"d":-2}])"},
      {"a movement the base had, repeated on one side", R"([{"d":1},{"d":1}])", R"([{"d":1}])",
       R"([{"d":1},{"d":1},{"d":3}])", L, "stockLog", "", R"([{"d":1},{"d":3}])"},
      {"the same movement logged on both devices is two movements", R"([{"d":1}])", R"([{"d":1},{"d":-1}])",
       R"([{"d":1},{"d":-1}])", L, "stockLog", "", R"([{"d":1},{"d":-1},{"d":-1}])"},
      {"cost changes on both devices", R"([])", R"([{"c":10}])", R"([{"c":12}])", R, "costHistory", "",
       R"([{"c":10},{"c":12}])"},
      {"member order matters to the text a log entry is counted by", R"([{"a":1,"b":2}])", R"([{"a":1,"b":2}])",
       R"([{"a":1,"b":2},{"b":2,"a":1}])", L, "stockLog", "", R"([{"a":1,"b":2},{"b":2,"a":1}])"},
      {"texts: one removed here, one added there", R"(["a"])", R"(["a","b"])", R"(["c"])", L, "tags", "",
       R"(["b","c"])"},
      {"equal lists without a base are one list, not two", nullptr, R"([1,2])", R"([1,2])", L, "tags", "", R"([1,2])"},
      {"the same text added on both sides is added once", R"(["a"])", R"(["a","b"])", R"(["a","b"])", L, "tags", "",
       R"(["a","b"])"},
      {"records without ids that are no log: the preferred side", R"([])", R"([{"x":1}])", R"([{"x":2}])", R, "lines",
       "", R"([{"x":2}])"},
      {"the same, preferring local", R"([])", R"([{"x":1}])", R"([{"x":2}])", L, "lines", "", R"([{"x":1}])"},
  };
  for (const auto& c : cases) expectMerges(c);
}

// Both sides differ from the base and share no finer rule, so the preference alone decides. A
// removal can win here, unlike the removal of a member or of a listed record.
TEST(Merge, DifferentValuesOfOtherKindsTakeThePreferredSide) {
  const MergeCase cases[] = {
      {"a text against a list, remote", "1", R"("x")", "[1]", R, "note", "", "[1]"},
      {"a text against a list, local", "1", R"("x")", "[1]", L, "note", "", R"("x")"},
      {"a removal against a change, remote preferred", "1", "2", nullptr, R, "note", "", nullptr},
      {"a removal against a change, local preferred", "1", "2", nullptr, L, "note", "", "2"},
  };
  for (const auto& c : cases) expectMerges(c);
}

// The pairs are parsed separately, so equality has to come from content and not from a shared
// object. 0 and -0 are equal as numbers although their bits differ.
TEST(Merge, DeepEqualityIgnoresMemberOrderButNotListOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {R"({"a":1,"b":[1,{"c":2,"d":3}]})", R"({"b":[1,{"d":3,"c":2}],"a":1})", true},
      {"[1,2]", "[2,1]", false},
      {R"({"a":1})", R"({"a":1,"b":null})", false},
      {"0", "-0", true},
      {"1", R"("1")", false},
      {"null", "null", true},
      {R"("a long text of some length")", R"("a long text of some length")", true},
  };
  for (const auto& c : cases) {
    // One operand has to be a std::string, because two char pointers can't be added.
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    // The parsed records are temporaries that live until the comparison has returned.
    EXPECT_EQ(deepEqual(*valueOf(c.a), *valueOf(c.b)), c.equal);
  }
  EXPECT_TRUE(deepEqual(Value::absent(), Value::absent()));
  // Absent and null are different values, just as a missing member differs from one holding null
  // in the table above.
  EXPECT_FALSE(deepEqual(Value::absent(), Value::null()));
}

}  // namespace
}  // namespace brisko
