// Party pricing through the registry's pure operations, as the invoice form
// will ask: rate-list prices, slabs, the party's extra discount and the
// free goods a scheme earns.
#include <gtest/gtest.h>

#include "core/store.hpp"
#include "registry_calls.hpp"

namespace brisko {
namespace {

struct Pricing : ::testing::Test {
  FixedClock clock{1749969000000};
  SeededRandom random{5};
  ManualTimers timers;
  Store store{clock, random, timers};
  RegistryCalls page{store};

  const Json biscuit = {
      {"id", "p_bis"},
      {"name", "Biscuit"},
      {"unit", "pcs"},
      {"price", 10},
      {"prices", {{"wholesale", 9}, {"distributor", 0}}},
      {"slabs", {{{"minQty", 100}, {"price", 8.5}}, {{"minQty", 50}, {"price", 9.5}}, {{"minQty", 500}, {"price", 0}}}},
      {"scheme", {{"buy", 10}, {"free", 1}}}};
  const Json soap = {{"id", "p_soap"}, {"name", "Soap"}, {"price", 40}};
  Json products() const { return Json::array({biscuit, soap}); }
};

TEST_F(Pricing, ATiersPriceIsLoweredOnlyBySlabsThatAreCheaper) {
  const struct {
    const char* tier;
    double qty, price;
  } cases[] = {
      {"retail", 1, 10},    {"wholesale", 1, 9},     {"distributor", 1, 10},  // a tier price of 0 is no price
      {"unknown", 1, 10},   {"retail", 50, 9.5},     {"wholesale", 50, 9},    // 9.5 is no cheaper than 9
      {"retail", 100, 8.5}, {"wholesale", 499, 8.5}, {"retail", 500, 8.5},    // a slab at 0 is ignored
  };
  for (const auto& c : cases)
    EXPECT_EQ(page.ok("priceFor", {biscuit, c.tier, c.qty}), c.price) << c.tier << " " << c.qty;
}

TEST_F(Pricing, BuyTenGetOneWithTwentyFiveUnitsAddsTwoFree) {
  const struct {
    const char* name;
    Json lines;
    double free;
  } cases[] = {
      {"one line of 25", {{{"productId", "p_bis"}, {"qty", 25}, {"rate", 10}, {"gstRate", 18}, {"hsn", "1905"}}}, 2},
      {"two lines adding to 20",
       {{{"productId", "p_bis"}, {"qty", 12}, {"rate", 10}}, {{"productId", "p_bis"}, {"qty", 8}, {"rate", 10}}},
       2},
      {"two packs of 5", {{{"productId", "p_bis"}, {"qty", 2}, {"packSize", 5}, {"rate", 50}}}, 1},
      {"nine units", {{{"productId", "p_bis"}, {"qty", 9}, {"rate", 10}}}, 0},
      {"a free line does not earn", {{{"productId", "p_bis"}, {"qty", 30}, {"rate", 0}, {"free", true}}}, 0},
  };
  for (const auto& c : cases) {
    const Json out = page.ok("applyLineRules", {c.lines, products()});
    Json schemeLines = Json::array();
    for (const auto& l : out)
      if (l.value("scheme", false)) schemeLines.push_back(l);
    if (c.free == 0) {
      EXPECT_TRUE(schemeLines.empty()) << c.name << out;
      continue;
    }
    ASSERT_EQ(schemeLines.size(), 1u) << c.name;
    EXPECT_EQ(schemeLines[0]["qty"], c.free) << c.name;
    EXPECT_EQ(schemeLines[0]["name"], "Biscuit (free, 10+1)") << c.name;
    EXPECT_EQ(schemeLines[0]["rate"], 0) << c.name;
    EXPECT_EQ(schemeLines[0]["free"], true) << c.name;
    EXPECT_EQ(schemeLines[0]["unit"], "pcs") << c.name;
  }
  const Json first = page.ok("applyLineRules", {cases[0].lines, products()});
  EXPECT_EQ(first.back()["hsn"], "1905");
  EXPECT_EQ(first.back()["gstRate"], 18);
  // Applied again, the scheme line is rebuilt rather than added twice.
  EXPECT_EQ(page.ok("applyLineRules", {first, products()}), first);
}

TEST_F(Pricing, PercentDiscountsAreWorkedOutPerLine) {
  const Json lines = {{{"name", "Loose tea"}, {"qty", 3}, {"rate", 33.33}, {"discPct", 5}},
                      {{"name", "Gift"}, {"qty", 1}, {"rate", 0}, {"discPct", 5}, {"free", true}}};
  const Json out = page.ok("applyLineRules", {lines, products()});
  EXPECT_EQ(out[0]["discount"], 5);  // 3 x 33.33 x 5 % = 4.9995
  EXPECT_FALSE(out[1].contains("discount"));
}

TEST_F(Pricing, RepricingAPartysBillSetsRatesAndTheExtraDiscount) {
  const Json lines = {{{"productId", "p_bis"}, {"qty", 2}, {"packSize", 12}, {"rate", 1}, {"discount", 7}},
                      {{"productId", "p_soap"}, {"qty", 0}, {"rate", 1}, {"discPct", 3}, {"discount", 2}},
                      {{"name", "Carriage"}, {"qty", 1}, {"rate", 50}, {"discount", 5}}};
  const Json withExtra = page.ok("priceLines", {lines, products(), "wholesale", 10});
  EXPECT_EQ(withExtra[0]["rate"], 108);  // 24 units at the wholesale 9, a box of 12
  EXPECT_EQ(withExtra[0]["discPct"], 10);
  EXPECT_EQ(withExtra[0]["discount"], 21.6);
  EXPECT_EQ(withExtra[1]["rate"], 40);     // qty 0 is priced as 1
  EXPECT_EQ(withExtra[2]["discount"], 5);  // no product: left as typed
  EXPECT_FALSE(withExtra[2].contains("discPct"));
  EXPECT_EQ(withExtra.back()["qty"], 2);  // 24 units earn 2 free

  const Json without = page.ok("priceLines", {lines, products(), "retail", 0});
  EXPECT_EQ(without[0]["rate"], 120);
  EXPECT_EQ(without[0]["discount"], 7);  // a fixed discount stays without an extra discount
  EXPECT_FALSE(without[0].contains("discPct"));
  EXPECT_FALSE(without[1].contains("discPct"));
  EXPECT_FALSE(without[1].contains("discount"));  // it came from the percent that is gone
}

}  // namespace
}  // namespace brisko
