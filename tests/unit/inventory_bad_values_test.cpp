// Values an item, a movement, a godown or a count must not keep: each is
// refused with a sentence naming the field, and the shop is left exactly as
// it was. What the screens send still goes through.
#include <gtest/gtest.h>

#include <cmath>

#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/contract.hpp"
#include "inventory/item_fields.hpp"
#include "open_business.hpp"
#include "registry_calls.hpp"

namespace brisko {
namespace {

// Amounts in these sentences are grouped the Indian way, so 1,00,00,00,000 is 1e9. The limit
// itself is allowed: a price of 1e9 is accepted in the next test, while "1e10" typed into the item
// form is refused here.
constexpr const char* kPriceSentence = "Selling price must be a number from 0 to 1,00,00,00,000.";
constexpr const char* kStockSentence = "Stock must be a number from 0 to 1,00,00,00,000.";

// Both tests start from the same two items. Syrup tracks batches and so serves the batch cases;
// rice does not and serves the plain stock cases.
struct InventoryBadValues : PageOnOpenBusiness {
  InventoryBadValues() : PageOnOpenBusiness(3) {}
  // Ids returned by addProduct, not names; the calls below pass them to say which item is meant.
  std::string rice, syrup;

  // The opening figures matter to the sums further down: rice starts at 5 and syrup at 10.
  // Changing them changes the expected stock after each movement.
  void SetUp() override {
    store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}})}});
    rice = page.ok("addProduct", {{{"name", "Rice"}, {"price", 50}, {"cost", 40}, {"stock", 5}}});
    syrup = page.ok("addProduct", {{{"name", "Syrup"}, {"price", 60}, {"stock", 10}, {"batchTrack", true}}});
  }
  // Reads the item afresh from the store on every call, so it shows the result of the last
  // operation. The id must belong to an item in the list, because the lookup result is
  // dereferenced unchecked.
  Json item(const std::string& id) const { return toJson(*findById(store.getState().list("products"), id)); }
};

