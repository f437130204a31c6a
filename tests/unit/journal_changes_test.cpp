// Change lists: recording what an edit did, and applying it again in the
// three modes (as recorded, another device's edit, an edit already held).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

#include "core/journal/changes.hpp"
#include "core/journal/id_index.hpp"
#include "core/journal/staff_sale_costs.hpp"

namespace brisko {
namespace {

RecordPtr rec(const Json& json) { return makeRecord(json); }

// For JSON given as text, including whole change lists, which are arrays. On bad text it records a
// failure and returns null, which callers go on to dereference, so the texts in the tests have to
// parse.
RecordPtr parsed(std::string_view text) {
  auto r = parseRecord(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? r.value() : nullptr;
}

// A business made of the given fields, laid over the empty business.
State business(std::string_view fields) { return initialState().with(loadBusinessFields(*parsed(fields))); }

// The state with list `name` edited in a copy of its vector: records the
// edit leaves alone keep their identity, as the store's operations do.
State editList(const State& s, const std::string& name, const std::function<void(Records&)>& edit) {
  // Copies the pointers and not the records. The list is therefore a new one after every call,
  // even when edit does nothing, and the recorder has to look at the records to see that nothing
  // changed.
  Records records = *s.list(name);
  edit(records);
  return s.with({{name, Field::of(makeList(std::move(records)))}});
}

// Wraps a fresh value even when it equals the old one, so a value rebuilt unchanged can be told
// from a real change only by its content.
State setValue(const State& s, const std::string& name, const Json& value) {
  return s.with({{name, Field::of(value)}});
}

// The record of `records` with id `id`, changed by `patch` (null members removed).
RecordPtr patched(const Records& records, std::string_view id, const Json& patch) {
  for (const RecordPtr& r : records)
    if ((*r)["id"] == id) {
      // Works on a copy, because other states still share the record. Changed members keep their
      // place and new ones go to the end, and the expected texts depend on that order.
      Json copy = toJson(*r);
      for (const auto& [k, v] : patch.items()) {
        if (v.is_null())
          copy.erase(k);
        else
          copy[k] = v;
      }
      return rec(copy);
    }
  // Reports the missing id where it was asked for; the null that follows would fail later and say
  // less.
  ADD_FAILURE() << "no record " << id;
  return nullptr;
}

// Every record of `after` equal to the record of its text id in `before` is
// that very record: applying changes rebuilds only what it changes. (Records
// without a text id, or of an id `before` repeats, have nothing to be
// matched by.)
void expectUnchangedRecordsKeptIdentity(const List& before, const List& after) {
  // Groups the old records by id, so that an id with several holders can be recognised and left
  // out below.
  std::map<std::string, std::vector<RecordPtr>> byId;
  for (const RecordPtr& old : *before)
    if (old && (*old)["id"].is_string()) byId[std::string((*old)["id"].string())].push_back(old);
  for (const RecordPtr& r : *after) {
    if (!r || !(*r)["id"].is_string()) continue;
    auto it = byId.find(std::string((*r)["id"].string()));
    if (it != byId.end() && it->second.size() == 1 && *it->second[0] == *r) {
      // This compares the pointers, not the contents, which the condition above has already found
      // equal. A record rebuilt for no reason fails here.
      EXPECT_EQ(r, it->second[0]) << *r;
    }
  }
}

// Lays the changed fields over the state they were computed from. The function returns a value, so
// it cannot use ASSERT; after a failure it hands back the state as it was and the caller's own
// comparison goes on.
State applied(const State& s, const Json& changes, ApplyMode mode) {
  auto fields = applyChanges(s, changes, mode);
  EXPECT_TRUE(fields.ok()) << fields.error();
  return fields.ok() ? s.with(fields.value()) : s;
}

// The starting point of the recording cases. Sales stand newest first, so a new sale goes in at
// index 0, and the places in the expected change lists count from this order.
constexpr const char* kShop = R"({
  "business": {"name": "Gupta Traders"},
  "products": [{"id": "p1", "name": "Rice", "stock": 5, "price": 60},
               {"id": "p2", "name": "Dal", "stock": 8, "price": 90},
               {"id": "p3", "name": "Tea", "stock": 2, "price": 250}],
  "sales": [{"id": "s2", "amount": 120}, {"id": "s1", "amount": 90}],
  "invoiceSeq": 5,
  "invoicePrefs": {"prefix": "GST-"}
})";

// ---- Recording --------------------------------------------------------------------

struct RecordCase {
  const char* what;
  std::function<State(const State&)> edit;
  const char* expected;  // the change list as JSON text
};

// In a change, k names the field, id the record, i its place after the edit and v the new content.
// f lists the changed members and was the old values of those that are merged between devices. d
// marks a deletion and o gives a new order of ids. Each case compares the exact text, so the order
// of members counts as well.
TEST(RecordingChanges, EveryFormIsRecordedFromTheEditAlone) {
  const RecordCase cases[] = {
      {"nothing changed", [](const State& s) { return s; }, "[]"},
      {"a list rebuilt around the same records",
       [](const State& s) { return editList(s, "products", [](Records&) {}); }, "[]"},
      {"a record rebuilt unchanged",
       [](const State& s) { return editList(s, "products", [](Records& r) { r[1] = rec(toJson(*r[1])); }); }, "[]"},
      {"a value rebuilt unchanged",
       [](const State& s) {
         return setValue(s, "business", {{"name", "Gupta Traders"}});
       },
       "[]"},
      {"a new sale goes first",
       [](const State& s) {
         return editList(s, "sales", [](Records& r) { r.insert(r.begin(), rec({{"id", "s3"}, {"amount", 40}})); });
       },
       R"([{"k":"sales","id":"s3","i":0,"v":{"id":"s3","amount":40}}])"},
      {"a record inserted in the middle",
       [](const State& s) {
         // The recorded place is the index in the edited list, here 1, between Rice and Dal.
         return editList(s, "products", [](Records& r) { r.insert(r.begin() + 1, rec({{"id", "p9"}})); });
       },
       R"([{"k":"products","id":"p9","i":1,"v":{"id":"p9"}}])"},
      {"an update names the changed fields and keeps the old merge fields",
       [](const State& s) {
         return editList(s, "products", [](Records& r) {
           // Both members are listed in f, but only stock has its old value in was: stock is
           // merged between devices, while a name is simply replaced.
           r[1] = patched(r, "p2", {{"stock", 7}, {"name", "Toor Dal"}});
         });
       },
       R"([{"k":"products","id":"p2","i":1,"v":{"id":"p2","name":"Toor Dal","stock":7,"price":90},)"
       R"("f":["name","stock"],"was":{"stock":8}}])"},
      {"a removed field is a changed field",
       [](const State& s) {
         // The recorded record no longer has a stock, and f still names it. That pair is how the
         // receiving side learns to remove the member.
         return editList(s, "products", [](Records& r) { r[0] = patched(r, "p1", {{"stock", nullptr}}); });
       },
       R"([{"k":"products","id":"p1","i":0,"v":{"id":"p1","name":"Rice","price":60},"f":["stock"],)"
       R"("was":{"stock":5}}])"},
      {"a merge field that had no old value has no was",
       [](const State& s) {
         return editList(s, "products", [](Records& r) {
           // The patch names payments first, but f follows the record, where price stands before
           // the added payments. Price is not a merge field and payments had no old value, so was
           // stays empty but present.
           r[2] = patched(r, "p3", {{"payments", Json::array({{{"id", "pay1"}}})}, {"price", 240}});
         });
       },
       R"([{"k":"products","id":"p3","i":2,"v":{"id":"p3","name":"Tea","stock":2,"price":240,)"
       R"("payments":[{"id":"pay1"}]},"f":["price","payments"],"was":{}}])"},
      {"a deleted record",
       [](const State& s) { return editList(s, "products", [](Records& r) { r.erase(r.begin() + 1); }); },
       R"([{"k":"products","id":"p2","d":1}])"},
      {"a new order of the same records",
       [](const State& s) { return editList(s, "products", [](Records& r) { std::swap(r[0], r[2]); }); },
       R"([{"k":"products","o":["p3","p2","p1"]}])"},
      {"a record moved and changed",
       [](const State& s) {
         return editList(s, "products", [](Records& r) {
           // The changed record is made while p1 is still in the list, since patched() looks it up
           // there. One move then gives two entries: the update of p1 and, after it, the order of
           // all ids.
           RecordPtr moved = patched(r, "p1", {{"price", 65}});
           r.erase(r.begin());
           r.push_back(moved);
         });
       },
       R"([{"k":"products","id":"p1","i":2,"v":{"id":"p1","name":"Rice","stock":5,"price":65},"f":["price"],)"
       R"("was":{}},{"k":"products","o":["p2","p3","p1"]}])"},
      {"a deletion, an insertion and an update at once",
       [](const State& s) {
         return editList(s, "products", [](Records& r) {
           // p3 is changed first, while index 2 still means p3. The list then goes from p1, p2, p3
           // to p2, p4, p3. Deletions are recorded first, so the places 1 and 2 are those of the
           // finished list. The records that stayed keep their order, so no order entry is needed.
           r[2] = patched(r, "p3", {{"stock", 1}});
           r.erase(r.begin());
           r.insert(r.begin() + 1, rec({{"id", "p4"}}));
         });
       },
       R"([{"k":"products","id":"p1","d":1},{"k":"products","id":"p4","i":1,"v":{"id":"p4"}},)"
       R"({"k":"products","id":"p3","i":2,"v":{"id":"p3","name":"Tea","stock":1,"price":250},"f":["stock"],)"
       R"("was":{"stock":2}}])"},
      {"a value field",
       [](const State& s) {
         return setValue(s, "business", {{"name", "Gupta & Sons"}});
       },
       R"([{"k":"business","v":{"name":"Gupta & Sons"}}])"},
      {"the invoice counter carries its old value", [](const State& s) { return setValue(s, "invoiceSeq", 6); },
       R"([{"k":"invoiceSeq","v":6,"was":5}])"},
      {"a first series counter has no old value",
       [](const State& s) {
         // The counter of series A is new, so there is no old value to give and the was member is
         // missing.
         return setValue(s, "invoiceSeqBy", {{"A", 1}});
       },
       R"([{"k":"invoiceSeqBy","v":{"A":1}}])"},
      {"a removed field",
       [](const State& s) {
         // Absent is not the same as empty: a field taken away is recorded as a deletion.
         return s.with({{"invoicePrefs", Field::absent()}});
       },
       R"([{"k":"invoicePrefs","d":1}])"},
      {"an empty list made again",
       [](const State& s) {
         return s.with({{"expenses", Field::of(makeList({}))}});
       },
       "[]"},
      {"an empty record made again", [](const State& s) { return setValue(s, "recipes", Json::object()); }, "[]"},
      {"a list that was absent is set whole",
       [](const State& s) {
         // The shop has no assets field to begin with. With no old list to compare against, the
         // new one is recorded as a plain value.
         return s.with({{"assets", Field::of(makeList({rec({{"id", "a1"}})}))}});
       },
       R"([{"k":"assets","v":[{"id":"a1"}]}])"},
      {"a repeated id makes the list one value",
       [](const State& s) {
         // With two records called s1, an id no longer says which one is meant, so changes per
         // record are given up and the whole list is written.
         return editList(s, "sales", [](Records& r) { r.insert(r.begin(), rec({{"id", "s1"}, {"amount", 1}})); });
       },
       R"([{"k":"sales","v":[{"id":"s1","amount":1},{"id":"s2","amount":120},{"id":"s1","amount":90}]}])"},
      {"a record without a text id makes the list one value",
       [](const State& s) { return editList(s, "sales", [](Records& r) { r.push_back(rec({{"id", 7}})); }); },
       R"([{"k":"sales","v":[{"id":"s2","amount":120},{"id":"s1","amount":90},{"id":7}]}])"},
      {"fields come in the order of the snapshot",
       [](const State& s) {
         // Sales are edited first and the business second, yet the business comes first in the
         // result. The order of the change list does not depend on the order of the edits.
         return setValue(editList(s, "sales", [](Records& r) { r.erase(r.begin()); }), "business", {{"name", "G"}});
       },
       R"([{"k":"business","v":{"name":"G"}},{"k":"sales","id":"s2","d":1}])"},
      {"session fields and lists that are never stored are not recorded",
       [](const State& s) {
         return s.with(
             {{"locked", Field::of(Json(false))}, {"chatMessages", Field::of(makeList({rec({{"id", "m1"}})}))}});
       },
       "[]"},
  };
  // One state serves every case. The edits return new states and leave it as it is, so the cases
  // do not depend on each other.
  const State shop = business(kShop);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const State after = c.edit(shop);
    const Json changes = changesBetween(shop, after);
    EXPECT_EQ(toJsonText(changes), c.expected);
    // Whatever was recorded rebuilds the edited business exactly.
    EXPECT_EQ(businessSnapshot(applied(shop, changes, ApplyMode::Abs)), businessSnapshot(after));
  }
}

