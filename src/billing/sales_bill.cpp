/*
 * Prices a bill that is still being made and adds scanned or picked items to it, without writing
 * to the store: the bill comes in as JSON and goes out as JSON. quoteSale and addToBill first pass
 * it through cleanBill. quoteSale then has priceLine turn each line into one for the screen and
 * one for the sale, sums the valid ones, checks stock and recipes, and gives the finished `sale`,
 * or null when there is nothing to save. addToBill returns the changed copy under `bill`; the
 * caller must send that copy with the next call, as nothing is remembered here.
 */
#include "billing/sales_bill.hpp"

#include <algorithm>
#include <cmath>

#include "billing/sales.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Quantities of a line typed by hand, which has no item to say its unit.
constexpr int kManualPrecision = 3;

// The first record with the id decides: if it isn't a product the answer is null, and priceLine
// then treats the line as typed by hand.
const Value* sellable(const Records& products, std::string_view id) {
  if (id.empty()) return nullptr;
  for (const auto& p : products)
    if (textField(*p, "id") == id) return isProduct(*p) ? p.get() : nullptr;
  return nullptr;
}

// Barcodes first, then SKUs that are no product's barcode: a product whose
// SKU equals another's barcode is found by the barcode.
const Value* byCode(const Records& products, const std::string& code) {
  // Without this an empty code would match the first product that has no barcode.
  if (code.empty()) return nullptr;
  for (const char* key : {"barcode", "sku"})
    for (const auto& p : products)
      if (isProduct(*p) && trimText(textField(*p, key)) == code) return p.get();
  return nullptr;
}

// A size above 1 comes only from an item with a `pack` object. priceLine relies on that when it
// reads the pack's unit without a null check.
double packSizeOf(const Value* item) {
  if (!item) return 1;
  const Value* pack = field(*item, "pack");
  const double size = pack && pack->is_object() ? numOr0(*pack, "size") : 0;
  return size > 1 ? size : 1;
}

// Half steps need an item sold loose whose precision allows decimals; with whole numbers only,
// rounding would undo the half.
double stepOf(const Value* item) {
  return item && truthy(field(*item, "loose")) && precisionOf(*item) > 0 ? 0.5 : 1;
}

std::string lastSix(const std::string& code) { return code.size() > 6 ? code.substr(code.size() - 6) : code; }

// One line in two forms: `quoted` is filled for every line so the screen can show it, while the
// other members keep their defaults unless the line is valid.
struct Priced {
  Json quoted;
  Json saleLine;  // in base units; null when the line is not valid
  double total = 0, cost = 0;
};

