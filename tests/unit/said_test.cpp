// Sentences the core makes for the screens carry their catalogue text, so the
// page says them in the person's language while the English sentence stays
// what the command line and the logs read: refusals in the bridge's answer,
// activity entries and history notes in the answers that list them.
#include <gtest/gtest.h>

#include "bridge/api.hpp"
#include "bridge/policy.hpp"
#include "core/store.hpp"
#include "inventory/quantity.hpp"
#include "open_business.hpp"
#include "registry_calls.hpp"
#include "shell/texts.hpp"

namespace brisko {
namespace {

std::string english(std::string_view key) { return builtInTexts().value().text(DEFAULT_LANG, key); }

struct SaidOps : PageOnOpenBusiness {
  SaidOps() : PageOnOpenBusiness(7) {}
  std::string tea, backStore;

  void SetUp() override {
    ASSERT_TRUE(builtInTexts().ok()) << builtInTexts().error();
    backStore = page.ok("saveGodown", {"Back store"});
    tea = page.ok("addProduct", {{{"name", "Tea"}, {"price", 10}, {"stock", 4}}});
  }
};

TEST_F(SaidOps, RefusalsTheScreensShowAnswerTheirKeyAndValuesBesideTheEnglish) {
  const struct {
    const char* op;
    Json args;
    const char* key;
    Json params;
    const char* sentence;
  } cases[] = {
      {"saveGodown", {"back STORE"}, "inv_gd_taken", {{"name", "back STORE"}}, "back STORE already exists"},
      {"transferStock", {tea, "", backStore, "9"}, "dt_move_only_main", {{"qty", "4 pcs"}}, "Main has only 4 pcs."},
      {"adjustPreview", {tea, "gift", 1}, "mv_err_kind", Json::object(), "Pick what kind of change this is."},
      {"saveItemForm", {{{"name", " "}, {"price", 5}}}, "iv_err_name", Json::object(), "Give the item a name."},
  };
  for (const auto& c : cases) {
    const Result<Json> r = page.call(c.op, c.args);
    ASSERT_FALSE(r.ok()) << c.op;
    EXPECT_EQ(r.error(), c.sentence) << c.op;
    const Json answer = Json::parse(callAnswerText(r));
    EXPECT_EQ(answer["error"], c.sentence) << c.op;
    EXPECT_EQ(answer["key"], c.key) << c.op;
    EXPECT_EQ(answer["params"], c.params) << c.op;
  }
  // The policies' refusals too, and a failure that names no text stays as it was.
  store.setState({{"locked", Field::of(Json(true))}});
  EXPECT_EQ(Json::parse(callAnswerText(page.call("inventoryView", {Json::object()}))),
            Json::parse(R"({"ok":false,"error":"The business is locked.","key":"err_locked","params":{}})"));
  EXPECT_EQ(Json::parse(callAnswerText(page.call("noSuchOperation"))),
            Json::parse(R"({"ok":false,"error":"There is no operation named \"noSuchOperation\"."})"));
}

// The policies keep their sentences as constants (the page's contract compares
// them); the catalogue must say the same in English.
TEST(SaidTexts, PolicyRefusalsAreTheirCatalogueTextsInEnglish) {
  for (const char* sentence : {kRefusedLocked, kRefusedNoBusiness, kRefusedOwnerOnly, kRefusedNoRight, kRefusedWrongSecret}) {
    const Error e = refusedWith(sentence);
    ASSERT_FALSE(e.key.empty()) << sentence;
    EXPECT_EQ(english(e.key), sentence) << e.key;
  }
}

// The page says a quantity's unit by the catalogue text unit_<id>; in English
// that text is the short name the core writes.
TEST(SaidTexts, EveryUnitHasItsShortNameInTheCatalogue) {
  for (const UnitInfo& u : units()) EXPECT_EQ(english(std::string("unit_") + u.id), u.shortName) << u.id;
}

TEST_F(SaidOps, ActivityEntriesAndHistoryNotesNameTheirTextAndTheEnglishStaysTheSummary) {
  EXPECT_EQ(page.ok("adjustStock", {tea, -1, "wastage"}), true);
  EXPECT_EQ(page.ok("transferStock", {tea, "", backStore, "2"}), true);

  const Json view = page.ok("auditView", {Json::object()});
  const struct {
    const char* action;
    const char* key;
    Json params;
  } cases[] = {
      {"inventory.transfer", "aud_sum_transfer_from_main", {{"name", "Tea"}, {"qty", "2"}, {"to", "Back store"}}},
      {"inventory.stock_adjust", "aud_sum_stock_wastage", {{"name", "Tea"}, {"qty", "-1 pcs"}}},
      {"inventory.product_create", "aud_sum_item_added", {{"name", "Tea"}, {"qty", "4 pcs"}, {"price", "₹10"}}},
  };
  ASSERT_EQ(view["entries"].size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Json& row = view["entries"][i];
    EXPECT_EQ(row["action"], cases[i].action);
    EXPECT_EQ(row["view"]["said"], (Json{{"key", cases[i].key}, {"params", cases[i].params}})) << cases[i].action;
    EXPECT_EQ(row["view"]["ago"], (Json{{"key", "aud_ago_now"}, {"n", 0}}));
    EXPECT_EQ(fillPlaceholders(english(cases[i].key), cases[i].params), row["summary"]) << cases[i].action;
  }
  EXPECT_EQ(view["entries"][0]["summary"], "Tea: Transfer 2 Main → Back store");

  // The history keeps the note as written and names its text.
  const Json history = page.ok("itemDetails", {tea})["history"];
  EXPECT_EQ(history[0]["note"], "Transfer 2 Main → Back store");
  EXPECT_EQ(history[0]["noteSaid"],
            (Json{{"key", "dt_note_transfer_from_main"}, {"params", {{"qty", "2"}, {"to", "Back store"}}}}));
  EXPECT_EQ(history[1]["noteSaid"], nullptr);

  // An hour later the entry says so by its text.
  clock.advance(3'700'000);
  EXPECT_EQ(page.ok("auditView", {Json::object()})["entries"][0]["view"]["ago"], (Json{{"key", "aud_ago_h"}, {"n", 1}}));
}

}  // namespace
}  // namespace brisko
