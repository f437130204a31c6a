// The item form's record and hints, and the pure part of the product
// database lookup (answers read from small fixtures of the public API).
#include <gtest/gtest.h>

#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/catalogue.hpp"
#include "inventory/item_form.hpp"

namespace brisko {
namespace {

// The form sends its values as text, and the builder trims them, turns them into numbers and
// leaves out what is blank. A null second argument stands for a new item.
TEST(ItemForm, BuildsOnlyTheFieldsThatWereFilled) {
  EXPECT_EQ(itemFromForm({{"name", " "}, {"price", "10"}}, nullptr).error(), "Give the item a name.");
  EXPECT_EQ(itemFromForm({{"name", "Tea"}, {"price", "0"}}, nullptr).error(), "Selling price must be more than zero.");
  EXPECT_EQ(itemFromForm({{"name", "Tea"}, {"price", "5"}, {"gstRate", "7"}}, nullptr).error(),
            "Pick a GST rate from the list.");

  // Covers most optional fields at once. The distributor price and mrp are empty and must leave no
  // trace, and the last slab has no quantity and must be dropped.
  const Json packaged = itemFromForm({{"name", " Parle-G "}, {"price", "10"}, {"cost", "8.5"}, {"unit", "pcs"},
                                      {"packUnit", "box"}, {"packSize", "24"}, {"wholesale", "9"}, {"distributor", ""},
                                      {"hsn", "1905-90.20 99"}, {"gstRate", "18"}, {"mrp", ""}, {"lowAt", "5"},
                                      {"slabs", {{{"minQty", "48"}, {"price", "9"}}, {{"minQty", "24"}, {"price", "9.5"}},
                                                 {{"minQty", ""}, {"price", "1"}}}},
                                      {"stock", ""}},
                                     nullptr)
                            .value();
  const Json& rec = packaged["record"];
  EXPECT_FALSE(rec.contains("unit"));  // pieces are the default unit
  EXPECT_EQ(rec["unitPrecision"], 0);
  EXPECT_EQ(rec["pack"], Json::parse(R"({"unit":"box","size":24})"));
  EXPECT_EQ(rec["prices"], Json::parse(R"({"wholesale":9})"));
  // Only digits are kept, 1905902099 here, and then cut to the first 8.
  EXPECT_EQ(rec["hsn"], "19059020");
  // Slabs are sorted by quantity whatever order they were typed in.
  EXPECT_EQ(rec["slabs"], Json::parse(R"([{"minQty":24,"price":9.5},{"minQty":48,"price":9}])"));
  EXPECT_FALSE(rec.contains("mrp"));
  EXPECT_EQ(rec["status"], "active");
  // Stock is returned beside the record rather than inside it.
  EXPECT_EQ(packaged["stock"], 0);  // a new item with blank opening stock starts at 0

  // "pcs" allows no decimals, so it cannot stand for goods sold loose; the unit becomes kg with
  // three decimals, and the pack size typed with it produces no pack.
  const Json loose = itemFromForm({{"name", "Sugar"}, {"price", "44"}, {"unit", "pcs"}, {"loose", true},
                                   {"packSize", "10"}},
                                  nullptr)
                         .value()["record"];
  EXPECT_EQ(loose["unit"], "kg");  // loose goods in a whole-number unit are sold by weight
  EXPECT_EQ(loose["unitPrecision"], 3);
  EXPECT_FALSE(loose.contains("pack"));

  // Earnings are 50 - 40 = 10, and 10 / 50 gives the 20 %. The smallest step follows the decimals
  // of the unit: three for kg, so 0.001.
  const Json hints = itemFormHints({{"price", "50"}, {"cost", "40"}, {"unit", "kg"}});
  EXPECT_EQ(hints["marginPct"], 20);
  EXPECT_EQ(hints["earnText"], "₹10");
  EXPECT_EQ(hints["unitLabel"], "kilogram");
  EXPECT_EQ(hints["stepHint"], "0.001 KG");
  EXPECT_EQ(itemFormHints({{"price", "50"}})["unitLabel"], "item");
}

TEST(ItemForm, SavingAnEditClearsEmptiedFieldsAndLeavesStockAloneWhenBlank) {
  // A fixed clock, seeded randomness and manual timers keep the test independent of real time and
  // repeatable.
  FixedClock clock{1749969000000};
  SeededRandom random{2};
  ManualTimers timers;
  Store store{clock, random, timers};
  // An empty id creates an item and the call answers with its new id; the later calls pass that id
  // to edit it.
  auto id = saveItemForm(store, {{"name", "Ghee"}, {"price", "600"}, {"mrp", "650"}, {"stock", "4"}}, "");
  ASSERT_TRUE(id.ok());
  // Looks the item up again on each call, so every check sees the latest save.
  auto item = [&] { return toJson(*findById(store.getState().list("products"), id.value())); };
  EXPECT_EQ(item()["stock"], 4);
  EXPECT_EQ(item()["mrp"], 650);

  // The two blanks act differently on an edit: an empty mrp removes the field, while a blank stock
  // means it was not retyped and keeps the 4. On a new item a blank stock would be 0.
  ASSERT_TRUE(saveItemForm(store, {{"name", "Ghee 1L"}, {"price", "620"}, {"mrp", ""}, {"stock", " "}}, id.value()).ok());
  EXPECT_EQ(item()["name"], "Ghee 1L");
  EXPECT_FALSE(item().contains("mrp"));
  EXPECT_EQ(item()["stock"], 4);
  ASSERT_TRUE(saveItemForm(store, {{"name", "Ghee 1L"}, {"price", "620"}, {"stock", "6"}}, id.value()).ok());
  EXPECT_EQ(item()["stock"], 6);
  // Typing 6 over 4 goes into the stock log as a movement with this note, so the history still
  // explains the figure.
  EXPECT_EQ(item()["stockLog"].back()["note"], "Edited in inventory");
  EXPECT_FALSE(saveItemForm(store, {{"name", "X"}, {"price", "1"}, {"imageChanged", true}, {"image", "javascript:1"}}, "").ok());
  // An id that matches no item is refused; it does not fall back to creating one.
  EXPECT_FALSE(saveItemForm(store, {{"name", "X"}, {"price", "1"}}, "p_gone").ok());
}

TEST(ItemForm, AWebsiteOfferIsKeptRemovedOrLeftAloneByWhetherTheFormHasIt) {
  FixedClock clock{1749969000000};
  SeededRandom random{3};
  ManualTimers timers;
  Store store{clock, random, timers};
  // The offer is trimmed and stored as a number, like the other prices.
  auto id = saveItemForm(store, {{"name", "Honey"}, {"price", "300"}, {"offerPrice", " 279.5 "}}, "");
  ASSERT_TRUE(id.ok());
  auto item = [&] { return toJson(*findById(store.getState().list("products"), id.value())); };
  EXPECT_EQ(item()["offerPrice"], 279.5);
  // A form without the field (the inventory's own) keeps the offer.
  ASSERT_TRUE(saveItemForm(store, {{"name", "Honey 500g"}, {"price", "310"}}, id.value()).ok());
  EXPECT_EQ(item()["offerPrice"], 279.5);
  // Here the field is present but empty, which removes the offer; leaving the field out, as above,
  // does not.
  ASSERT_TRUE(saveItemForm(store, {{"name", "Honey 500g"}, {"price", "310"}, {"offerPrice", ""}}, id.value()).ok());
  EXPECT_FALSE(item().contains("offerPrice"));

  // Zero is refused as well, so it cannot be used to clear an offer. The refusal names its field
  // along with the sentence.
  for (const char* bad : {"0", "abc", "-5"}) {
    const auto refusal = itemFormRefusal({{"name", "Honey"}, {"price", "300"}, {"offerPrice", bad}}, true);
    ASSERT_TRUE(refusal) << bad;
    EXPECT_EQ(refusal->field, "offerPrice");
    EXPECT_EQ(refusal->error.message, "A website offer must be more than zero. Leave it empty for no offer.");
  }
  EXPECT_FALSE(saveItemForm(store, {{"name", "Honey"}, {"price", "300"}, {"offerPrice", "0"}}, id.value()).ok());
  // The offer was removed earlier, and the refused save must not bring one back.
  EXPECT_FALSE(item().contains("offerPrice"));
}

// A trimmed answer of the product API for one barcode.
const char* kLookupAnswer = R"({"code":"8901063010062","status":1,"product":{
  "code":"8901063010062","product_name":"Parle-G Original Gluco Biscuits","brands":"Parle, Parle Products",
  "quantity":"250 g","image_front_url":"http://images.example/front.jpg",
  "image_url":"https://images.example/main.jpg"}})";

