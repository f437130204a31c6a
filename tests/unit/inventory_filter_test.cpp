// The inventory list and the views beside it: filters, sorts, godown chips,
// figures and segments, item details and the stock count tally.
#include <gtest/gtest.h>

#include "core/records.hpp"
#include "inventory/count.hpp"
#include "inventory/details.hpp"
#include "inventory/filter.hpp"
#include "inventory/stock.hpp"

namespace brisko {
namespace {

// The items differ so that each filter and sort has a distinct answer. Atta's whole stock of 5
// lies in gd_1 and is under its low level of 10, and its category carries stray spaces. Oil has no
// updatedDate, so its createdDate places it between the other two. The archived soap and the
// service are there to be left out.
Records shelf() {
  return {
      makeRecord({{"id", "p1"}, {"name", "basmati Rice"}, {"sku", "R-1"}, {"category", "Grains"}, {"stock", 40},
                  {"cost", 80}, {"price", 100}, {"lowAt", 10}, {"updatedDate", "2025-06-01T00:00:00.000Z"}}),
      makeRecord({{"id", "p2"}, {"name", "Atta"}, {"barcode", "8901234567890"}, {"category", " Grains "}, {"stock", 5},
                  {"cost", 30}, {"price", 40}, {"lowAt", 10}, {"stockAt", {{"gd_1", 5}}},
                  {"updatedDate", "2025-06-10T00:00:00.000Z"}}),
      makeRecord({{"id", "p3"}, {"name", "Oil"}, {"supplier", "Ganesh Agencies"}, {"stock", 0}, {"cost", 100},
                  {"price", 180}, {"createdDate", "2025-06-05T00:00:00.000Z"}}),
      makeRecord({{"id", "p4"}, {"name", "Old soap"}, {"stock", 3}, {"status", "archived"}, {"cost", 1}, {"price", 2}}),
      makeRecord({{"id", "s1"}, {"name", "Delivery"}, {"kind", "service"}, {"stock", 0}, {"price", 50}}),
  };
}

// Runs the filter as the screen would send it and keeps the order of the result, so one comparison
// checks both what is listed and how it is sorted.
std::vector<std::string> ids(const Records& items, const Json& filter) {
  std::vector<std::string> out;
  for (const Value* i : filterInventory(items, inventoryFilterFrom(filter))) out.push_back(textField(*i, "id"));
  return out;
}

using Ids = std::vector<std::string>;

TEST(InventoryFilter, StatusCategorySearchAndGodownChipsCombine) {
  const Records items = shelf();
  // An empty godown means Main, while leaving the field out lists every place. Name order ignores
  // case, or "basmati Rice" would come after "Oil". By value the items stand at 3200, 150 and 0.
  // By margin on the price, oil has 80/180 or about 44 %, atta 25 % and rice 20 %.
  const struct {
    Json filter;
    Ids expected;
  } cases[] = {
      {Json::object(), {"p2", "p3", "p1"}},  // recent first; archived items and services never listed
      {{{"status", "archived"}}, {"p4"}},
      {{{"status", "low"}}, {"p2"}},
      {{{"status", "out"}}, {"p3"}},
      {{{"category", "Grains"}}, {"p2", "p1"}},
      {{{"search", "  RICE "}}, {"p1"}},
      {{{"search", "ganesh"}}, {"p3"}},
      {{{"search", "890123"}}, {"p2"}},
      {{{"search", "rice r-1"}}, {"p1"}},  // across name and SKU as one text
      {{{"godown", "gd_1"}}, {"p2"}},
      {{{"godown", ""}}, {"p1"}},  // Main holds nothing of p2, p3 is empty
      {{{"sort", "name"}}, {"p2", "p1", "p3"}},
      {{{"sort", "stock"}}, {"p3", "p2", "p1"}},
      {{{"sort", "value"}}, {"p1", "p2", "p3"}},
      {{{"sort", "margin"}}, {"p3", "p2", "p1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(items, c.filter), c.expected) << c.filter;
  // Past margin the sort returns to recent, which is also the order used when no sort is given.
  EXPECT_EQ(nextSort("margin"), "recent");
  EXPECT_EQ(sortLabel("stock"), "Lowest");
}

TEST(InventoryFilter, TheScreenViewCarriesFiguresSegmentsAndGodownTexts) {
  // Only gd_1 is stored as a godown; Main is not a record and is added by the view.
  State state = State().with({{"products", Field::of(makeList(shelf()))},
                              {"godowns", Field::of(makeList({makeRecord({{"id", "gd_1"}, {"name", "Back store"}})}))}});
  const Json view = inventoryView(state, {{"godown", "gd_1"}}, "2025-06-15");
  // Just the atta has stock in gd_1, so the chip leaves one row.
  EXPECT_EQ(view["total"], 1);
  EXPECT_EQ(view["rows"][0]["godownText"], "5 pcs in Back store · 5 pcs total");
  EXPECT_EQ(view["rows"][0]["status"], "low");
  // The segment counts ignore the godown chip: "all" is 3 although one row is listed.
  EXPECT_EQ(view["segments"], Json::parse(R"({"all":3,"low":1,"out":1,"archived":1})"));
  // Stock value also covers the whole shop, not the chosen godown, which alone would give 150. The
  // archived soap is left out; its 3 pieces at cost 1 would have made 3353.
  EXPECT_EQ(view["figures"]["atCost"], 40 * 80 + 5 * 30);
  EXPECT_EQ(view["figures"]["atCostText"], "₹3,350");
  // "Grains" and " Grains " become one category once trimmed.
  EXPECT_EQ(view["categories"], Json::parse(R"(["Grains"])"));
  EXPECT_EQ(view["godowns"][0], Json::parse(R"({"id":"","name":"Main"})"));
  // Three items are listed, so a page of 2 starting at offset 2 holds the last one.
  EXPECT_EQ(inventoryView(state, {{"limit", 2}, {"offset", 2}}, "2025-06-15")["rows"].size(), 1u);
  EXPECT_EQ(inventorySelection(state, Json::array({"p4"})), Json::parse(R"({"count":1,"allArchived":true})"));
  // One active item in the selection is enough to turn allArchived off.
  EXPECT_EQ(inventorySelection(state, Json::array({"p4", "p1"}))["allArchived"], false);
}

TEST(InventoryDetails, ShowsHistoryNewestFirstAndRecentSales) {
  // The log is stored oldest first and shown reversed. Its middle entry is an "adjust" with a
  // delta of 0 and a transfer note, which is how a move between godowns is told from an ordinary
  // correction.
  Json tea = {{"id", "p1"}, {"name", "Tea"}, {"stock", 8}, {"cost", 6}, {"price", 10}, {"lowAt", 0},
              {"stockLog", Json::parse(R"([{"date":"2025-06-01","time":"10:00","delta":10,"reason":"opening","after":10},
                                         {"date":"2025-06-02","time":"11:00","delta":0,"reason":"adjust","note":"Transfer 2 Main → Back","after":10},
                                         {"date":"2025-06-03","time":"12:00","delta":-2,"reason":"sale","after":8}])")}};
  Records sales;
  // Seven sales, two more than the details show. The Bag line has no productId and must not count
  // towards the tea.
  for (int i = 0; i < 7; ++i)
    sales.push_back(makeRecord({{"id", "sale_" + std::to_string(i)}, {"date", "2025-06-0" + std::to_string(i + 1)},
                                {"customer", i == 0 ? "" : "Ravi"},
                                {"lines", {{{"productId", "p1"}, {"qty", 2}, {"price", 10}}, {{"name", "Bag"}, {"qty", 1}}}}}));
  State state = State().with({{"products", Field::of(makeList({makeRecord(tea)}))}, {"sales", Field::of(makeList(sales))}});
  const Json d = itemDetails(state, "p1", "2025-06-15");
  EXPECT_EQ(d["history"][0]["label"], "Sold");
  EXPECT_EQ(d["history"][0]["deltaText"], "-2 pcs");
  EXPECT_EQ(d["history"][1]["label"], "Godown transfer");
  EXPECT_EQ(d["history"][2]["deltaText"], "+10 pcs");
  EXPECT_EQ(d["recentSales"].size(), 5u);
  // The sale without a customer heads the list although it has the earliest date, so recent sales
  // follow the stored list and are not sorted newest date first.
  EXPECT_EQ(d["recentSales"][0]["customer"], "Walk-in");
  // Totals run over all seven sales, not the five shown: 7 x 2 = 14 pieces, at 10 each 140.
  EXPECT_EQ(d["soldQtyText"], "14 pcs");
  EXPECT_EQ(d["earnedText"], "₹140");
  // A low level of 0 means no warning level.
  EXPECT_EQ(d["warnAt"], nullptr);
  EXPECT_EQ(d["marginPct"], 40);
  EXPECT_EQ(d["historyCapped"], false);
  EXPECT_TRUE(itemDetails(state, "p_missing", "2025-06-15").is_null());

  // The amount is typed as a positive number and the kind gives its sign: wastage takes 8 to 5,
  // while purchase yields a delta of +3.
  EXPECT_EQ(adjustPreview(state, "p1", "wastage", 3).value()["afterText"], "5 pcs");
  EXPECT_EQ(adjustPreview(state, "p1", "purchase", 3).value()["delta"], 3);
  EXPECT_EQ(adjustPreview(state, "p1", "return", 0).error(), "Type how many.");
}

TEST(InventoryDetails, AMarginIsShownOnlyForAnItemWithACost) {
  // The margin is a share of the selling price: (100 - 80) / 100 is 20 %, and a cost of 120 gives
  // -20 %. A cost of 0 counts as no cost and shows nothing, while a price of 0 with a cost gives 0
  // rather than a division by zero.
  const struct {
    Json cost;
    double price;
    Json shown;
  } cases[] = {
      {80, 100, 20},
      {120, 100, -20},
      {0, 100, nullptr},
      {nullptr, 100, nullptr},
      {10, 0, 0},
  };
  for (const auto& c : cases) {
    Json item = {{"id", "p1"}, {"name", "Tea"}, {"price", c.price}};
    // For a null row the field is left out altogether, so the row tests an item without a cost,
    // not one holding a null.
    if (!c.cost.is_null()) item["cost"] = c.cost;
    SCOPED_TRACE(item.dump());
    EXPECT_EQ(marginPctShown(item), c.shown);
    // The details and the list must show the same figure as the helper, so that the two screens
    // agree.
    const State state = State().with({{"products", Field::of(makeList({makeRecord(item)}))}});
    EXPECT_EQ(itemDetails(state, "p1", "2025-06-15")["marginPct"], c.shown);
    EXPECT_EQ(inventoryView(state, Json::object(), "2025-06-15")["rows"][0]["marginPct"], c.shown);
  }
}

// 120 on hand: 100 in the back room, 20 on Main.
TEST(InventoryDetails, AdjustPreviewSaysWhenARemovalAsksForMoreThanIsThere) {
  const Json rice = {{"id", "p1"}, {"name", "Rice"}, {"stock", 120}, {"stockAt", {{"gd_back", 100}}}};
  const State state = State().with({{"products", Field::of(makeList({makeRecord(rice)}))}});
  // The whole item is checked first, then the chosen place. Taking 500 from gd_back exceeds all
  // 120 and reports "item"; 101 fits the item but not the 100 there and reports "godown". Taking
  // exactly what is there raises nothing, and neither do kinds that add stock.
  const struct {
    const char* kind;
    double qty;
    const char* godown;
    Json overStock;  // null, or {where, have, want}
  } cases[] = {
      {"wastage", 500, "gd_back", {{"where", "item"}, {"have", 120}, {"want", 500}}},
      {"adjust", 121, "", {{"where", "item"}, {"have", 120}, {"want", 121}}},
      {"wastage", 120, "", {{"where", "main"}, {"have", 20}, {"want", 120}}},
      {"wastage", 101, "gd_back", {{"where", "godown"}, {"have", 100}, {"want", 101}}},
      {"wastage", 100, "gd_back", nullptr},
      {"wastage", 20, "", nullptr},
      {"purchase", 500, "", nullptr},
      {"return", 500, "gd_back", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.qty) + " from '" + c.godown + "'");
    // Asking for too much does not fail the preview: it still has a value, and overStock travels
    // in it as a notice.
    const Json got = adjustPreview(state, "p1", c.kind, c.qty, c.godown).value()["overStock"];
    if (c.overStock.is_null()) {
      EXPECT_TRUE(got.is_null()) << got.dump();
      continue;
    }
    EXPECT_EQ(got["where"], c.overStock["where"]);
    EXPECT_EQ(got["have"], c.overStock["have"]);
    EXPECT_EQ(got["want"], c.overStock["want"]);
    EXPECT_EQ(got["godownId"], c.godown);
  }
  // The figure after the change is not held at zero: 120 - 500 = -380.
  const Json big = adjustPreview(state, "p1", "wastage", 500, "gd_back").value();
  EXPECT_EQ(big["afterText"], "-380 pcs");
  EXPECT_EQ(big["overStock"]["haveText"], "120 pcs");
  EXPECT_EQ(big["overStock"]["wantText"], "500 pcs");
}

TEST(InventoryCount, ScansMatchBarcodesBeforeSkusAndUnknownCodesAreKeptApart) {
  // Milk's SKU equals Tea's barcode, so scanning 111 shows which of the two wins.
  Records items = {makeRecord({{"id", "p1"}, {"name", "Tea"}, {"barcode", "111"}, {"sku", "T1"}, {"stock", 2}}),
                   makeRecord({{"id", "p2"}, {"name", "Milk"}, {"sku", "111"}, {"stock", 1}})};
  State state = State().with({{"products", Field::of(makeList(items))}});
  // A count begins from a null tally. Every step returns a new tally that must be handed to the
  // next step, or the earlier scans are lost.
  Json tally = nullptr;
  for (const char* code : {"111", " t1 ", "999", "111"}) {
    auto step = stockCount(state, tally, {{"scan", code}});
    ASSERT_TRUE(step.ok());
    tally = step.value()["tally"];
  }
  // Tea was scanned three times, twice by barcode and once by " t1 " with spaces and case ignored;
  // this step makes 4. Against a stock of 2 that is +2. Milk was not counted, so it is no change.
  auto view = stockCount(state, tally, {{"id", "p1"}, {"step", 1}});
  ASSERT_TRUE(view.ok());
  const Json& v = view.value();
  EXPECT_EQ(v["counts"], Json::parse(R"({"p1":4})"));
  EXPECT_EQ(v["rows"][0]["diffText"], "+2 pcs");
  EXPECT_EQ(v["changes"], 1);
  EXPECT_EQ(v["unknown"], Json::parse(R"([{"code":"999","count":1}])"));
  EXPECT_FALSE(stockCount(state, tally, {{"id", "p1"}, {"set", -1}}).ok());
  // Works on the tally from before the extra step, since each call leaves its input alone. A count
  // equal to the stock is not a change.
  EXPECT_EQ(stockCount(state, tally, {{"id", "p1"}, {"set", 2}}).value()["changes"], 0);
  EXPECT_EQ(moveUnknownToItem(tally, "999", "p9")["items"]["p9"], 1);
}

}  // namespace
}  // namespace brisko