TEST(RecordingChanges, BothListsHavingRepeatedIdsIsRecordedWhole) {
  const State before = business(R"({"sales": [{"id": "s1"}, {"id": "s1", "n": 2}]})");
  // The repeated s1 was there before the edit and is still there after it. Only s2 is new, but it
  // cannot be recorded alone while the list holds a repeated id.
  const State after = editList(before, "sales", [](Records& r) { r.push_back(rec({{"id", "s2"}})); });
  EXPECT_EQ(toJsonText(changesBetween(before, after)),
            R"([{"k":"sales","v":[{"id":"s1"},{"id":"s1","n":2},{"id":"s2"}]}])");
}

// A register of fifty thousand sales, each its own record.
State bigRegister() {
  Records sales;
  sales.reserve(50000);
  // Counts down, so that the newest sale is first: index 0 holds sale_50000 and index n holds
  // sale_(50000 - n), down to sale_1 at the end.
  for (int i = 50000; i > 0; --i) sales.push_back(rec({{"id", "sale_" + std::to_string(i)}, {"amount", i}}));
  return initialState().with({{"sales", Field::of(makeList(std::move(sales)))}});
}

TEST(RecordingChanges, OneRecordChangedInFiftyThousandIsOneChange) {
  const State start = bigRegister();
  // One recorder follows all the edits in turn, so what it keeps from one step is used in the
  // next. changesBetween starts from nothing each time and serves as the yardstick.
  ChangeRecorder recorder;
  const std::function<State(const State&)> edits[] = {
      [](const State& s) {
        return editList(s, "sales", [](Records& r) { r.insert(r.begin(), rec({{"id", "sale_new"}, {"amount", 1}})); });
      },
      [](const State& s) {
        // The sale inserted before this moved every record down by one, so index 25000 now holds
        // sale_25001. patched() is given just that one record, which saves a search through the
        // register.
        return editList(s, "sales", [](Records& r) { r[25000] = patched({r[25000]}, "sale_25001", {{"amount", 2}}); });
      },
      [](const State& s) { return editList(s, "sales", [](Records& r) { r.erase(r.begin() + 40000); }); },
      [](const State& s) {
        // The register runs from 1 to 50000, so sale_0 is a new id and the append is recorded as
        // an ordinary insertion.
        return editList(s, "sales", [](Records& r) { r.push_back(rec({{"id", "sale_0"}})); });
      },
      // The new record's id is one the untouched part of the list holds.
      [](const State& s) {
        return editList(s, "sales", [](Records& r) { r.insert(r.begin(), rec({{"id", "sale_17"}})); });
      },
  };
  const size_t expectedCounts[] = {1, 1, 1, 1, 1};
  // The member that gives away the form of each change: i for an insertion, f for an update, d for
  // a deletion and v for a list written whole. Insertions and updates have a v too, so the first
  // four are told by the other member.
  const char* expectedForm[] = {"i", "f", "d", "i", "v"};
  State s = start;
  for (size_t e = 0; e < std::size(edits); ++e) {
    SCOPED_TRACE(e);
    const State next = edits[e](s);
    const Json changes = recorder.record(s, next);
    ASSERT_EQ(changes.size(), expectedCounts[e]) << toJsonText(changes).substr(0, 300);
    EXPECT_TRUE(changes[0].contains(expectedForm[e]));
    EXPECT_EQ(changes, changesBetween(s, next));
    // Each edit starts from the result of the one before, so the recorder sees an unbroken line of
    // states.
    s = next;
  }
  // The last edit repeated an id, so sales went whole; the list is whole from
  // now on too, and fine again once the repeat is gone.
  const State fixed = editList(s, "sales", [](Records& r) { r.erase(r.begin()); });
  // This removes the second sale_17 from the front. The state before still holds the repeat, so
  // the repair itself has to be written whole as well.
  EXPECT_EQ(recorder.record(s, fixed)[0].count("v"), 1u);
  // The front record is now sale_new, the first one inserted. Neither state has a repeat any
  // longer, so its removal is a single deletion again.
  const State again = editList(fixed, "sales", [](Records& r) { r.erase(r.begin()); });
  const Json one = recorder.record(fixed, again);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]["d"], 1);
}