// Works out one line; `index` only serves to make up a key. With byPack the qty counts packs while
// the price stays per base unit: 2 packs of 10 at 12 show a unit price of 120 and a total of 240,
// and the sale line gets qty 20 at price 12. At a cost of 9 the cost is 2 x 10 x 9 = 180.
Priced priceLine(const Records& products, const Json& line, size_t index) {
  const Value* item = sellable(products, textField(line, "productId"));
  const int p = item ? precisionOf(*item) : kManualPrecision;
  const double step = stepOf(item);
  const double qty = roundQty(std::max(0.0, numOr0(line, "qty")), p);
  const double packSize = packSizeOf(item);
  const bool byPack = packSize > 1 && truthy(field(line, "byPack"));
  const double factor = byPack ? packSize : 1;
  const Json* given = field(line, "price");
  const bool priceGiven = given && given->is_number() && std::isfinite(given->get<double>());
  // A price in the line wins, even 0. A null or missing one falls back to the item's price, so
  // lines without their own price follow a change to the item.
  const double price = priceGiven ? given->get<double>() : item ? numOr0(*item, "price") : 0;
  const double unitPrice = price * factor;
  const double lineTotal = qty * unitPrice;
  const double cost = item ? numOr0(*item, "cost") : 0;
  const std::string typed = trimText(textField(line, "name"));
  const std::string name = item ? textField(*item, "name") : typed.empty() ? "Item" : typed;
  // A typed line needs a name: the "Item" shown for a nameless one is only a label and does not
  // make it valid. A price of 0 is allowed.
  const bool valid = qty > 0 && price >= 0 && (item || !typed.empty());
  std::string key = textField(line, "key");
  if (key.empty()) key = "line" + std::to_string(index + 1);
  const std::string code = trimText(textField(line, "code"));
  const Value* pack = item ? field(*item, "pack") : nullptr;
  // Reads `pack` without a check: byPack requires a pack size above 1, which only an item with a
  // pack can have.
  const Said text = byPack ? Said{"sl_line_pack",
                                  {{"price", inr(unitPrice)},
                                   {"qty", fmtNumber(qty, p)},
                                   {"unit", textField(*pack, "unit")},
                                   {"size", fmtNumber(packSize, 0)},
                                   {"total", inr(lineTotal)}}}
                           : Said{"sl_line", {{"price", inr(unitPrice)}, {"qty", fmtNumber(qty, p)}, {"total", inr(lineTotal)}}};
  Priced out;
  out.quoted = {{"key", key},
                {"productId", item ? Json(textField(*item, "id")) : Json(nullptr)},
                {"name", name},
                {"code", code.empty() ? Json(nullptr) : Json(code)},
                {"qty", qty},
                {"qtyText", item ? fmtQty(qty * factor, *item) : fmtNumber(qty, p)},
                {"price", price},
                {"unitPrice", unitPrice},
                {"unitPriceText", inr(unitPrice)},
                {"lineTotal", lineTotal},
                {"lineTotalText", inr(lineTotal)},
                {"step", step},
                {"minQty", step == 1 ? 1 : 0},
                {"byPack", byPack},
                {"packSize", packSize},
                {"packUnit", packSize > 1 ? Json(textField(*pack, "unit")) : Json(nullptr)},
                {"stock", item ? Json(stockOf(*item)) : Json(nullptr)},
                {"manual", item == nullptr},
                {"valid", valid},
                {"text", text.json()}};
  // The null saleLine is the sign quoteSale uses to leave the line out of the sums and the sale.
  if (!valid) return out;
  out.total = lineTotal;
  out.cost = qty * factor * cost;
  out.saleLine = {{"name", name}, {"qty", roundQty(qty * factor, p)}, {"price", price}, {"cost", cost}};
  if (item) out.saleLine["productId"] = textField(*item, "id");
  return out;
}

// The phone stands in for a missing name, so the sale can still be told apart from other walk-in
// sales.
std::string buyerName(const Json& bill) {
  for (const char* key : {"customer", "custPhone"})
    if (std::string v = trimText(textField(bill, key)); !v.empty()) return v;
  return "Walk-in";
}

Json overStockWarning(const Json& over) {
  if (over.empty()) return nullptr;
  return overStockSaid(over).json();
}

// `bill` must have a `lines` array, as cleanBill's result does. Counting starts after the number
// of lines and goes past keys in use: with "line1" and "line3" left on the bill, 3 is taken and
// the new line is "line4".
Json newLine(const Json& bill, Json fields) {
  size_t n = bill.contains("lines") ? bill["lines"].size() : 0;
  std::string key;
  auto taken = [&](const std::string& k) {
    for (const auto& l : bill["lines"])
      if (textField(l, "key") == k) return true;
    return false;
  };
  do key = "line" + std::to_string(++n);
  while (taken(key));
  fields["key"] = key;
  return fields;
}

// `is` is the Json type test the member must pass; a member that fails is left out, not converted.
void copyIf(Json& to, const Json& from, const char* key, bool (Json::*is)() const) {
  if (const Json* v = field(from, key); v && (v->*is)()) to[key] = *v;
}

// The bill as the contract has it: members of the wrong kind, and members
// the bill does not have, are dropped, so nothing the screen did not mean
// reaches a sale.
Json cleanBill(const Json& bill) {
  Json out = {{"lines", Json::array()}};
  if (!bill.is_object()) return out;
  if (const Json* lines = field(bill, "lines"); lines && lines->is_array())
    for (const auto& l : *lines) {
      if (!l.is_object()) continue;
      // qty is set on every line and is finite, which the later arithmetic and rounding depend on.
      Json line = {{"qty", std::isfinite(numOr0(l, "qty")) ? numOr0(l, "qty") : 0.0}};
      for (const char* key : {"key", "productId", "name", "code"}) copyIf(line, l, key, &Json::is_string);
      copyIf(line, l, "byPack", &Json::is_boolean);
      // Null is kept as well as a number: it means the line has no price of its own.
      if (const Json* price = field(l, "price"); price && (price->is_number() || price->is_null())) line["price"] = *price;
      out["lines"].push_back(std::move(line));
    }
  // A mode outside these three is dropped, and quoteSale then uses cash.
  if (const std::string mode = textField(bill, "mode"); mode == "cash" || mode == "upi" || mode == "credit")
    out["mode"] = mode;
  for (const char* key : {"date", "time", "customer", "custPhone", "custEmail"}) copyIf(out, bill, key, &Json::is_string);
  copyIf(out, bill, "collected", &Json::is_boolean);
  return out;
}

}  // namespace