TEST(ProductLookup, AnswersBecomeItemFields) {
  // The first source is the food one, which is where "source" and "sourceLabel" in the expected
  // answer come from.
  const CatalogueSource& food = catalogueSources()[0];
  const auto hit = parseLookupAnswer(Json::parse(kLookupAnswer), food);
  ASSERT_TRUE(hit);
  // Only the first of the comma-separated brands is kept. The picture is the https image_url,
  // although the answer lists an http front image before it.
  EXPECT_EQ(*hit, Json::parse(R"({"barcode":"8901063010062","name":"Parle-G Original Gluco Biscuits","brand":"Parle",
    "quantity":"250 g","image":"https://images.example/main.jpg","source":"food","sourceLabel":"Food"})"));
  // Neither answer is a hit: the first reports status 0, and the second has a product but no name
  // to fill in.
  EXPECT_FALSE(parseLookupAnswer(Json::parse(R"({"status":0,"status_verbose":"product not found"})"), food));
  EXPECT_FALSE(parseLookupAnswer(Json::parse(R"({"status":1,"product":{"code":"1"}})"), food));

  // Spaces and dashes are dropped from a typed barcode. What remains must be long enough: seven
  // digits give an empty string.
  EXPECT_EQ(lookupDigits("89 0106-3010062"), "8901063010062");
  EXPECT_EQ(lookupDigits("1234567"), "");
  EXPECT_EQ(lookupRequests("8901063010062")[0]["path"], "/api/v2/product/8901063010062.json");
  EXPECT_EQ(searchRequests("Parle G").size(), 4u);  // two sources x (whole query, first word)
  EXPECT_TRUE(searchRequests("p").empty());

  Records items = {makeRecord({{"cost", 80}, {"price", 100}}), makeRecord({{"cost", 40}, {"price", 50}}),
                   makeRecord({{"cost", 10}, {"price", 8}})};
  // The category is taken from the brand and the unit from the quantity, where "250 g" gives kg
  // with three decimals.
  const Json fields = fieldsFromCatalogue(*hit, items);
  EXPECT_EQ(fields["category"], "Parle");
  EXPECT_EQ(fields["unit"], "kg");
  EXPECT_EQ(fields["unitPrecision"], 3);
  // The margin is on the selling price, so the cost is divided and not marked up: 60 / (1 - 0.20)
  // = 75, where adding 20 % would give 72.
  EXPECT_EQ(fields["price"], 75);  // median cost 60 at a 20 % margin (the item sold below cost is left out)
}