TEST_F(InventoryBadValues, EachBadValueIsRefusedWithTheSentenceOfItsFieldAndNothingChanges) {
  // Far beyond every text limit in the table, and used for an item name, a note and a category.
  const std::string tenMegabytes(10'000'000, 'x');
  // U+202E turns the text after it right to left. Below, the name gets 40 more characters, so the
  // batch number is refused for its length and not for the mark.
  const std::string rtlName = "Rice \u202Egnp.exe";
  // Each row is an operation, its argument list and the exact sentence expected. Stock typed on an
  // item must be 0 to 1e9, but a movement may be negative, so adjustStock has its own range. It is
  // checked twice: 1e308 fails as a quantity, while 1e9 passes as one and fails on the result,
  // since 5 + 1e9 is over the limit. The form rows send numbers as text, because that is how the
  // form holds them.
  const struct {
    const char* op;
    Json args;
    std::string says;
  } cases[] = {
      {"addProduct", {{{"name", "Dal"}, {"price", "abc"}}}, kPriceSentence},
      {"addProduct", {{{"name", "Dal"}, {"price", 1e308}}}, kPriceSentence},
      {"addProduct", {{{"name", "Dal"}, {"price", -1}}}, kPriceSentence},
      {"addProduct", {{{"name", "Dal"}, {"price", NAN}}}, kPriceSentence},
      {"addProduct", {{{"name", "Dal"}, {"stock", -10}}}, kStockSentence},
      {"addProduct", {{{"name", "Dal"}, {"stock", INFINITY}}}, kStockSentence},
      {"addProduct", {{{"name", tenMegabytes}}}, "Item name must be text of at most 120 characters."},
      {"addProduct", {{{"name", std::string("Da\0l", 4)}}}, "Item name cannot hold control characters."},
      {"addProduct", {{{"name", "Dal"}, {"colour", "red"}}}, "An item has no field \"colour\"."},
      {"addProduct", {{{"name", "Dal"}, {"unit", "bucket"}}}, "Pick a unit from the list."},
      {"addProduct", {{{"name", "Dal"}, {"gstRate", 7}}}, "Pick a GST rate from the list."},
      {"addProduct", {{{"name", "Dal"}, {"kind", "gift"}}}, "An item is a product or a service."},
      {"addProduct", {{{"name", "Dal"}, {"batchTrack", "yes"}}}, "Batch tracking must be true or false."},
      {"addProduct", {{{"name", "Dal"}, {"unitPrecision", 2.5}}}, "Decimal places must be a whole number from 0 to 4."},
      {"addProduct", {{{"name", "Dal"}, {"hsn", "10A6"}}}, "HSN/SAC code must be up to 8 digits."},
      {"addProduct", {{{"name", "Dal"}, {"pack", {{"unit", "box"}, {"size", 1e9}}}}},
       "Pack size must be a whole number from 1 to 10,000."},
      {"addProduct", {{{"name", "Dal"}, {"prices", {{"wholesale", -5}}}}},
       "Wholesale price must be a number from 0 to 1,00,00,00,000."},
      {"addProduct", {{{"name", "Dal"}, {"slabs", {{{"minQty", 10}, {"price", NAN}}}}}},
       "Slab price must be a number from 0 to 1,00,00,00,000."},
      {"addProduct", {{{"name", "Dal"}, {"image", "javascript:alert(1)"}}}, "That picture cannot be used. Try another photo."},
      {"addProduct", {{{"name", "Dal"}, {"supplier", std::string(121, 's')}}},
       "Supplier must be text of at most 120 characters."},
      {"updateProduct", {rice, {{"cost", -INFINITY}}}, "Cost price must be a number from 0 to 1,00,00,00,000."},
      {"updateProduct", {rice, {{"stock", -5}}}, kStockSentence},
      {"updateProduct", {rice, {{"stock", nullptr}}}, kStockSentence},
      {"updateProduct", {rice, {{"name", "  "}}}, "Give the item a name."},
      {"updateProduct", {rice, {{"lowAt", "5"}}}, "Low stock level must be a number from 0 to 1,00,00,00,000."},
      {"bulkUpdateProducts", {Json::array({rice, syrup}), {{"category", std::string(61, 'c')}}},
       "Category must be text of at most 60 characters."},
      {"bulkUpdateProducts", {Json::array({rice}), {{"status", "gone"}}}, "An item is active or archived."},
      {"saveItemForm", {{{"name", "Dal"}, {"price", "12"}, {"cost", "1e308"}}},
       "Cost price must be a number from 0 to 1,00,00,00,000."},
      {"saveItemForm", {{{"name", "Dal"}, {"price", "1e10"}}}, kPriceSentence},
      {"saveItemForm", {{{"name", "Dal"}, {"price", "12"}, {"stock", "-3"}}}, kStockSentence},
      {"adjustStock", {rice, 1e308}, "The quantity must be a number from -1,00,00,00,000 to 1,00,00,00,000."},
      {"adjustStock", {rice, -INFINITY}, "The quantity must be a number from -1,00,00,00,000 to 1,00,00,00,000."},
      {"adjustStock", {rice, 1e9}, "Stock after the change must be a number from -1,00,00,00,000 to 1,00,00,00,000."},
      {"adjustStock", {rice, 2, "purchase", tenMegabytes}, "Note must be text of at most 200 characters."},
      {"adjustStock", {syrup, 2, "purchase", "", std::string(41, 'b')}, "Batch no. must be text of at most 40 characters."},
      {"restoreStock", {rice, NAN}, "The quantity must be a number from -1,00,00,00,000 to 1,00,00,00,000."},
      {"tagBatch", {syrup, "B1", "soon", 2}, "Type the expiry as a month, like 2026-03."},
      {"tagBatch", {syrup, "B1", "2025-13", 2}, "Type the expiry as a month, like 2026-03."},
      {"tagBatch", {syrup, rtlName + std::string(40, 'x'), "", 2}, "Batch no. must be text of at most 40 characters."},
      {"saveGodown", {std::string(61, 'g')}, "Godown name must be text of at most 60 characters."},
      {"saveGodown", {"Back\nstore"}, "Godown name cannot hold control characters."},
      {"renameCategory", {"Grains", tenMegabytes}, "Category must be text of at most 60 characters."},
      {"saveStockCount", {{{rice, 2e9}}}, "A counted quantity must be a number from 0 to 1,00,00,00,000."},
      {"stockCountAddItem", {nullptr, "8901234", "Dal", 1e308}, kPriceSentence},
  };
  // Taken once, after the two items exist and before the first bad call, so one comparison at the
  // end covers every row.
  const std::string before = toJsonText(businessSnapshotJson(store.getState()));
  // The arguments are cut to 200 characters so that a failing row does not print ten megabytes.
  for (const auto& c : cases) EXPECT_EQ(page.refused(c.op, c.args), c.says) << c.op << " " << c.args.dump().substr(0, 200);
  // Comparing the whole business as text also catches a side effect outside the item, such as a
  // new godown or a renamed category. It does not tell which row caused it.
  EXPECT_EQ(toJsonText(businessSnapshotJson(store.getState())), before);
}