Said overStockSaid(const Json& over) {
  std::string items;
  for (const auto& o : over)
    items += (items.empty() ? "" : ", ") + Said{"sl_over_stock_item",
                                                {{"name", textField(o, "name")},
                                                 {"have", textField(o, "haveText")},
                                                 {"want", textField(o, "wantText")}}}
                                               .english();
  return Said{"sl_over_stock", {{"items", items}}};
}

// `today` and `now` fill in only for a bill that names no date or time, so the same arguments give
// the same quote.
Json quoteSale(const State& state, const Json& givenBill, const std::string& today, const std::string& now) {
  const Json bill = cleanBill(givenBill);
  const Records& products = *state.list("products");
  Json quoted = Json::array(), saleLines = Json::array(), demand = Json::array();
  double total = 0, cost = 0, qtySum = 0;
  std::string firstProduct;
  for (size_t i = 0; i < bill["lines"].size(); ++i) {
    Priced line = priceLine(products, bill["lines"][i], i);
    quoted.push_back(line.quoted);
    if (line.saleLine.is_null()) continue;
    // Line totals are added unrounded and rounded once after the loop: two lines of 10.004 make
    // 20.01, where rounding each first would give 20.00.
    total += line.total;
    cost += line.cost;
    qtySum += line.saleLine["qty"].get<double>();
    if (const std::string id = textField(line.saleLine, "productId"); !id.empty()) {
      if (firstProduct.empty()) firstProduct = id;
      // Holds only lines with a product, in base units, for the stock and recipe checks. It must
      // be filled before the move below empties the sale line.
      demand.push_back({{"productId", id}, {"qty", line.saleLine["qty"]}});
    }
    saleLines.push_back(std::move(line.saleLine));
  }
  total = round2(total);
  cost = round2(cost);
  const Json over = overStock(demand, products);
  const Json short_ = textField(state.value("business"), "workshop") == "restaurant"
                          ? checkRecipes(demand, products, state.has("recipes") ? &state.value("recipes") : nullptr,
                                         *state.list("ingredients"))
                          : Json::array();
  const std::string date = textField(bill, "date").empty() ? today : textField(bill, "date");
  const std::string time = textField(bill, "time").empty() ? now : textField(bill, "time");
  // A bill whose valid lines come to 0 can't be saved. Too little stock does not block saving; it
  // only changes the label and adds the warning.
  const bool canSave = total > 0 && !saleLines.empty();
  Json sale = nullptr;
  if (canSave) {
    const std::string mode = textField(bill, "mode").empty() ? "cash" : textField(bill, "mode");
    sale = {{"date", date}, {"time", time}, {"customer", buyerName(bill)}};
    for (const char* key : {"custPhone", "custEmail"})
      if (std::string v = trimText(textField(bill, key)); !v.empty()) sale[key] = v;
    if (!firstProduct.empty()) sale["productId"] = firstProduct;
    sale["qty"] = qtySum;
    sale["lines"] = saleLines;
    sale["amount"] = total;
    sale["cost"] = cost;
    sale["mode"] = mode;
    // Only a credit sale keeps the answer given; cash and upi store true even if the bill says
    // false. Without an answer the key is left out.
    if (const Json* collected = field(bill, "collected"); collected && collected->is_boolean())
      sale["collected"] = mode == "credit" ? collected->get<bool>() : true;
  }
  const Said save = over.empty() ? Said{"sl_save_sale", {{"date", date}, {"time", time}}} : Said{"sl_save_anyway"};
  return {{"lines", quoted},
          {"total", total},
          {"totalText", inr(total)},
          {"profit", round2(total - cost)},
          {"profitText", inr(round2(total - cost))},
          {"overStock", over},
          {"warning", overStockWarning(over)},
          {"recipesShort", short_},
          {"saveLabel", save.json()},
          {"canSave", canSave},
          {"sale", sale}};
}

