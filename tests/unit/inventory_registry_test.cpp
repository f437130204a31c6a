// The inventory's operations as the page calls them: every one answers in
// the shape it declares, the screen's right and an open business are
// required where the business is read or changed, and arguments of the
// wrong kind are refused with a sentence.
#include <gtest/gtest.h>

#include "bridge/policy.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "open_business.hpp"
#include "registry_calls.hpp"

namespace brisko {
namespace {

// Calls the inventory operations by name with JSON arguments, through page.ok where an answer is
// expected and page.refused where a sentence is. The first test builds one shop and carries it
// through the screens, so its later numbers depend on its earlier steps, and it ends by asking
// whether an inventory operation was left uncalled. The second runs one table of operations under
// different sessions and then with the business locked; the third feeds in arguments of the wrong
// kind. The constant here is a sample reply from a product database, shared by the tests.
const Json kLookupAnswer = Json::parse(R"({"status":1,"product":{"code":"8901063010062",
  "product_name":"Parle-G Original Gluco Biscuits","brands":"Parle,Parle Products","quantity":"250 g",
  "image_front_url":"https://images.example/front.jpg"}})");

struct InventoryRegistry : PageOnOpenBusiness {
  InventoryRegistry() : PageOnOpenBusiness(11) {}

  void SetUp() override {
    store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}})}});
  }
  // Changes the session for the calls that follow, until it is changed again.
  void as(Json session) { store.setState({{"session", Field::of(std::move(session))}}); }
};

