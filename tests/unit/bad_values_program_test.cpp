// Bad values sent to the real program over its loopback bridge: none is
// stored as if it were good. Each is refused with a sentence naming the
// field, and after a restart the business holds exactly what was accepted.
#include <gtest/gtest.h>

#include <csignal>

#include "core/json.hpp"
#include "running_host.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // RunningHost and the HTTP helpers

// Runs the program twice on one data folder, speaking to it in JSON calls as a page would. The
// first run sets up a business with one item, sends the bad calls, saves and stops; the second
// unlocks with the same PIN and reads the data back. The helper call returns any answer as it
// came, while result also expects it to have succeeded.
constexpr const char* kPin = "482913";

struct BadValuesProgram : ::testing::Test {
  fs::path site = makeTempDir("brisko-site");
  // The folder belongs to the fixture and not to a host, so it outlives the first run and the
  // second finds its data there.
  fs::path data = makeTempDir("brisko-data");
  void SetUp() override { writeFile(site / "index.html", "<!doctype html><title>root</title>"); }
  void TearDown() override {
    // With an error code passed in, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(site, ec);
    fs::remove_all(data, ec);
  }

  // The answer of one call: {ok, result} or {ok, error}.
  static Json call(const RunningHost& h, const std::string& op, const Json& args) {
    const Reply r = h.call(toJsonText(Json{{"op", op}, {"args", args}}));
    auto parsed = parseJson(r.body);
    // An answer that is not JSON becomes a failed one, cut to 200 characters to keep the test's
    // output short.
    return parsed.ok() ? parsed.value() : Json{{"ok", false}, {"error", "unreadable: " + r.body.substr(0, 200)}};
  }
  static Json result(const RunningHost& h, const std::string& op, const Json& args) {
    const Json answer = call(h, op, args);
    EXPECT_EQ(answer["ok"], true) << op << ": " << answer.dump();
    return answer.value("result", Json());
  }
};

TEST_F(BadValuesProgram, NoBadValueIsStoredAndTheBusinessReopensWithWhatWasAccepted) {
  std::string rice;
  {
    RunningHost h(site, {}, std::nullopt, data);
    ASSERT_FALSE(h.token.empty());
    result(h, "checkVault", Json::array());
    result(h, "setupPin", {kPin, {{"name", "Sharma Traders"}}});
    rice = result(h, "addProduct", {{{"name", "Rice"}, {"price", 50}, {"stock", 5}}}).get<std::string>();

    const std::string tenMegabytes(10'000'000, 'x');
    // Each bad call has one fault, so the sentence must name that field. The limit 1,00,00,00,000
    // is a thousand million in Indian grouping, far below 1e308. That adjustment is sent twice to
    // show that the first refusal does not alter the second.
    const struct {
      const char* op;
      Json args;
      const char* says;
    } cases[] = {
        {"addProduct", {{{"name", "Dal"}, {"price", "abc"}}}, "Selling price must be a number from 0 to 1,00,00,00,000."},
        {"addProduct", {{{"name", "Dal"}, {"price", 90}, {"stock", -10}}}, "Stock must be a number from 0 to 1,00,00,00,000."},
        {"addProduct", {{{"name", tenMegabytes}, {"price", 90}}}, "Item name must be text of at most 120 characters."},
        {"adjustStock", {rice, 1e308}, "The quantity must be a number from -1,00,00,00,000 to 1,00,00,00,000."},
        {"adjustStock", {rice, 1e308}, "The quantity must be a number from -1,00,00,00,000 to 1,00,00,00,000."},
        {"setBusiness", {{{"isAdmin", true}}}, "The business has no detail \"isAdmin\"."},
        {"createBusiness", {{{"name", "Second Shop"}, {"plan", "unlimited"}}, false},
         "The business has no detail \"plan\"."},
    };
    for (const auto& c : cases) {
      const Json answer = call(h, c.op, c.args);
      EXPECT_EQ(answer, (Json{{"ok", false}, {"error", c.says}})) << c.op;
    }
    EXPECT_EQ(result(h, "flushSave", Json::array()), true);
    h.process->signal(SIGTERM);
    // The first process must have ended before the second opens the same data.
    ASSERT_EQ(h.process->waitExit(), 0);
  }
  RunningHost h(site, {}, std::nullopt, data);
  result(h, "checkVault", Json::array());
  ASSERT_EQ(result(h, "unlock", {kPin}), true);
  // Still the opening stock of 5, so neither adjustment left a trace.
  EXPECT_EQ(result(h, "itemDetails", {rice})["item"]["stock"], 5);
  EXPECT_EQ(result(h, "inventoryView", Json::array({Json::object()}))["total"], 1);
  // The outer list holds the arguments; the inner one is the single argument, the names of the
  // fields wanted.
  const Json state = result(h, "getState", Json::array({Json::array({"business", "businesses"})}));
  EXPECT_FALSE(state["business"].contains("isAdmin"));
  // The second shop was refused outright, not created without its unknown detail.
  EXPECT_EQ(state["businesses"].size(), 1u);
}

}  // namespace
}  // namespace brisko