// ---- Applying ------------------------------------------------------------------------

struct ApplyCase {
  const char* what;
  const char* changes;
  const char* expected[3];  // the fields the list changes, as JSON text, in modes abs, new and had
};

// Each list is applied in three ways. Abs takes the recorded values as they are. New adds what the
// other device did to what is here: the counter goes from 7 by 6 - 5 to 8, and Rice from 4 by 4 -
// 5 to 3. Had is for an edit this device already holds, so counters and merge fields stay at 7 and
// 4 while plain members are still set.
TEST(ApplyingChanges, EachFormInEachMode) {
  // This device sold one Rice (stock 5 to 4) and renamed Dal after the other
  // device recorded its changes against stock 5.
  const char* here = R"({
    "products": [{"id": "p1", "name": "Rice", "stock": 4, "price": 60, "stockLog": [{"d": -1}]},
                 {"id": "p2", "name": "Toor Dal", "stock": 8, "hsn": "0713"}],
    "invoiceSeq": 7, "invoiceSeqBy": {"A": 3}, "business": {"name": "Gupta Traders"}
  })";
  // The two products as they are here.
#define P1 R"({"id":"p1","name":"Rice","stock":4,"price":60,"stockLog":[{"d":-1}]})"
// Both are string literals, so the compiler joins them with the literals around them into one
// expected text. They are undefined again after the table.
#define P2 R"({"id":"p2","name":"Toor Dal","stock":8,"hsn":"0713"})"
  const ApplyCase cases[] = {
      {"a field set",
       R"([{"k":"business","v":{"name":"Gupta & Sons"}}])",
       {R"({"business":{"name":"Gupta & Sons"}})", R"({"business":{"name":"Gupta & Sons"}})",
        R"({"business":{"name":"Gupta & Sons"}})"}},
      {"the invoice counter",
       R"([{"k":"invoiceSeq","v":6,"was":5}])",
       {R"({"invoiceSeq":6})", R"({"invoiceSeq":8})", "{}"}},
      {"series counters",
       R"([{"k":"invoiceSeqBy","v":{"A":2,"B":1},"was":{"A":1}}])",
       {R"({"invoiceSeqBy":{"A":2,"B":1}})", R"({"invoiceSeqBy":{"A":4,"B":1}})", "{}"}},
      {"a field delete",
       R"([{"k":"invoiceSeqBy","d":1}])",
       {R"({"invoiceSeqBy":{}})", R"({"invoiceSeqBy":{}})", R"({"invoiceSeqBy":{}})"}},
      {"a list set whole",
       R"([{"k":"products","v":[{"id":"p9"}]}])",
       {R"({"products":[{"id":"p9"}]})", R"({"products":[{"id":"p9"}]})", R"({"products":[{"id":"p9"}]})"}},
      {"an insert at its place",
       R"([{"k":"products","id":"p3","i":1,"v":{"id":"p3","stock":1}}])",
       {R"({"products":[)" P1 R"(,{"id":"p3","stock":1},)" P2 "]}",
        R"({"products":[)" P1 R"(,{"id":"p3","stock":1},)" P2 "]}",
        R"({"products":[)" P1 R"(,{"id":"p3","stock":1},)" P2 "]}"}},
      {"an insert beyond the end goes last",
       R"([{"k":"products","id":"p3","i":99,"v":{"id":"p3"}}])",
       {R"({"products":[)" P1 "," P2 R"(,{"id":"p3"}]})", R"({"products":[)" P1 "," P2 R"(,{"id":"p3"}]})",
        R"({"products":[)" P1 "," P2 R"(,{"id":"p3"}]})"}},
      {"an insert of a record held: every field, merge fields as they are here",
       R"([{"k":"products","id":"p1","i":0,"v":{"id":"p1","name":"Basmati","stock":9}}])",
       {R"({"products":[{"id":"p1","name":"Basmati","stock":9},)" P2 "]}",
        R"({"products":[{"id":"p1","name":"Basmati","stock":4,"stockLog":[{"d":-1}]},)" P2 "]}",
        R"({"products":[{"id":"p1","name":"Basmati","stock":4,"stockLog":[{"d":-1}]},)" P2 "]}"}},
      {"an update: merge fields merged in mode new, left in mode had",
       R"([{"k":"products","id":"p1","i":0,"v":{"id":"p1","name":"Rice","stock":4,"price":62,)"
       R"("stockLog":[{"d":-1,"dev":"B"}]},"f":["stock","price","stockLog"],"was":{"stock":5,"stockLog":[]}}])",
       {R"({"products":[{"id":"p1","name":"Rice","stock":4,"price":62,"stockLog":[{"d":-1,"dev":"B"}]},)" P2 "]}",
        R"({"products":[{"id":"p1","name":"Rice","stock":3,"price":62,"stockLog":[{"d":-1},{"d":-1,"dev":"B"}]},)" P2
        "]}",
        R"({"products":[{"id":"p1","name":"Rice","stock":4,"price":62,"stockLog":[{"d":-1}]},)" P2 "]}"}},
      {"an update leaves fields it does not name and removes named ones its record lacks",
       R"([{"k":"products","id":"p2","i":1,"v":{"id":"p2","name":"Dal","stock":8,"unit":"kg"},"f":["hsn","unit"],)"
       R"("was":{}}])",
       {R"({"products":[)" P1 R"(,{"id":"p2","name":"Dal","stock":8,"unit":"kg"}]})",
        R"({"products":[)" P1 R"(,{"id":"p2","name":"Toor Dal","stock":8,"unit":"kg"}]})",
        R"({"products":[)" P1 R"(,{"id":"p2","name":"Toor Dal","stock":8,"unit":"kg"}]})"}},
      {"an update of a record not held inserts it",
       R"([{"k":"products","id":"p7","i":0,"v":{"id":"p7"},"f":["x"],"was":{}}])",
       {R"({"products":[{"id":"p7"},)" P1 "," P2 "]}", R"({"products":[{"id":"p7"},)" P1 "," P2 "]}",
        R"({"products":[{"id":"p7"},)" P1 "," P2 "]}"}},
      {"a record delete",
       R"([{"k":"products","id":"p1","d":1}])",
       {R"({"products":[)" P2 "]}", R"({"products":[)" P2 "]}", R"({"products":[)" P2 "]}"}},
      {"a delete of a record not held changes nothing", R"([{"k":"products","id":"p8","d":1}])", {"{}", "{}", "{}"}},
      {"a reorder: listed records move behind the others",
       R"([{"k":"products","o":["p1","p5"]}])",
       {R"({"products":[)" P2 "," P1 "]}", R"({"products":[)" P2 "," P1 "]}", R"({"products":[)" P2 "," P1 "]}"}},
      {"changes of one list apply one after the other",
       R"([{"k":"products","id":"p3","i":0,"v":{"id":"p3"}},{"k":"products","id":"p1","d":1},)"
       R"({"k":"products","o":["p2","p3"]},{"k":"products","id":"p4","i":1,"v":{"id":"p4"}}])",
       {R"({"products":[)" P2 R"(,{"id":"p4"},{"id":"p3"}]})", R"({"products":[)" P2 R"(,{"id":"p4"},{"id":"p3"}]})",
        R"({"products":[)" P2 R"(,{"id":"p4"},{"id":"p3"}]})"}},
  };
