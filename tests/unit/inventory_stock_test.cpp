// Quantities and the stock-movement rule: rounding by precision, pack
// texts, batches drawn by expiry, godown stock, transfers and the figures.
#include <gtest/gtest.h>

#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"

namespace brisko {
namespace {

// Exercises the stock rules directly on Json items and records, without a store. applyMove takes
// an item, a move and a date with time, and returns the changed item together with the batch units
// it drew, so a test can feed one result into the next move. This clock is the day on which expiry
// is judged; a test that needs another day passes its own. The later tests check the figures
// worked out from stock: status, value, expiring batches and lines that ask for more than there
// is.
const MoveClock kJune{"2025-06-15", "10:30"};

// A negative delta takes stock out, a positive one brings it in. Batch, note, godown and expiry
// are set on the result by the tests that need them.
StockMove moveOf(double delta, std::string reason = "adjust") {
  StockMove m;
  m.delta = delta;
  m.reason = std::move(reason);
  return m;
}

TEST(InventoryQuantity, LooseKilogramsKeepThreeDecimalsSoSmallAmountsAddUpExactly) {
  const Json sugar = {{"name", "Sugar"}, {"unit", "kg"}, {"loose", true}, {"stock", 0}};
  Json item = applyMove(sugar, moveOf(0.1, "purchase"), kJune).item;
  item = applyMove(item, moveOf(0.2, "purchase"), kJune).item;
  // Plain doubles give 0.1 + 0.2 = 0.30000000000000004; rounding to the item's three decimals at
  // each move is what makes exact equality hold here.
  EXPECT_EQ(item["stock"].get<double>(), 0.3);
  EXPECT_EQ(fmtQty(item["stock"].get<double>(), item), "0.3 KG");
  EXPECT_EQ(item["stockLog"][1]["after"].get<double>(), 0.3);
  // Whole-number units drop what they cannot hold, by the same epsilon rule as money.
  EXPECT_EQ(roundQty(1.0005, 3), 1.001);
  EXPECT_EQ(roundQty(2.5, 0), 3);
  EXPECT_EQ(roundQty(-2.5, 0), -2);  // halves go toward +infinity, as Math.round does
  EXPECT_EQ(roundQty(NAN, 2), 0);
}

TEST(InventoryQuantity, PrecisionAndUnitNames) {
  // An explicit unitPrecision wins over the unit, as 1 does over the 3 of kg, and is capped at 4.
  // Without one the unit decides, a loose item with no unit gets 3, and an empty item gets 0
  // decimals and pcs.
  const struct {
    Json item;
    int precision;
    const char* unit;
  } cases[] = {
      {{{"unitPrecision", 7}}, 4, "pcs"},
      {{{"unitPrecision", 1}, {"unit", "kg"}}, 1, "KG"},
      {{{"unit", "kg"}}, 3, "KG"},
      {{{"unit", "m"}}, 2, "m"},
      {{{"unit", "dozen"}}, 0, "dz"},
      {{{"loose", true}}, 3, "unit"},
      {Json::object(), 0, "pcs"},
  };
  for (const auto& c : cases) {
    // An item being built and a stored one read alike.
    const RecordPtr stored = makeRecord(c.item);
    EXPECT_EQ(precisionOf(c.item), c.precision) << c.item;
    EXPECT_EQ(precisionOf(*stored), c.precision) << c.item;
    EXPECT_EQ(unitShort(c.item), c.unit) << c.item;
    EXPECT_EQ(unitShort(*stored), c.unit) << c.item;
  }
  // Digits are grouped the Indian way: the last three, then pairs.
  EXPECT_EQ(fmtQty(1234567.5, {{"unit", "kg"}}), "12,34,567.5 KG");
  EXPECT_EQ(fmtQty(-3, Json::object()), "-3 pcs");
}

TEST(InventoryQuantity, PackTextsCountWholePacksAndTheRest) {
  // With 24 to a box, 50 is 2 × 24 + 2. Less than one box shows plain units, and an exact multiple
  // drops the rest. A negative quantity is split by its size, with one minus sign in front for the
  // whole text.
  const Json biscuits = {{"unit", "pcs"}, {"pack", {{"unit", "box"}, {"size", 24}}}};
  const struct {
    double qty;
    const char* text;
  } cases[] = {{50, "2 box + 2 pcs"}, {20, "20 pcs"}, {48, "2 box"}, {-50, "-2 box + 2 pcs"}, {24, "1 box"}};
  const RecordPtr stored = makeRecord(biscuits);
  for (const auto& c : cases) {
    EXPECT_EQ(fmtPacks(c.qty, biscuits), c.text) << c.qty;
    EXPECT_EQ(fmtPacks(c.qty, *stored), c.text) << c.qty;
  }
  // The pack's unit is shortened like any other, dozen to dz, and the rest falls back to pcs when
  // the item has no unit.
  EXPECT_EQ(fmtPacks(30, {{"pack", {{"unit", "dozen"}, {"size", 12}}}}), "2 dz + 6 pcs");
}

// The sale of 10 from 3 loose units, an expired batch A, batch B (Mar 2026)
// and batch C without expiry.
Json batchedItem(const char* aExp = "2025-01") {
  // The batches hold 2 + 4 + 10 = 16 of the 19, which leaves the 3 loose units. They are not
  // stored anywhere; they follow from the difference, so keep the numbers in step.
  return {{"name", "Cough syrup"},
          {"batchTrack", true},
          {"stock", 19},
          {"batches",
           {{{"no", "A"}, {"exp", aExp}, {"qty", 2}},
            {{"no", "B"}, {"exp", "2026-03"}, {"qty", 4}},
            {{"no", "C"}, {"qty", 10}}}}};
}

// Returns -1 for a batch that is not listed, to tell it apart from one that is listed but emptied
// to 0.
double batchQty(const Json& item, const char* no) {
  for (const auto& b : item["batches"])
    if (b["no"] == no) return b["qty"].get<double>();
  return -1;
}

TEST(InventoryMove, ASaleTakesLooseStockFirstThenUnexpiredBatchesByExpiryNeverExpiredOnes) {
  MoveOutcome out = applyMove(batchedItem(), moveOf(-10, "sale"), kJune);
  // The 3 loose units go first and are not listed, so the list adds up to 7 of the 10 sold.
  EXPECT_EQ(out.taken, Json::parse(R"([{"no":"B","qty":4},{"no":"C","qty":3}])"));
  EXPECT_EQ(out.item["stock"], 9);
  EXPECT_EQ(batchQty(out.item, "A"), 2);  // expired: left for writing off
  EXPECT_EQ(batchQty(out.item, "B"), 0);  // emptied, still listed
  EXPECT_EQ(batchQty(out.item, "C"), 7);

  // More than the shelf holds: every sellable unit goes and the stock turns negative.
  out = applyMove(batchedItem(), moveOf(-30, "sale"), kJune);
  EXPECT_EQ(out.taken, Json::parse(R"([{"no":"B","qty":4},{"no":"C","qty":10}])"));
  // 19 - 30 = -11. The 3 loose and 14 batch units cover 17; the other 13 come from no batch, and
  // the expired A is still passed over.
  EXPECT_EQ(out.item["stock"], -11);
  EXPECT_EQ(batchQty(out.item, "A"), 2);
}

TEST(InventoryMove, ABatchExpiringThisMonthIsStillSoldButNotFromTheFirstOfNext) {
  StockMove sale = moveOf(-5, "sale");
  EXPECT_EQ(applyMove(batchedItem("2025-06"), sale, kJune).taken,
            Json::parse(R"([{"no":"A","qty":2}])"));  // 3 loose, then A (June) before B
  // An expiry names a month and holds to its last day. On 1 July batch A is skipped, so after the
  // 3 loose units the remaining 2 come from B.
  EXPECT_EQ(applyMove(batchedItem("2025-06"), sale, MoveClock{"2025-07-01", "09:00"}).taken,
            Json::parse(R"([{"no":"B","qty":2}])"));
}

TEST(InventoryMove, ANamedBatchIsTakenFirstAndStockInGoesToItsBatch) {
  StockMove sale = moveOf(-3, "sale");
  sale.batch = "C";
  sale.note = "Ravi";
  MoveOutcome out = applyMove(batchedItem(), sale, kJune);
  // Naming the batch turns the usual order round: all 3 come from C although 3 loose units are
  // there.
  EXPECT_EQ(out.taken, Json::parse(R"([{"no":"C","qty":3}])"));
  EXPECT_EQ(out.item["stockLog"][0]["note"], "Ravi · Batch C");

  StockMove in = moveOf(6, "purchase");
  in.batch = "D";
  in.exp = "2027-01";
  in.mrp = 95;
  out = applyMove(out.item, in, kJune);
  // An unknown batch number on stock coming in creates the batch with its expiry and MRP. The
  // stock is 19 - 3 + 6 = 22.
  EXPECT_EQ(out.item["batches"].back(), Json::parse(R"({"no":"D","exp":"2027-01","mrp":95,"qty":6})"));
  EXPECT_EQ(out.item["stock"], 22);
  in.exp = "2027-02";
  out = applyMove(out.item, in, kJune);
  // The same number again adds to the existing batch, 6 + 6 = 12, and the newer expiry replaces
  // the old one.
  EXPECT_EQ(batchQty(out.item, "D"), 12);
  EXPECT_EQ(out.item["batches"].back()["exp"], "2027-02");
  EXPECT_EQ(out.item["stock"], 28);
}

TEST(InventoryMove, OnlyTheLastFortyMovesAndTenEmptiedBatchesAreKept) {
  Json item = {{"name", "Pen"}, {"batchTrack", true}, {"stock", 0}, {"batches", Json::array()}};
  // Each round fills a new batch with one unit and sells it again, leaving 12 emptied batches and
  // 24 log entries.
  for (int i = 0; i < 12; ++i) {
    StockMove in = moveOf(1, "purchase");
    in.batch = "b" + std::to_string(i);
    item = applyMove(item, in, kJune).item;
    item = applyMove(item, moveOf(-1, "sale"), kJune).item;
  }
  // These 20 moves bring the log to 44 entries, past its limit of 40, and leave 20 loose units in
  // stock.
  for (int i = 0; i < 20; ++i) item = applyMove(item, moveOf(1), kJune).item;
  EXPECT_EQ(item["stockLog"].size(), kStockLogLimit);
  EXPECT_EQ(item["stockLog"].back()["after"], 20);
  ASSERT_EQ(item["batches"].size(), kEmptiedBatchesKept);
  EXPECT_EQ(item["batches"][0]["no"], "b2");  // the two oldest emptied batches went
}

TEST(InventoryMove, SellingMoreThanAGodownHoldsEmptiesItAndMainGoesNegative) {
  // Of the 8 in total, gd_1 holds 5 and Main the other 3.
  const Json rice = {{"name", "Rice"}, {"stock", 8}, {"stockAt", {{"gd_1", 5}}}};
  StockMove sale = moveOf(-10, "sale");
  sale.godown = "gd_1";
  const Json after = applyMove(rice, sale, kJune).item;
  EXPECT_EQ(after["stock"], -2);
  // The godown gives its 5 and stops at 0; the 5 still owed come off Main, 3 - 5 = -2.
  EXPECT_EQ(after["stockAt"]["gd_1"], 0);
  EXPECT_EQ(stockIn(after, "gd_1"), 0);
  EXPECT_EQ(stockIn(after, ""), -2);
}

TEST(InventoryMove, TransfersMoveStockBetweenGodownsWithoutChangingTheTotal) {
  const RecordPtr stored = makeRecord(Json{{"name", "Rice"}, {"stock", 8}, {"stockAt", {{"gd_1", 5}}}});
  // A reference into the stored record, so stored has to outlive it.
  const Value& rice = *stored;
  const struct {
    const char* from;
    const char* to;
    double qty;
  } refused[] = {{"", "gd_1", 0}, {"gd_1", "gd_1", 1}, {"", "gd_1", 4}, {"gd_1", "", 5.5}, {"", "gd_1", -1}};
  // Refused in turn: nothing to move, the same place twice, 4 when Main has 3, 5.5 when the godown
  // has 5, and a negative quantity.
  for (const auto& r : refused)
    EXPECT_FALSE(transferMove(rice, r.from, r.to, r.qty, "", "Back store", kJune)) << r.from << "→" << r.to << r.qty;

  auto moved = transferMove(rice, "", "gd_1", 3, "", "Back store", kJune);
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)["stock"], 8);
  EXPECT_EQ((*moved)["stockAt"]["gd_1"], 8);
  EXPECT_EQ(stockIn(*moved, ""), 0);
  const Json& log = (*moved)["stockLog"].back();
  // The total does not change, so the entry has a delta of 0 and the note alone tells what moved.
  EXPECT_EQ(log["delta"], 0);
  EXPECT_EQ(log["note"], "Transfer 3 Main → Back store");
}