TEST_F(InventoryRegistry, EveryOperationAnswersInTheShapeItDeclares) {
  // A shop built the way the screens build it.
  const std::string gd = page.ok("saveGodown", {"Back store"});
  // With an id the call renames that godown and answers with the same id.
  EXPECT_EQ(page.ok("saveGodown", {"Back Store", gd}), gd);
  const std::string rice = page.ok(
      "saveItemForm",
      {{{"name", "Basmati rice"}, {"sku", "R-1"}, {"barcode", "8901234567890"}, {"category", "Grains"}, {"unit", "kg"},
        {"loose", true}, {"price", "120"}, {"cost", "95"}, {"wholesale", "110"},
        {"slabs", {{{"minQty", "10"}, {"price", "115"}}}}, {"mrp", "130"}, {"hsn", "1006"}, {"gstRate", "5"},
        {"lowAt", "5"}, {"supplier", "Ganesh Agencies"}, {"supplierPhone", "9822012345"}, {"stock", "40"}}});
  const std::string soap = page.ok("saveItemForm", {{{"name", "Soap"}, {"price", 40}, {"cost", 30}, {"packUnit", "box"},
                                                     {"packSize", "12"}, {"schemeBuy", 5}, {"schemeFree", 1},
                                                     {"batchTrack", true}, {"stock", "30"}}});
  const std::string tea = page.ok("addProduct", {{{"name", "Tea"}, {"price", 10}}});  // only what it must have
  // updateProduct may set the stock as well, so tea now has 8; the overStock check further down
  // relies on that.
  EXPECT_EQ(page.ok("updateProduct", {tea, {{"cost", 6}, {"lowAt", 2}, {"stock", 8}}}), true);
  // Soap had 30 and gets 24 into B1, 54 in all. The tag below puts 6 of the 30 under B0 without
  // changing the total.
  EXPECT_EQ(page.ok("adjustStock", {soap, 24, "purchase", "Supplier bill", "B1", gd}), true);
  EXPECT_EQ(page.ok("tagBatch", {soap, "B0", "2025-05", "6"}), true);
  EXPECT_EQ(page.ok("transferStock", {rice, "", gd, "5"}), true);
  EXPECT_EQ(page.ok("setCounterGodown", {gd}), true);
  // The sale is written straight into the state, so it takes no stock and rice stays at 40. It is
  // there for the recent sales of itemDetails.
  store.setState({{"sales", Field::of(makeList({makeRecord(
                                {{"id", "sale_1"}, {"date", "2025-06-14"}, {"customer", "Ravi"},
                                 {"lines", {{{"productId", rice}, {"qty", 2.5}, {"price", 120}}}}})}))}});

  // The list and what stands beside it.
  const Json view = page.ok("inventoryView", {Json::object()});
  EXPECT_EQ(view["total"], 3);
  EXPECT_EQ(view["alerts"]["expired"], 1);
  const Json chip = {{"godown", gd}, {"sort", "name"}, {"search", ""}, {"limit", 2}};
  // Json::array makes the argument list explicit: braces around a single Json value can be read as
  // a copy of it instead of a list holding it.
  EXPECT_EQ(page.ok("inventoryView", Json::array({chip}))["rows"].size(), 2u);
  page.ok("inventoryView");
  EXPECT_EQ(page.ok("filterInventory", {{{"search", "rice"}}}), Json::array({rice}));
  EXPECT_EQ(page.ok("inventorySelection", Json::array({Json::array({rice, soap})}))["count"], 2);
  EXPECT_EQ(page.ok("inventoryValue")["items"], 3);
  EXPECT_EQ(page.ok("expiringBatches")[0]["no"], "B0");
  page.ok("expiringBatches", {400});
  EXPECT_EQ(page.ok("categoriesOf"), Json::array({"Grains"}));
  // One godown was saved, yet it stands at index 1: the list begins with an entry that is not a
  // stored godown.
  EXPECT_EQ(page.ok("godownList")[1]["name"], "Back Store");
  EXPECT_EQ(page.ok("godownsView")[1]["counter"], true);
  EXPECT_EQ(page.ok("itemDetails", {rice})["recentSales"][0]["qtyText"], "2.5 KG");
  EXPECT_EQ(page.ok("itemDetails", {soap})["batches"][0]["expired"], true);
  EXPECT_EQ(page.ok("itemDetails", {tea})["item"]["name"], "Tea");
  EXPECT_EQ(page.ok("itemDetails", {"p_missing"}), nullptr);
  // The preview takes a positive amount and lets the kind set the direction: 54 - 2 = 52.
  EXPECT_EQ(page.ok("adjustPreview", {soap, "wastage", "2"})["after"], 52);
  const Json looseRice = {{"unit", "kg"}, {"loose", true}, {"price", "120"}, {"cost", "95"}};
  // (120 - 95) / 120 is 20.8 percent, rounded to 21; the form's text is read as numbers.
  EXPECT_EQ(page.ok("itemFormHints", Json::array({looseRice}))["marginPct"], 21);
  page.ok("itemFormHints");
  // Which field holds the item form back, so the screen can show the sentence there.
  const struct {
    // Each refused row has one fault, so the field reported does not depend on which check comes
    // first. The last two rows may be saved; one of them shows that an empty stock passes while an
    // item is being edited.
    Json form;
    bool editing;
    Json field;  // null: the form may be saved
  } forms[] = {
      {{{"name", " "}, {"price", "10"}}, false, "name"},
      {{{"name", "Tea"}, {"price", "0"}}, false, "price"},
      {{{"name", "Tea"}, {"price", "10"}, {"gstRate", "7"}}, false, "gstRate"},
      {{{"name", "Tea"}, {"price", "10"}, {"packSize", "2.5"}}, false, "packSize"},
      {{{"name", "Tea"}, {"price", "10"}, {"imageChanged", true}, {"image", "file:///x.png"}}, false, "image"},
      {{{"name", "Tea"}, {"price", "10"}, {"stock", "many"}}, false, "stock"},
      {{{"name", "Tea"}, {"price", "10"}, {"stock", ""}}, true, nullptr},
      {{{"name", "Tea"}, {"price", "10"}, {"gstRate", "5"}, {"packSize", "12"}}, false, nullptr},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form.dump());
    const Json refusal = page.ok("itemFormError", {f.form, f.editing});
    // A form that may be saved answers null, which must be tested before the field is read.
    EXPECT_EQ(refusal.is_null() ? Json(nullptr) : refusal["field"], f.field);
  }
  EXPECT_EQ(page.ok("itemFormError", {{{"name", ""}, {"price", 1}}})["error"], "Give the item a name.");
  // Tea has 8, so 20 is too many; the line without a productId is not checked.
  EXPECT_EQ(page.ok("overStock", {{{{"productId", tea}, {"qty", 20}}, {{"qty", 1}}}})[0]["want"], 20);
  EXPECT_EQ(page.ok("overStock", {nullptr}), Json::array());

  // The quantity helpers.
  const Json ricePart = {{"unit", "kg"}, {"loose", true}, {"unitPrecision", 3}, {"stock", 35}, {"stockAt", {{gd, 5}}}};
  EXPECT_EQ(page.ok("units")["units"][0]["id"], "pcs");
  EXPECT_EQ(page.ok("gstRateChoices")[1], 0.25);
  EXPECT_EQ(page.ok("precisionOf", {ricePart}), 3);
  // 0.1 + 0.2 is slightly more than 0.3 in binary, and rounding to 3 places removes the excess.
  EXPECT_EQ(page.ok("roundQty", {0.1 + 0.2, 3}), 0.3);
  EXPECT_EQ(page.ok("unitShort", {ricePart}), "KG");
  EXPECT_EQ(page.ok("fmtQty", {1250.5, ricePart}), "1,250.5 KG");
  EXPECT_EQ(page.ok("fmtPacks", {26, {{"pack", {{"unit", "box"}, {"size", 12}}}}}), "2 box + 2 pcs");
  EXPECT_EQ(page.ok("lineFactor", {{{"packSize", 12}, {"qty", 2}}}), 12);
  EXPECT_EQ(page.ok("looseQty", {{{"stock", 10}, {"batches", {{{"no", "B1"}, {"qty", 4}}}}}}), 6);
  // Main is what the godowns do not hold: 35 - 5 = 30.
  EXPECT_EQ(page.ok("stockIn", {ricePart, ""}), 30);
  EXPECT_EQ(page.ok("stockStatus", {{{"stock", 0}}})["status"], "out");
  EXPECT_EQ(page.ok("marginOf", {{{"price", 100}, {"cost", 80}}})["pct"], 20);
  EXPECT_EQ(page.ok("isExpired", {{{"no", "B0"}, {"exp", "2025-05"}, {"qty", 6}}}), true);

  // The stock count, with a code not in the items added on the spot.
  Json step = page.ok("stockCount", {nullptr, {{"scan", "8901234567890"}}});
  // The count so far travels in the answers: a null tally starts a new one, and each step must be
  // given the tally from the step before, or the earlier entries are lost.
  EXPECT_EQ(step["matched"], rice);
  step = page.ok("stockCount", {step["tally"], {{"scan", "999"}}});
  // The code 999 belongs to no item yet, so one is created on the spot and joins the tally.
  step = page.ok("stockCountAddItem", {step["tally"], " 999 ", "Biscuits", "25"});
  EXPECT_NE(step["matched"], nullptr);
  step = page.ok("stockCount", {step["tally"], {{"id", rice}, {"set", "33.5"}}});
  step = page.ok("stockCount", {step["tally"], {{"id", soap}, {"step", 1}}});
  step = page.ok("stockCount", {step["tally"], {{"forget", "nothing"}}});
  // Rice at 33.5 against 40, soap, and the new Biscuits differ from the books, which gives 3.
  // Forgetting an id that was not counted took nothing away.
  EXPECT_EQ(page.ok("saveStockCount", {step["counts"]}), 3);
  EXPECT_EQ(page.ok("stockCount", {step["tally"], {{"reset", true}}})["rows"], Json::array());
  page.ok("stockCount", {nullptr, nullptr});

  // Batches, categories and the bulk actions.
  EXPECT_EQ(page.ok("writeOffBatch", {soap, "B0"}), true);
  EXPECT_EQ(page.ok("renameCategory", {"Grains", "Staples"}), 1);
  EXPECT_EQ(page.ok("removeCategory", {"Staples"}), 1);
  EXPECT_EQ(page.ok("bulkUpdateProducts", {Json::array({rice, tea}), {{"supplier", "Ganesh Agencies"}}}), 2);
  EXPECT_EQ(page.ok("archiveProduct", {tea, true}), true);
  EXPECT_EQ(page.ok("restoreStock", {rice, 1, "return", "Bill deleted"}), true);
  EXPECT_EQ(page.ok("deleteGodown", {gd}), false);  // stock is still there
  EXPECT_EQ(page.ok("bulkDeleteProducts", {Json::array({tea})}), 1);
  EXPECT_EQ(page.ok("deleteProduct", {soap}), true);

  // The product databases.
  EXPECT_EQ(page.ok("lookupRequests", {"8901063010062"}).size(), 2u);
  EXPECT_EQ(page.ok("searchRequests", {"Parle G"}).size(), 4u);
  const Json hit = page.ok("parseLookupAnswer", {kLookupAnswer, "food"});
  EXPECT_EQ(hit["brand"], "Parle");
  EXPECT_EQ(page.ok("parseLookupAnswer", {{{"status", 0}}, "food"}), nullptr);
  const Json hits = page.ok("parseSearchAnswer", {{{"products", {kLookupAnswer["product"]}}}, "beauty"});
  EXPECT_EQ(hits[0]["source"], "beauty");
  EXPECT_EQ(page.ok("rankSearchHits", {"parle", hits, 5}).size(), 1u);
  // An amount in grams is given the unit kg; text with no amount in it gives null.
  EXPECT_EQ(page.ok("guessUnit", {"250 g"})["unit"], "kg");
  EXPECT_EQ(page.ok("guessUnit", {"assorted"}), nullptr);
  page.ok("suggestPrice");
  EXPECT_EQ(page.ok("fieldsFromCatalogue", {hit})["image"], "https://images.example/front.jpg");

  // Comparing with an empty vector prints the names of the inventory operations not called above.
  // A new operation therefore needs a call in this test.
  EXPECT_EQ(page.uncalled("inventory"), std::vector<std::string>{});
}