// The values the screens and older callers send keep working: a service's
// stock, text that is long but within its limit, a right-to-left name, the
// core's own fields sent back with an item (left out), a null that removes
// a field, and stock that goes below zero by a movement.
TEST_F(InventoryBadValues, WhatTheScreensSendStillGoesThrough) {
  // Exactly at the limit of 120 characters; the table above shows 121 refused for a supplier,
  // which has the same limit.
  const std::string name(120, 'n');
  // The price sits on its upper limit too. The stockLog and batches are fields the core keeps
  // itself: they are dropped without refusing the item, unlike the unknown field "colour" above.
  // The mrp is there to be removed later.
  const std::string dal = page.ok("addProduct", {{{"name", name}, {"price", 1e9}, {"stock", 0}, {"mrp", 90},
                                                  {"stockLog", "junk"}, {"batches", Json::array({{{"qty", 5}}})}}});
  EXPECT_EQ(item(dal)["name"], name);
  EXPECT_EQ(item(dal)["stockLog"], Json::array());  // no opening movement for no stock
  EXPECT_FALSE(item(dal).contains("batches"));
  // The embedding marks around this name are accepted, although a newline or a zero byte in a name
  // is refused. No stock is sent for the service, and it is stored as 0.
  const std::string urdu = page.ok("addProduct", {{{"name", "\u202Bچاول\u202C"}, {"kind", "service"}, {"price", 200}}});
  EXPECT_EQ(item(urdu)["stock"], 0);

  // A null removes mrp, whereas a null stock is refused in the table above. The id is ignored,
  // which the next lines rely on: they still find the item under its old id.
  EXPECT_EQ(page.ok("updateProduct", {dal, {{"mrp", nullptr}, {"id", "p_other"}, {"stockAt", {{"gd", 5}}}}}), true);
  EXPECT_FALSE(item(dal).contains("mrp"));
  EXPECT_FALSE(item(dal).contains("stockAt"));
  // The bulk call answers with the number of items changed, here 2 and then 1.
  EXPECT_EQ(page.ok("bulkUpdateProducts", {Json::array({rice, dal}), {{"supplier", "Ganesh"}}}), 2);
  EXPECT_EQ(page.ok("bulkUpdateProducts", {Json::array({rice}), {{"supplier", nullptr}}}), 1);
  EXPECT_FALSE(item(rice).contains("supplier"));

  // A movement may take stock below zero (what was sold before it was counted in).
  EXPECT_EQ(page.ok("adjustStock", {rice, -8, "wastage"}), true);
  // 5 - 8 = -3, a value updateProduct would refuse if it were typed as stock.
  EXPECT_EQ(item(rice)["stock"], -3);
  // Each 6e8 is a valid quantity by itself. The first brings stock to 599,999,997; the second
  // would make 1,199,999,997 and is refused on the result.
  EXPECT_EQ(page.ok("adjustStock", {rice, 6e8, "purchase"}), true);
  EXPECT_EQ(page.refused("adjustStock", {rice, 6e8, "purchase"}),
            "Stock after the change must be a number from -1,00,00,00,000 to 1,00,00,00,000.");
  // The refused movement left the figure where the first one put it.
  EXPECT_EQ(item(rice)["stock"], 6e8 - 3);
  // The spaces around the batch number are trimmed before it is stored.
  EXPECT_EQ(page.ok("tagBatch", {syrup, " B1 ", "2026-03", 4}), true);
  EXPECT_EQ(item(syrup)["batches"][0]["no"], "B1");
}

// The page's contract names exactly the fields the core checks.
TEST(ItemFields, TheContractOffersExactlyTheFieldsACallerMayGive) {
  // JSON arrays compare element by element, so the contract must list the fields in the same order
  // as the core, not just the same names. A field added on one side alone fails here.
  Json members = Json::array();
  for (const Member& m : contract::NewItem::shape().resolved().members()) members.push_back(m.name);
  EXPECT_EQ(members, Json(itemFieldKeys()));
  EXPECT_FALSE(contract::NewItem::shape().resolved().open());
}

}  // namespace
}  // namespace brisko
