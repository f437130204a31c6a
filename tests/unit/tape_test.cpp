// The shop calculator tape's sum, as the screen asks for it.
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "billing/tape.hpp"

namespace brisko {
namespace {

// Calls tapeTotal directly on the parsed list, with no operation registry in between; the refusal
// test below goes through the registry.
TEST(TapeTotal, AddsTheAmountsAsTheyStandWithoutRounding) {
  const struct {
    const char* amounts;
    double want;
  } cases[] = {
      {"[]", 0},
      {"[750, 1200]", 1950},
      {"[0.1, 0.2]", 0.1 + 0.2},  // left to calcBill to round, exactly as typed
      {"[12.345]", 12.345},
      {"[-5, 5]", 0},
  };
  for (const auto& c : cases) {
    auto parsed = parseJson(c.amounts);
    ASSERT_TRUE(parsed.ok());
    auto sum = tapeTotal(parsed.value());
    ASSERT_TRUE(sum.ok()) << c.amounts;
    // The comparison tolerates only a few last-bit steps of a double, so 12.345 rounded to two
    // decimals would fail.
    EXPECT_DOUBLE_EQ(sum.value(), c.want) << c.amounts;
  }
}

TEST(TapeTotal, AnythingButAListOfNumbersIsRefusedWithASentence) {
  // Declared before the store so that it is destroyed after it.
  ManualTimers timers;
  Store store(systemClock(), systemRandom(), timers);
  OpContext ctx{store};
  // Each args text is the whole argument list: "[]" lacks argument 1, while [[1, "2"]] passes one
  // list whose second element is text.
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {"[]", "tapeTotal needs a list as argument 1 (amounts)."},
      {R"([{"a": 1}])", "tapeTotal needs a list as argument 1 (amounts)."},
      {R"([[1, "2"]])", "Every tape amount must be a number."},
      {R"([[1, null]])", "Every tape amount must be a number."},
  };
  for (const auto& c : cases) {
    auto r = operations().call(ctx, "tapeTotal", parseJson(c.args).value());
    ASSERT_FALSE(r.ok()) << c.args;
    EXPECT_EQ(r.error(), c.error);
  }
  auto ok = operations().call(ctx, "tapeTotal", parseJson("[[750, 1200]]").value());
  ASSERT_TRUE(ok.ok());
  // Comparing the JSON text also pins the number's form: 1950, not 1950.0.
  EXPECT_EQ(toJsonText(ok.value()), "1950");
}

}  // namespace
}  // namespace brisko