TEST_F(InventoryRegistry, TheScreenNeedsTheSalesRightAndAnOpenBusiness) {
  const std::string tea = page.ok("addProduct", {{{"name", "Tea"}, {"price", 10}}});
  // Calls that read or change the business, run three times below with the same arguments.
  const struct {
    const char* op;
    Json args;
  } business[] = {
      {"inventoryView", Json::array()},
      {"itemDetails", {tea}},
      {"adjustStock", {tea, 5, "purchase"}},
      {"saveGodown", {"Back store"}},
      {"setCounterGodown", {""}},
      {"stockCountAddItem", {nullptr, "999", "Biscuits", 25}},
      {"fieldsFromCatalogue", {{{"name", "Tea"}, {"barcode", "1"}}}},
  };
  // Meena may open home and audit but lacks sales, the right these calls ask for.
  as({{"kind", "staff"}, {"staffId", "st_1"}, {"name", "Meena"}, {"perms", {"home", "audit"}}});
  for (const auto& c : business) EXPECT_EQ(page.refused(c.op, c.args), kRefusedNoRight) << c.op;
  // What takes everything as arguments needs no right.
  EXPECT_EQ(page.ok("fmtQty", {2, {{"unit", "kg"}}}), "2 KG");

  as({{"kind", "staff"}, {"staffId", "st_1"}, {"name", "Meena"}, {"perms", {"sales"}}});
  // Now the calls take effect. Saving "Back store" also shows that the refused call left no godown
  // of that name, which would be turned down as a duplicate.
  for (const auto& c : business) page.ok(c.op, c.args);

  store.setState({{"locked", Field::of(Json(true))}});
  // The session still has the sales right, so the lock is what refuses these calls.
  for (const auto& c : business) EXPECT_EQ(page.refused(c.op, c.args), kRefusedLocked) << c.op;
  // Helpers that work from their arguments still answer while the business is locked.
  EXPECT_EQ(page.ok("unitShort", {Json::object()}), "pcs");
  EXPECT_EQ(page.ok("isExpired", {{{"no", "B1"}, {"exp", "2025-06"}, {"qty", 1}}}), false);
}