Json addToBill(const State& state, const Json& givenBill, const Json& pick) {
  Json bill = cleanBill(givenBill);
  // A reference into `bill`, so edits to the lines change it. Each branch copies `bill` into `out`
  // after its edits; copied earlier, it would miss them.
  Json& lines = bill["lines"];
  const Records& products = *state.list("products");
  const std::string code = trimText(textField(pick, "code"));
  const std::string from = textField(pick, "from");
  const std::string foundName = trimText(textField(pick, "name"));
  Json out = {{"found", false}, {"productId", nullptr}, {"name", ""}, {"error", false}, {"lookup", nullptr}};

  // A code takes precedence: when one is given, the pick's productId is not looked at.
  const Value* item = code.empty() ? sellable(products, textField(pick, "productId")) : byCode(products, code);
  if (item && foundName.empty()) {
    const std::string id = textField(*item, "id");
    // A scan adds one piece; the dialog's list adds one step of the item.
    const double step = from == "typed" || from == "camera" ? 1 : stepOf(item);
    auto same = std::find_if(lines.begin(), lines.end(), [&](const Json& l) { return textField(l, "productId") == id; });
    // An item already on the bill grows by the step instead of getting a second line. On a line
    // sold by the pack the step counts packs.
    if (same != lines.end()) {
      (*same)["qty"] = roundQty(numOr0(*same, "qty") + step, precisionOf(*item));
    } else {
      // The first add puts 1 on the bill even for an item that goes in halves. No price is stored,
      // so priceLine takes the item's.
      Json line = {{"productId", id}, {"qty", 1}};
      if (const std::string b = trimText(textField(*item, "barcode")); !b.empty()) line["code"] = b;
      lines.push_back(newLine(bill, line));
    }
    out["found"] = true;
    out["productId"] = id;
    out["name"] = textField(*item, "name");
    out["flash"] = Said{"sl_flash_added", {{"name", textField(*item, "name")}}}.json();
    out["bill"] = bill;
    return out;
  }
  if (code.empty()) {
    out["error"] = true;
    out["flash"] = Said{"sl_flash_not_found", {{"code", textField(pick, "productId")}}}.json();
    out["bill"] = bill;
    return out;
  }
  // Finds a line made earlier for the same unknown code. Lines with a product are passed over even
  // if they carry the code. Reusing the line keeps its qty and price and renames it only.
  auto codeLine = std::find_if(lines.begin(), lines.end(),
                               [&](const Json& l) { return textField(l, "productId").empty() && trimText(textField(l, "code")) == code; });
  if (!foundName.empty()) {
    // The product databases named the code: the line takes that name.
    if (codeLine != lines.end()) (*codeLine)["name"] = foundName;
    else lines.push_back(newLine(bill, {{"code", code}, {"name", foundName}, {"qty", 1}, {"price", 0}}));
    // `found` stays false and productId null here: the name is known, but no product in the list
    // stands behind the line.
    out["name"] = foundName;
    out["flash"] = Said{"sl_flash_added", {{"name", foundName}}}.json();
    out["bill"] = bill;
    return out;
  }
  const std::string placeholder = "Item " + lastSix(code);
  // Tells the caller which code to look up. Calling again with that code and the name found
  // reaches the branch above, which replaces the placeholder on the same line.
  out["lookup"] = code;
  out["name"] = placeholder;
  if (from == "camera") {
    // The camera misreads now and then: the code goes to the text field, not onto the bill.
    out["error"] = true;
    out["flash"] = Said{"sl_flash_not_found", {{"code", code}}}.json();
  } else {
    // The new line has a name and price 0, so it is valid but adds nothing to the total until it
    // gets a price.
    if (codeLine != lines.end()) (*codeLine)["name"] = placeholder;
    else lines.push_back(newLine(bill, {{"code", code}, {"name", placeholder}, {"qty", 1}, {"price", 0}}));
    out["flash"] = Said{from == "typed" ? "sl_flash_set_price" : "sl_flash_manual", {{"name", placeholder}}}.json();
  }
  out["bill"] = bill;
  return out;
}

// Uses byCode like addToBill, so the button agrees with what adding the code will find. "newItem"
// is offered only for a code that matches nothing; an empty field keeps "add".
Json matchCode(const State& state, const std::string& typed) {
  const std::string code = trimText(typed);
  const Value* item = byCode(*state.list("products"), code);
  return {{"matched", item != nullptr},
          {"productId", item ? Json(textField(*item, "id")) : Json(nullptr)},
          {"name", item ? Json(textField(*item, "name")) : Json(nullptr)},
          {"button", item || code.empty() ? "add" : "newItem"}};
}

}  // namespace brisko