#undef P1
#undef P2
  const State state = business(here);
  const ApplyMode modes[] = {ApplyMode::Abs, ApplyMode::New, ApplyMode::Had};
  const char* modeNames[] = {"abs", "new", "had"};
  for (const auto& c : cases)
    for (size_t m = 0; m < 3; ++m) {
      SCOPED_TRACE(std::string(c.what) + ", mode " + modeNames[m]);
      // The answer holds the changed fields only and leaves state itself untouched, so every mode
      // starts from the same products and counters.
      auto fields = applyChanges(state, parseJson(c.changes).value(), modes[m]);
      ASSERT_TRUE(fields.ok()) << fields.error();
      const State after = state.with(fields.value());
      const Json expected = parseJson(c.expected[m]).value();
      const Json snapshot = businessSnapshotJson(after);
      // Checks only the fields the case names. The comparison of sizes that follows catches a
      // field that was given back without having changed.
      for (const auto& [name, value] : expected.items()) EXPECT_EQ(snapshot[name], value) << name;
      // Only the fields whose content changed are given...
      EXPECT_EQ(fields.value().size(), expected.size());
      // ...and records the list leaves alone keep their identity.
      expectUnchangedRecordsKeptIdentity(state.list("products"), after.list("products"));
    }
}

// Two counters of one shop, offline, each sell 1 of an item with stock 5,
// from the same godown and batch.
TEST(ApplyingChanges, TwoDevicesSellingOneEachFromFiveLeaveThree) {
  // The quantity stands in three places, the total, the godown and the batch, and each has to be
  // merged for the three to agree afterwards.
  const State start = business(R"({"products": [{"id": "p1", "name": "Rice", "stock": 5, "stockAt": {"g1": 5},
                                    "batches": [{"no": "B1", "qty": 5}], "stockLog": []}]})");
  // Each device writes plain results, a stock of 4 and not "one less". That the two sales add up
  // has to come from the old values the recorder puts in was.
  auto sellOne = [](const State& s, const char* device) {
    State next = editList(s, "products", [&](Records& r) {
      r[0] = patched(r, "p1",
                     {{"stock", 4},
                      {"stockAt", {{"g1", 4}}},
                      {"batches", Json::array({{{"no", "B1"}, {"qty", 4}}})},
                      {"stockLog", Json::array({{{"delta", -1}, {"by", device}}})}});
    });
    return editList(next, "sales", [&](Records& r) {
      // The sale's id contains the device's name, so the two sales are different records and
      // neither replaces the other.
      r.insert(r.begin(), rec({{"id", std::string("sale_") + device}}));
    });
  };
  // Both states come from the same start and neither knows of the other, as after a time offline.
  const State a = sellOne(start, "A"), b = sellOne(start, "B");
  const Json fromA = changesBetween(start, a), fromB = changesBetween(start, b);
  const State bWithA = applied(b, fromA, ApplyMode::New);
  const State aWithB = applied(a, fromB, ApplyMode::New);
  // On either device the stock is 4 and the other's change is 4 - 5 = -1, which leaves 3. Both
  // orders of applying have to end alike, or the two devices would drift apart.
  for (const State* s : {&bWithA, &aWithB}) {
    const Value& rice = *(*s->list("products"))[0];
    EXPECT_EQ(rice["stock"], 3);
    EXPECT_EQ(rice["stockAt"]["g1"], 3);
    EXPECT_EQ(rice["batches"][0]["qty"], 3);
    // The two log entries differ in who made them, and both have to survive the merge.
    EXPECT_EQ(rice["stockLog"].size(), 2u);
    EXPECT_EQ(s->list("sales")->size(), 2u);
  }
  // Applied as recorded, the other device's entry would overwrite: stock 4.
  EXPECT_EQ((*applied(b, fromA, ApplyMode::Abs).list("products"))[0]->at("stock"), 4);
  // The device's own entry coming back changes nothing.
  EXPECT_TRUE(applyChanges(a, fromA, ApplyMode::Had).value().empty());
}