TEST_F(InventoryRegistry, ArgumentsOfTheWrongKindAreRefusedWithASentence) {
  const std::string tea = page.ok("addProduct", {{{"name", "Tea"}, {"price", 10}, {"stock", 4}}});
  // The sentences are compared whole. A value of the wrong JSON kind is reported with the
  // operation, the position and the name of the argument.
  const struct {
    const char* op;
    Json args;
    const char* sentence;
  } cases[] = {
      {"adjustStock", {tea, 1, "theft"}, "\"theft\" is not a kind of stock movement."},
      {"adjustPreview", {tea, "gift", 1}, "Pick what kind of change this is."},
      {"parseLookupAnswer", {kLookupAnswer, "toys"}, "The product database must be one of: food, beauty."},
      {"parseSearchAnswer", {kLookupAnswer, ""}, "The product database must be one of: food, beauty."},
      {"precisionOf", {"kg"}, "precisionOf needs an object as argument 1 (item)."},
      {"addProduct", {Json::array()}, "addProduct needs an object as argument 1 (item)."},
      {"bulkDeleteProducts", {tea}, "bulkDeleteProducts needs a list as argument 1 (ids)."},
      {"stockCountAddItem", {nullptr, "  ", "Biscuits", 25}, "Type or scan a code."},
      {"stockCountAddItem", {nullptr, "999", "Biscuits", "free"}, "Selling price must be more than zero."},
  };
  for (const auto& c : cases) EXPECT_EQ(page.refused(c.op, c.args), c.sentence) << c.op;

  // A hit handed back by the page keeps only a picture address a database could have given.
  for (const Json& image : {Json("http://plain.example/a.jpg"), Json("javascript:alert(1)"), Json(5)})
    EXPECT_EQ(page.ok("fieldsFromCatalogue", {{{"name", "Tea"}, {"barcode", "1"}, {"image", image}}})["image"], nullptr)
        << image;
}

}  // namespace
}  // namespace brisko