TEST(ProductLookup, SearchResultsAreRankedOnTheName) {
  // The name "Tea" matches exactly and leads. "Masala tea" reaches 90 and passes "Tea biscuits" at
  // 80. "Steam cake" and "Instead" merely contain the letters; they tie at 40 and stay in the
  // order given. Barcode 1 occurs twice but is listed once, and the coffee does not match at all.
  const Json hits = Json::parse(R"([
    {"barcode":"1","name":"Tea biscuits","brand":"Britannia"},
    {"barcode":"8902","name":"Masala tea","brand":"Tata"},
    {"barcode":"3","name":"Tea","brand":"Local"},
    {"barcode":"4","name":"Steam cake","brand":"Teal"},
    {"barcode":"5","name":"Instead","brand":"X"},
    {"barcode":"1","name":"Tea duplicate","brand":"Y"},
    {"barcode":"6","name":"Coffee","brand":"Nescafe"}])");
  std::vector<std::string> order;
  for (const auto& h : rankSearchHits("Tea", hits)) order.push_back(h["barcode"]);
  EXPECT_EQ(order, (std::vector<std::string>{"3", "8902", "1", "4", "5"}));  // 100, 60+30, 80, 40, 40
  // The optional last argument caps the number of hits.
  EXPECT_EQ(rankSearchHits("tea", hits, 2).size(), 2u);
}

TEST(ProductLookup, UnitsAreGuessedFromWholeWordsAndPricesFromTheShop) {
  // Grams and millilitres are turned into kg and litres with three decimals, since 1 g is 0.001
  // kg. Case does not matter, the space before the unit may be missing, and words for counted
  // things give pieces without decimals.
  const struct {
    const char* text;
    const char* unit;
    int precision;
  } cases[] = {{"500 g", "kg", 3}, {"1.5kg", "kg", 3}, {"1 L", "l", 2}, {"200 ml", "l", 3},
               {"2 millilitres", "l", 3}, {"6 bottles", "pcs", 0}, {"pack of 4", "pcs", 0}};
  for (const auto& c : cases) {
    const auto g = guessUnit(c.text);
    ASSERT_TRUE(g) << c.text;
    EXPECT_EQ((*g)["unit"], c.unit) << c.text;
    EXPECT_EQ((*g)["unitPrecision"], c.precision) << c.text;
  }
  EXPECT_FALSE(guessUnit("family size"));
  EXPECT_FALSE(guessUnit("12kgx"));  // "kg" only counts as a whole word

  // A single priced item is too little to suggest from.
  EXPECT_FALSE(suggestPrice({makeRecord({{"cost", 10}, {"price", 12}})}));
  // Two items are enough in number, but at a margin of about 1 % (0.1 on 10.1) no price is
  // suggested.
  EXPECT_FALSE(suggestPrice({makeRecord({{"cost", 10}, {"price", 10.1}}), makeRecord({{"cost", 10}, {"price", 10.1}})}));
  // The two margins are 300 / 1200 = 25 % and 300 / 1400 = 21.4 %, and with two values the median
  // is their mean.
  EXPECT_EQ(*suggestPrice({makeRecord({{"cost", 900}, {"price", 1200}}), makeRecord({{"cost", 1100}, {"price", 1400}})}),
            1300);  // median cost 1000 at the median margin of 23.2 % is 1302.3, to the nearest 10
}

}  // namespace
}  // namespace brisko