// Each list is applied alone and then in a batch between two good ones. Alone it must give an
// error and no fields; in the batch it must be skipped without harming its neighbours.
TEST(ApplyingChanges, ABadChangeListIsRefusedWholeWithASentence) {
  const struct {
    const char* changes;
    const char* error;
  } cases[] = {
      {R"({"k":"business"})", "The change list is not a list of changes."},
      // The first change is good; the list is refused all the same.
      {R"([{"k":"business","v":{}},5])", "Change 2 of the change list is not a record."},
      {R"([{"v":1}])", "Change 1 of the change list names no field."},
      {R"([{"k":"locked","v":false}])",
       R"(Change 1 of the change list is to "locked", which is not a field the business keeps.)"},
      {R"([{"k":"chatMessages","v":[]}])", "is not a field the business keeps"},
      {R"([{"k":"business"}])", "gives neither a value nor a deletion"},
      {R"([{"k":"business","d":true}])", "has a deletion mark other than 1"},
      {R"([{"k":"business","d":1,"v":{}}])", R"(both removes and sets "business")"},
      {R"([{"k":"sales","id":"s1","d":1,"v":{"id":"s1"}}])", R"(both removes and sets "sales")"},
      {R"([{"k":"business","o":[]}])", R"(reorders "business", which is not a list)"},
      {R"([{"k":"sales","o":["a",1]}])", "gives an order that is not a list of ids"},
      {R"([{"k":"sales","o":["a"],"v":[]}])", "mixes a new order with other changes"},
      {R"([{"k":"sales","id":5,"d":1}])", "gives a record id that is not a text"},
      {R"([{"k":"invoiceSeq","id":"x","d":1}])", R"(changes a record of "invoiceSeq", which is not a list)"},
      {R"([{"k":"sales","id":"s1","i":0}])", R"(gives no record for "s1")"},
      {R"([{"k":"sales","id":"s1","i":0,"v":{"id":"s2"}}])", R"(gives a record whose id is not "s1")"},
      {R"([{"k":"sales","id":"s1","i":-1,"v":{"id":"s1"}}])", "gives no place in the list for its record"},
      {R"([{"k":"sales","id":"s1","i":0.5,"v":{"id":"s1"}}])", "gives no place in the list for its record"},
      {R"([{"k":"sales","id":"s1","v":{"id":"s1"}}])", "gives no place in the list for its record"},
      {R"([{"k":"sales","id":"s1","i":0,"v":{"id":"s1"},"f":"amount"}])",
       "names changed fields that are not all texts"},
      {R"([{"k":"sales","id":"s1","i":0,"v":{"id":"s1"},"f":[],"was":[]}])", "gives old values that are not a record"},
  };
  const State shop = business(kShop);
  // Puts s9 at the front of the shop's two sales, which gives the three counted at the end of the
  // loop.
  const RecordPtr good = parsed(R"([{"k":"sales","id":"s9","i":0,"v":{"id":"s9"}}])");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changes);
    // The batch takes bare pointers to the lists, so the records have to be held in variables
    // until it has been applied.
    const RecordPtr bad = parsed(c.changes);
    auto result = applyChanges(shop, *bad, ApplyMode::Abs);
    ASSERT_FALSE(result.ok());
    // Most cases give only part of the sentence, so the text is searched for and not compared
    // whole.
    EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    // In a batch the bad list is skipped whole, the others are applied.
    const RecordPtr before = parsed(R"([{"k":"business","v":{"name":"Before"}}])");
    const AppliedChangeLists batch = applyChangeLists(
        shop, {{before.get(), ApplyMode::Abs}, {bad.get(), ApplyMode::New}, {good.get(), ApplyMode::Abs}});
    ASSERT_EQ(batch.refused.size(), 1u);
    // Index 1 is the place of the bad list in the batch, counted from 0, while the sentences count
    // changes from 1.
    EXPECT_EQ(batch.refused[0].index, 1u);
    EXPECT_EQ(batch.refused[0].error, result.error());
    const State after = shop.with(batch.fields);
    // The list before the bad one and the one after it have both taken effect.
    EXPECT_EQ(after.value("business")["name"], "Before");
    EXPECT_EQ((*after.list("sales"))[0]->at("id"), "s9");
    EXPECT_EQ(after.list("sales")->size(), 3u);
  }
}

