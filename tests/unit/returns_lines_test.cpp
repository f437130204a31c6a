// What is still returnable of a bill's lines after earlier notes, and a
// request cut to it, through the registry's pure operations.
#include <gtest/gtest.h>

#include "core/store.hpp"
#include "registry_calls.hpp"

namespace brisko {
namespace {

struct ReturnLines : ::testing::Test {
  FixedClock clock{1749969000000};
  SeededRandom random{7};
  ManualTimers timers;
  Store store{clock, random, timers};
  RegistryCalls page{store};

  // Two lines of one product (a loose one and a box of 12), a free line of it, and a line known by name only.
  const Json sold = Json::parse(R"j([
    {"productId":"p_1","name":"Pens","qty":5,"rate":10,"discount":10},
    {"productId":"p_1","name":"Pens","qty":2,"packSize":12,"rate":100},
    {"productId":"p_1","name":"Pens (free, 10+1)","qty":1,"rate":0,"free":true,"scheme":true},
    {"productId":"p_1","name":"Pens","qty":3,"rate":10},
    {"name":"Carry Bag","qty":4,"rate":5}])j");
  Json notesOf(const char* items) const { return Json::array({{{"items", Json::parse(items)}}}); }
};

TEST_F(ReturnLines, EarlierNotesAreTakenFromMatchingLinesInLineOrder) {
  const struct {
    const char* name;
    const char* items;
    std::vector<double> left;
  } cases[] = {
      {"nothing returned yet", "[]", {5, 2, 1, 3, 4}},
      {"more than the first line spills into the next like it", R"([{"productId":"p_1","qty":6}])", {0, 2, 1, 2, 4}},
      {"a box is not a piece", R"([{"productId":"p_1","qty":1,"packSize":12}])", {5, 1, 1, 3, 4}},
      {"a free unit is not a billed one", R"([{"productId":"p_1","qty":1,"free":true}])", {5, 2, 0, 3, 4}},
      {"a name matches without case or spaces", R"([{"name":" carry BAG ","qty":3}])", {5, 2, 1, 3, 1}},
      {"a pack size of 1 is no pack", R"([{"productId":"p_1","qty":2,"packSize":1}])", {3, 2, 1, 3, 4}},
      {"more than was sold leaves nothing below 0", R"([{"productId":"p_1","qty":50}])", {0, 2, 1, 0, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(page.ok("returnableQty", {sold, notesOf(c.items)}), Json(c.left)) << c.name;
}

TEST_F(ReturnLines, AskedLinesAreCutAndCarryTheirShareOfTheDiscount) {
  const Json asked =
      Json::parse(R"([{"index":0,"qty":"2"},{"index":1,"qty":5},{"index":4,"qty":"x"},{"index":9,"qty":1}])");
  const Json out = page.ok("clampReturn", {sold, notesOf(R"([{"productId":"p_1","qty":1,"packSize":12}])"), asked});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["qty"], 2);
  EXPECT_EQ(out[0]["discount"], 4);  // 10 x 2 / 5
  EXPECT_EQ(out[1]["qty"], 1);       // one box was returned before
  EXPECT_EQ(out[1]["packSize"], 12);
  EXPECT_FALSE(out[1].contains("discount"));
}

}  // namespace
}  // namespace brisko