TEST(InventoryFigures, StatusValueAndExpiry) {
  const struct {
    Json item;
    StockStatus status;
  } cases[] = {
      {{{"stock", 0}, {"lowAt", 0}}, StockStatus::Out},
      {{{"stock", 1}, {"lowAt", 0}}, StockStatus::Ok},  // no reorder level: never low
      {{{"stock", 5}, {"lowAt", 5}}, StockStatus::Low},
      {{{"stock", 0.0004}, {"unit", "kg"}, {"lowAt", 0}}, StockStatus::Out},  // rounds to 0
      {{{"kind", "service"}, {"stock", 0}}, StockStatus::Ok},
  };
  for (const auto& c : cases) EXPECT_EQ(stockStatus(c.item), c.status) << c.item;

  Records items = {
      makeRecord({{"id", "p1"}, {"stock", 10}, {"cost", 5}, {"price", 8}, {"lowAt", 10}}),
      makeRecord({{"id", "p2"}, {"stock", -2}, {"cost", 3}, {"price", 4}}),
      makeRecord({{"id", "p3"}, {"stock", 100}, {"cost", 1}, {"price", 2}, {"status", "archived"}}),
      makeRecord({{"id", "p4"},
                  {"name", "Syrup"},
                  {"stock", 6},
                  {"cost", 2},
                  {"price", 3},
                  {"batchTrack", true},
                  {"batches",
                   {{{"no", "X"}, {"exp", "2025-07"}, {"qty", 2}},
                    {{"no", "Y"}, {"exp", "2025-05"}, {"qty", 1}},
                    {{"no", "Z"}, {"exp", "2025-08"}, {"qty", 3}}}}}),
  };
  const InventoryValue v = inventoryValue(items);
  // The archived p3 is left out, and so are its 100 units in the value below: 50 - 6 + 12 = 56.
  EXPECT_EQ(v.items, 3u);
  EXPECT_EQ(v.atCost, 10 * 5 - 2 * 3 + 6 * 2);  // negative stock counts negative
  // p1 stands exactly at its reorder level of 10, which already counts as low; p2, at -2, is the
  // one counted as out.
  EXPECT_EQ(v.low, 1u);
  EXPECT_EQ(v.blockedCost, 50);
  EXPECT_EQ(v.out, 1u);

  const Json soon = expiringBatches(items, "2025-06-15");
  ASSERT_EQ(soon.size(), 2u);  // Z (August) lies beyond 30 days
  // Sorted by expiry, so Y, already expired in May, comes before X in July.
  EXPECT_EQ(soon[0]["no"], "Y");
  EXPECT_EQ(soon[0]["expired"], true);
  EXPECT_EQ(soon[1]["no"], "X");
  EXPECT_EQ(soon[1]["expired"], false);
  // 30 days from 15 December is 14 January, so the year has to roll over too.
  EXPECT_EQ(monthAfterDays("2025-12-15", 30), "2026-01");
}

TEST(InventoryFigures, OverStockCountsPacksPerProduct) {
  Records items = {makeRecord({{"id", "p1"}, {"name", "Tea"}, {"stock", 30}}),
                   makeRecord({{"id", "s1"}, {"name", "Repair"}, {"kind", "service"}, {"stock", 0}})};
  const Json lines = Json::parse(R"([
    {"productId":"p1","qty":2,"packSize":12},{"productId":"p1","qty":7},
    {"productId":"s1","qty":1},{"name":"Manual","qty":5},{"productId":"p1","qty":-4}])");
  // The lines of one product are added up in units: 2 packs × 12 + 7 = 31 against 30 in stock. The
  // line of -4 does not lower the sum, which would otherwise be 27 and fit; the service and the
  // line without a product are not reported.
  EXPECT_EQ(overStock(lines, items),
            Json::parse(R"([{"productId":"p1","name":"Tea","have":30,"want":31,"haveText":"30 pcs","wantText":"31 pcs"}])"));
}

}  // namespace
}  // namespace brisko