TEST(ApplyingChanges, RepeatedIdsAreAddressedFirstHolderFirst) {
  // Two records share the id a, told apart by n. One deletion takes the first holder, n = 1, and a
  // second deletion the other. An order that names a moves both behind b and keeps them in their
  // own order.
  const State s = business(R"({"sales": [{"id": "a", "n": 1}, {"id": "b"}, {"id": "a", "n": 2}]})");
  const State once = applied(s, parseJson(R"([{"k":"sales","id":"a","d":1}])").value(), ApplyMode::Abs);
  EXPECT_EQ(toJsonText(businessSnapshotJson(once)["sales"]), R"([{"id":"b"},{"id":"a","n":2}])");
  const State twice =
      applied(s, parseJson(R"([{"k":"sales","id":"a","d":1},{"k":"sales","id":"a","d":1}])").value(), ApplyMode::Abs);
  EXPECT_EQ(toJsonText(businessSnapshotJson(twice)["sales"]), R"([{"id":"b"}])");
  const State reordered = applied(s, parseJson(R"([{"k":"sales","o":["a"]}])").value(), ApplyMode::Abs);
  EXPECT_EQ(toJsonText(businessSnapshotJson(reordered)["sales"]), R"([{"id":"b"},{"id":"a","n":1},{"id":"a","n":2}])");
}

// ---- Recording and applying, on random edits --------------------------------------------

// Random edits of a random business, made the way the store makes them:
// new vectors and new records only where something changed.
class RandomEdits {
 public:
  // The seed fixes the whole run, so a failure can be repeated from the seed and step it prints.
  // Every choice has to come from rng_ for that to hold.
  explicit RandomEdits(uint32_t seed) : rng_(seed) {}

  State business() {
    State s = initialState();
    for (const char* list : kLists) {
      Records records;
      // From none to five records: short lists make empty ones, deletions at the ends and repeated
      // ids come up often.
      const size_t n = below(6);
      for (size_t i = 0; i < n; ++i) records.push_back(newRecord());
      s = s.with({{list, Field::of(makeList(std::move(records)))}});
    }
    return s.with({{"invoiceSeq", Field::of(Json(1 + below(20)))}});
  }

  // Returns a new state and leaves s as it was; only the generator, the id counter and the removed
  // records move on. Changing one record has two of the fifteen numbers, so it comes up twice as
  // often as the others. A choice may also do nothing, for instance on an empty list.
  State edit(const State& s) {
    const std::string list = kLists[below(std::size(kLists))];
    switch (below(15)) {
      case 0:
        // The + 1 lets the new record go behind the last one as well, and makes 0 the place in an
        // empty list.
        return editList(s, list, [&](Records& r) { r.insert(r.begin() + below(r.size() + 1), newRecord()); });
      case 1:
        return editList(s, list, [&](Records& r) {
          if (r.empty()) return;
          const size_t at = below(r.size());
          // Kept for the choice that puts a removed record back later on.
          removed_.push_back(r[at]);
          r.erase(r.begin() + at);
        });
      case 2:
      case 3:
        return editList(s, list, [&](Records& r) {
          if (!r.empty()) changeOne(r[below(r.size())]);
        });
      case 4:
        return editList(s, list, [&](Records& r) {
          if (!r.empty()) {
            auto& x = r[below(r.size())];
            // A new record with the same content: its identity changes, but nothing may be
            // recorded for it.
            x = rec(toJson(*x));
          }
        });
      case 5:
        return editList(s, list, [&](Records& r) {
          if (r.size() < 2) return;
          // Both places are drawn from the full size. After the removal the list is one shorter,
          // so the highest value of to is just its end, which insert still accepts.
          const size_t from = below(r.size()), to = below(r.size());
          RecordPtr moved = r[from];
          r.erase(r.begin() + from);
          r.insert(r.begin() + to, moved);
        });
      case 6:
        return editList(s, list, [&](Records& r) { std::shuffle(r.begin(), r.end(), rng_); });
      case 7:  // a repeated id, now and then (the list is recorded whole until it is gone)
        return editList(s, list, [&](Records& r) {
          if (!r.empty() && below(4) == 0)
            r.insert(r.begin() + below(r.size() + 1), r[below(r.size())]);
          else
            keepFirstOfEachTextId(r);
        });
      case 8:  // a record without a text id, now and then
        return editList(s, list, [&](Records& r) {
          // The id is a number here, which makes the list one that can only be recorded whole.
          if (below(4) == 0) r.push_back(rec({{"id", below(100)}}));
        });
      case 9:
        return setValue(s, "invoiceSeq", Json(below(50)));
      case 10:
        return setValue(s, "business", {{"name", "Shop " + std::to_string(below(5))}});
      case 11:
        return below(2) ? s.with({{"invoicePrefs", Field::absent()}})
                        : setValue(s, "invoicePrefs", {{"pad", below(6)}});
      case 12:
        // Takes the whole list away, so later steps also meet a list that is missing and not
        // merely empty.
        return below(2) ? s.with({{list, Field::absent()}}) : s;
      case 13:  // a removed record put back, as undo does
        return editList(s, list, [&](Records& r) {
          // Removed records are never struck off, so one can return twice or into another list
          // than its own. That is a second way for repeated ids to come about.
          if (!removed_.empty()) r.insert(r.begin() + below(r.size() + 1), removed_[below(removed_.size())]);
        });
      default:
        return setValue(s, "invoiceSeqBy", {{"A", below(9)}, {"B", below(9)}});
    }
  }

 private:
  static constexpr const char* kLists[] = {"products", "sales", "contacts"};

  // A number from 0 to n - 1. For n = 0 it gives 0, since n - 1 would wrap round to the largest
  // size_t; callers that index with the result check for an empty list first.
  size_t below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }

  static void keepFirstOfEachTextId(Records& r) {
    std::set<std::string> seen;
    std::erase_if(r, [&](const RecordPtr& x) {
      // insert() reports false for an id seen before, so the first holder stays and later ones go.
      // Records without a text id go too, which makes the list one that can be recorded record by
      // record again.
      return !(*x)["id"].is_string() || !seen.insert(std::string((*x)["id"].string())).second;
    });
  }

  RecordPtr newRecord() {
    // The number only grows, so a new record never takes an id used before, in any of the lists.
    Json r = {{"id", "r" + std::to_string(next_++)}, {"name", "Item " + std::to_string(below(9))}};
    // The merge fields are present only now and then, so that updates also meet records with no
    // old value to give. Payment ids come from just three, so different records often have the
    // same ones.
    if (below(2)) r["stock"] = below(30);
    if (below(3) == 0) r["stockLog"] = Json::array({{{"delta", -1}}});
    if (below(3) == 0) r["payments"] = Json::array({{{"id", "pay" + std::to_string(below(3))}, {"amt", below(100)}}});
    return rec(r);
  }

  // Puts a new record in the caller's slot. The old one is not touched, because earlier states
  // still point to it.
  void changeOne(RecordPtr& record) {
    Json r = toJson(*record);
    switch (below(5)) {
      case 0:
        r["stock"] = below(30);
        break;
      case 1:
        r["name"] = "Renamed " + std::to_string(below(9));
        break;
      case 2:
        r.erase("stock");
        r.erase("name");
        break;
      case 3:
        // On a record without a log the member is created as null, and push_back turns that into
        // an array with one entry.
        r["stockLog"].push_back({{"delta", 1 + below(3)}});
        break;
      default:
        r["stockAt"] = {{"g1", below(5)}};
        break;
    }
    record = rec(r);
  }

  std::mt19937 rng_;
  size_t next_ = 0;
  Records removed_;
};

// Checks three things for every random step: a recorder that keeps ids agrees with a fresh
// comparison, the recorded list rebuilds the edited business from the old one, and applying it
// where the edit is already held gives no changed field.
TEST(RecordingAndApplying, WhatIsRecordedRebuildsTheEditAndChangesNothingWhereItIsHeld) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomEdits edits(seed);
    ChangeRecorder recorder;
    State older = edits.business();
    State before = older;
    for (int step = 0; step < 60; ++step) {
      State after = before;
      // One to three edits are recorded together, so a list may be changed twice, or changed and
      // changed back, between two recordings.
      for (int e = 0; e < 1 + step % 3; ++e) after = edits.edit(after);
      // Now and then the edit is compared with an older state than the one
      // recorded last, as when recording was held back meanwhile.
      const State& from = step % 7 == 6 ? older : before;
      // Now and then the recorder reads every list beforehand (as at unlock)
      // or forgets them all (as at a lock).
      if (step % 11 == 3) recorder.remember(from);
      if (step % 13 == 5) recorder.forget();
      // from is not always the state recorded last, so the recorder must not use ids it kept from
      // another version of a list.
      const Json changes = recorder.record(from, after);
      // Stops at the first difference, since later steps would only repeat the same mistake.
      ASSERT_EQ(changes, changesBetween(from, after)) << "the recorder's kept ids went wrong at step " << step;
      const Result<FieldChanges> rebuilt = applyChanges(from, changes, ApplyMode::Abs);
      ASSERT_TRUE(rebuilt.ok()) << rebuilt.error();
      // Compares the snapshots, which are what the business stores, so records are compared by
      // content here.
      ASSERT_EQ(businessSnapshot(from.with(rebuilt.value())), businessSnapshot(after))
          << "step " << step << ": " << toJsonText(changes);
      // Records the edit left alone keep their identity.
      for (const auto& [name, field] : rebuilt.value())
        if (field.list) expectUnchangedRecordsKeptIdentity(from.list(name), field.list);
      auto again = applyChanges(after, changes, ApplyMode::Had);
      ASSERT_TRUE(again.ok());
      // No field at all may come back, not even one with equal content.
      EXPECT_TRUE(again.value().empty()) << "step " << step << ": " << toJsonText(changes);
      // older trails before by one step. Both are moved on only at the end, because from refers to
      // one of them.
      older = before;
      before = after;
    }
  }
}

// The same journal is replayed in two ways, list by list and as one batch. Both have to arrive at
// the state that was reached by editing directly.
TEST(RecordingAndApplying, ABatchReplaysAJournalAsTheListsOneByOne) {
  for (uint32_t seed = 100; seed < 120; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomEdits edits(seed);
    ChangeRecorder recorder;
    const State start = edits.business();
    State s = start, oneByOne = start;
    // Owns the change lists. The batch below holds only pointers into them, so the journal has to
    // outlive both replays.
    std::vector<RecordPtr> journal;
    for (int step = 0; step < 80; ++step) {
      const State next = edits.edit(s);
      journal.push_back(makeRecord(recorder.record(s, next)));
      // Carries the result of one list into the next, as a device does that receives the changes
      // one at a time.
      oneByOne = oneByOne.with(applyChanges(oneByOne, *journal.back(), ApplyMode::Abs).value());
      s = next;
    }
    std::vector<ChangeListToApply> batch;
    for (const RecordPtr& list : journal) batch.push_back({list.get(), ApplyMode::Abs});
    const AppliedChangeLists replayed = applyChangeLists(start, batch);
    EXPECT_TRUE(replayed.refused.empty());
    EXPECT_EQ(businessSnapshot(start.with(replayed.fields)), businessSnapshot(s));
    EXPECT_EQ(businessSnapshot(oneByOne), businessSnapshot(s));
    // Merged over the very history they were recorded on, another device's
    // entries come to the same: nothing happened here meanwhile.
    for (auto& entry : batch) entry.mode = ApplyMode::New;
    // With no edits of its own in between, the value here always equals the recorded old value,
    // and adding the difference gives the recorded new one. Going from 5 to 4 on a stock of 5
    // gives 5 + (4 - 5) = 4.
    EXPECT_EQ(businessSnapshot(start.with(applyChangeLists(start, batch).fields)), businessSnapshot(s));
  }
}

// ---- The index of ids ---------------------------------------------------------------------

TEST(IdIndex, AgreesWithAPlainMapThroughInsertsReassignsAndRemovals) {
  // Few distinct ids in a table that grows and shrinks, so that probes run
  // long and removals have entries to move back.
  std::vector<std::string> texts;
  // 7919 and 1000 have no common factor, so different values of i below 1000 give different
  // numbers. The ids come out scattered and not in counting order.
  for (int i = 0; i < 300; ++i) texts.push_back(i % 50 == 0 ? "" : "sale_" + std::to_string(i * 7919 % 1000));
  std::mt19937 rng(7);
  IdIndex index;
  // Does the same operations as the index and serves as the yardstick for every answer.
  std::unordered_map<std::string, uint32_t> plain;
  for (int step = 0; step < 20000; ++step) {
    const std::string& id = texts[rng() % texts.size()];
    const uint32_t value = static_cast<uint32_t>(rng());
    // Removal has two of the four numbers, and insert and assign one each. About half the steps
    // try to remove, so the table does not simply fill up with all the ids.
    switch (rng() % 4) {
      case 0:
        // insert leaves an id that is already there with its old value and returns whether it was
        // new, just as emplace does.
        EXPECT_EQ(index.insert(id, value), plain.emplace(id, value).second) << id;
        break;
      case 1:
        // assign writes the value whether or not the id is there, in contrast to insert.
        index.assign(id, value);
        plain[id] = value;
        break;
      default:
        // Removing an id that is not there has to report false and change nothing.
        EXPECT_EQ(index.erase(id), plain.erase(id) == 1) << id;
        break;
    }
    // Checked after every step, so the run stops at the operation that lost or doubled an entry
    // and not thousands of steps later.
    ASSERT_EQ(index.size(), plain.size());
  }
  for (const std::string& id : texts) {
    // A null pointer means the id is not held. Going through all the texts checks the absent ids
    // as well as the present ones.
    const uint32_t* found = index.find(id);
    auto it = plain.find(id);
    ASSERT_EQ(found != nullptr, it != plain.end()) << id;
    if (found) {
      EXPECT_EQ(*found, it->second) << id;
    }
  }
  index.clear();
  EXPECT_FALSE(index.contains("sale_0"));
  EXPECT_EQ(index.size(), 0u);
}

// ---- Costs of staff sales ------------------------------------------------------------------

TEST(StaffSaleCosts, StaffSalesTakeTheCurrentItemCosts) {
  // The sales differ in what they give to work from: lines with and without an item, an item
  // without lines, no quantity, a cost already there and an item that is gone. The costs come from
  // the products as they are in this state.
  const State shop = business(R"({
    "products": [{"id": "p1", "cost": 40}, {"id": "p2", "cost": 12.5}],
    "sales": [
      {"id": "s1", "cost": 0, "lines": [{"productId": "p1", "qty": 2, "cost": 0},
                                        {"productId": "p2", "qty": 3, "cost": 0, "packSize": 12},
                                        {"name": "Carry bag", "qty": 1, "cost": 0.335}]},
      {"id": "s2", "productId": "p2", "qty": 3, "cost": 0},
      {"id": "s3", "productId": "p1"},
      {"id": "s4", "cost": 55, "lines": [{"productId": "p1", "qty": 1, "cost": 0}]},
      {"id": "s5", "cost": 0, "lines": [{"productId": "p1", "qty": 1, "cost": 0}]},
      {"id": "s6", "cost": 0, "lines": [{"productId": "gone", "qty": 1, "cost": 0}]}
    ]
  })");
  // s5 is left out of the ids on purpose, and s-missing names no sale at all; an unknown id is
  // passed over without an error.
  const FieldChanges fields = fillStaffSaleCosts(shop, {"s1", "s2", "s3", "s4", "s6", "s-missing"});
  // Only sales is given back. The products are read for their costs and do not change.
  ASSERT_EQ(fields.size(), 1u);
  const State after = shop.with(fields);
  const Json sales = businessSnapshotJson(after)["sales"];
  // 2 x 40 + 3 x 12.5 x 12 + 1 x 0.335 = 530.335, to paise.
  EXPECT_EQ(sales[0]["cost"], 530.34);
  EXPECT_EQ(sales[0]["lines"][0]["cost"], 40);
  // The line stores the cost of one unit, 12.5, although the pack size of 12 counts in the sale's
  // total: 3 x 12.5 x 12 = 450.
  EXPECT_EQ(sales[0]["lines"][1]["cost"], 12.5);
  EXPECT_EQ(sales[0]["lines"][2]["cost"], 0.335);  // no item: the line keeps its own cost
  EXPECT_EQ(sales[1]["cost"], 37.5);               // without lines: item cost x qty
  EXPECT_EQ(sales[2]["cost"], 40);                 // no qty counts as one
  EXPECT_EQ(sales[3]["cost"], 55);                 // a cost already there stays
  EXPECT_EQ(sales[4]["cost"], 0);                  // the owner's own sale is left alone
  // Sales that come out the same keep their identity.
  for (size_t i : {3u, 4u, 5u}) EXPECT_EQ((*after.list("sales"))[i], (*shop.list("sales"))[i]) << i;
  EXPECT_TRUE(fillStaffSaleCosts(shop, {}).empty());
  // s4 has a cost already and the item of s6 is gone, so neither sale comes out different. Then no
  // field is given at all, and not an equal copy of the list.
  EXPECT_TRUE(fillStaffSaleCosts(shop, {"s4", "s6"}).empty());
}

TEST(StaffSaleCosts, OnlyInsertsIntoSalesCount) {
  const RecordPtr changes = parsed(R"([
    {"k":"sales","id":"s1","i":0,"v":{"id":"s1"}},
    {"k":"sales","id":"s2","i":0,"v":{"id":"s2"},"f":["amount"],"was":{}},
    {"k":"sales","id":"s3","d":1},
    {"k":"expenses","id":"e1","i":0,"v":{"id":"e1"}},
    {"k":"sales","v":[]}
  ])");
  // s1 is the only insertion of a sale. The f member makes s2 an update, s3 is a deletion, e1
  // belongs to another list, and a list written whole names no single record.
  EXPECT_EQ(insertedSaleIds(*changes), std::vector<std::string>{"s1"});
}

}  // namespace
}  // namespace brisko
