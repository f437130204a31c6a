/*
 * Turns the stored sales and products into the JSON the sales screens show: the history, the
 * counter's tiles, the credit list and one sale in full. The sales views index the products by id
 * once per call and look each sale up there, leaving out sales of services from the lists. Figures
 * mostly go out twice, as a number and as formatted text. The history and the credit list both
 * take their credit total from creditsOf, so the two agree. Nothing here changes the state.
 */
#include "billing/sales_view.hpp"

#include <unordered_map>

#include "billing/party/ledger.hpp"
#include "billing/sales.hpp"
#include "billing/sales_links.hpp"
#include "billing/tax.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "inventory/filter.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

using ProductIndex = std::unordered_map<std::string, const Value*>;

// The index points into the records and does not own them, so the list must outlive it. For a
// repeated id the first record is kept.
ProductIndex indexProducts(const Records& products) {
  ProductIndex out;
  for (const auto& p : products) out.emplace(textField(*p, "id"), p.get());
  return out;
}

// Only a product that is found and is a service rules a sale out. Sales without a product id, or
// whose product has since been deleted, still count.
bool productSale(const Value& sale, const ProductIndex& products) {
  auto it = products.find(textField(sale, "productId"));
  return it == products.end() || textField(*it->second, "kind") != "service";
}

// Anything other than credit or upi, a missing mode included, is shown as cash.
const char* badgeOf(const Value& sale) {
  const std::string mode = textField(sale, "mode");
  return mode == "credit" ? "credit" : mode == "upi" ? "upi" : "cash";
}

// A quantity on the sale itself wins; otherwise the lines are added up, so lines of 2 and 3 give
// 5.
double qtyOf(const Value& sale) {
  if (const Value* q = field(sale, "qty"); q && q->is_number()) return q->get<double>();
  double sum = 0;
  if (const Value* lines = field(sale, "lines"); lines && lines->is_array())
    for (const Value& l : *lines) sum += numOr0(l, "qty");
  return sum;
}

Json returnedText(const Value& sale) {
  const double returned = numOr0(sale, "returned");
  return returned > 0 ? Json(inr(returned)) : Json(nullptr);
}

std::string lastSix(const std::string& id) { return id.size() > 6 ? id.substr(id.size() - 6) : id; }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct Credits {
  double total = 0;
  size_t count = 0;
};

// Goes through the whole list, not just the rows on show, and rounds once after adding so that
// small remainders do not build up.
Credits creditsOf(const Records& sales, const ProductIndex& products) {
  Credits c;
  for (const auto& s : sales) {
    if (!productSale(*s, products)) continue;
    const double balance = saleBalance(*s);
    if (!(balance > 0)) continue;
    c.total += balance;
    ++c.count;
  }
  c.total = roundPlain(c.total);
  return c;
}

Said creditTab(const Credits& c) { return {"sl_credit_tab", {{"total", inr(c.total)}}}; }

// A stocked product: kind "product", or no kind at all (as a sale takes its stock).
bool stockedProduct(const Value& p) {
  return !field(p, "kind") || textField(p, "kind") == "product";
}

// A barcode of blanks alone does not count, nor does one on an item that is not stocked.
bool hasBarcodedProduct(const Records& products) {
  for (const auto& p : products)
    if (stockedProduct(*p) && !trimText(textField(*p, "barcode")).empty()) return true;
  return false;
}

}  // namespace

// Builds the whole index to answer for one sale; loops over many sales should share one index
// through productSale, as the views do.
bool isProductSale(const Value& sale, const Records& products) { return productSale(sale, indexProducts(products)); }

Json counterUpiLink(const State& state, std::optional<double> amount) {
  const Value& business = state.value("business");
  auto link = businessUpiLink(textField(business, "upiId"), textField(business, "upiName"), textField(business, "name"),
                              amount);
  return link ? Json(*link) : Json(nullptr);
}

Json salesView(const State& state) {
  const Records& sales = *state.list("sales");
  const ProductIndex products = indexProducts(*state.list("products"));
  const InvoiceIndex invoices = indexInvoices(*state.list("invoices"));
  Json rows = Json::array();
  double sum = 0;
  for (const auto& s : sales) {
    // The limit counts rows listed, so a skipped service sale does not use up a place. The sum
    // stops with the rows, while the credit total further down covers the sales beyond them too.
    if (rows.size() >= kSalesListed) break;
    if (!productSale(*s, products)) continue;
    const double amount = numOr0(*s, "amount");
    const double profit = saleProfit(*s, invoices);
    sum += amount;
    rows.push_back({{"id", textField(*s, "id")},
                    {"customer", textField(*s, "customer")},
                    {"qty", qtyOf(*s)},
                    {"date", textField(*s, "date")},
                    {"time", textField(*s, "time")},
                    {"profit", profit},
                    {"profitText", inr(profit)},
                    {"badge", badgeOf(*s)},
                    {"paid", textField(*s, "mode") == "credit" && truthy(field(*s, "collected"))},
                    {"returned", numOr0(*s, "returned")},
                    {"returnedText", returnedText(*s)},
                    {"amount", amount},
                    {"amountText", inr(amount)}});
  }
  sum = round2(sum);
  const Credits credits = creditsOf(sales, products);
  // A business with no `sells` setting counts as selling products. Opening the scanner by itself
  // also needs a stocked product with a barcode.
  const bool sellsProducts = textField(state.value("business"), "sells") != "services";
  return {{"rows", rows},
          {"sum", sum},
          {"sumText", inr(sum)},
          {"heading", Said{"sl_history_heading", {{"sum", inr(sum)}}}.json()},
          {"creditTab", creditTab(credits).json()},
          {"creditTotal", credits.total},
          {"upiLink", counterUpiLink(state)},
          {"sellsProducts", sellsProducts},
          {"opensScanByItself", sellsProducts && hasBarcodedProduct(*state.list("products"))}};
}

Json counterProducts(const State& state, size_t limit) {
  InventoryFilter byName;
  byName.sort = "name";
  const std::vector<const Value*> listed = filterInventory(*state.list("products"), byName);
  Json tiles = Json::array();
  // The cut comes after filtering and sorting, and `total` counts the full list, so the screen can
  // tell that more is left: 250 items with a limit of 200 give 200 rows and a total of 250.
  for (size_t i = 0; i < listed.size() && i < limit; ++i) {
    const Value* item = listed[i];
    // The margin may be null; its text is then null as well, not a zero amount.
    const Json margin = marginAmountShown(*item);
    const double price = numOr0(*item, "price");
    tiles.push_back({{"id", textField(*item, "id")},
                     {"name", textField(*item, "name")},
                     {"price", price},
                     {"priceText", inr(price)},
                     {"margin", margin},
                     {"marginText", margin.is_null() ? Json(nullptr) : Json(inr(margin.get<double>()))},
                     {"stock", stockOf(*item)},
                     {"stockText", fmtQty(stockOf(*item), *item)}});
  }
  return {{"rows", tiles}, {"total", listed.size()}};
}

// Picks its rows by the same two tests as creditsOf, a product sale with a balance above 0. Keep
// them alike, or the heading's count and total will no longer match the rows.
Json creditView(const State& state) {
  const Records& sales = *state.list("sales");
  const ProductIndex products = indexProducts(*state.list("products"));
  Json rows = Json::array();
  for (const auto& s : sales) {
    if (!productSale(*s, products)) continue;
    const double balance = saleBalance(*s);
    if (!(balance > 0)) continue;
    rows.push_back({{"id", textField(*s, "id")},
                    {"customer", textField(*s, "customer")},
                    {"custPhone", textField(*s, "custPhone")},
                    {"date", textField(*s, "date")},
                    {"time", textField(*s, "time")},
                    {"reminded", truthy(field(*s, "reminderSent"))},
                    {"balance", balance},
                    {"balanceText", inr(balance)}});
  }
  const Credits credits = creditsOf(sales, products);
  return {{"rows", rows},
          {"total", credits.total},
          {"totalText", inr(credits.total)},
          {"count", credits.count},
          {"heading",
           Said{"sl_credit_heading", {{"total", inr(credits.total)}, {"n", std::to_string(credits.count)}}}.json()},
          {"creditTab", creditTab(credits).json()}};
}

std::optional<Json> saleDetail(const State& state, std::string_view id) {
  // This pointer holds the record for the whole call; `s` below only refers to it.
  const RecordPtr sale = findById(state.list("sales"), id);
  if (!sale) return std::nullopt;
  const Value& s = *sale;
  const ProductIndex products = indexProducts(*state.list("products"));
  const InvoiceIndex invoices = indexInvoices(*state.list("invoices"));
  Json lines = Json::array();
  if (const Value* ls = field(s, "lines"); ls && ls->is_array()) {
    for (const Value& l : *ls) {
      // Worked out from the line, so 3 at 12.50 shows 37.50, whereas the sale's own amount text
      // below comes from the stored amount.
      const double amount = round2(numOr0(l, "qty") * numOr0(l, "price"));
      lines.push_back({{"name", textField(l, "name")}, {"said", nullptr}, {"qty", numOr0(l, "qty")},
                       {"amount", amount}, {"amountText", inr(amount)}});
    }
  } else {
    // An older single-product sale: the product's name as it stands now.
    const std::string pid = textField(s, "productId");
    auto it = products.find(pid);
    Json said = nullptr;
    std::string name;
    if (it != products.end()) name = textField(*it->second, "name");
    else {
      // No product id means an amount entered by hand; an id missing from the index means the item
      // is gone. `said` carries the sentence for the screen's language, and stays null when a real
      // product name was found.
      const Said s2{pid.empty() ? "sl_manual_sales" : "sl_deleted_item"};
      name = s2.english();
      said = s2.json();
    }
    const double amount = numOr0(s, "amount");
    lines.push_back({{"name", name}, {"said", said}, {"qty", qtyOf(s)}, {"amount", amount}, {"amountText", inr(amount)}});
  }
  const double cost = numOr0(s, "cost"), profit = saleProfit(s, invoices);
  // Stays null unless the sale is on credit. The date and mode of collection are given only once
  // it is marked collected, so leftovers from an earlier marking do not show.
  Json credit = nullptr;
  if (textField(s, "mode") == "credit") {
    const double balance = saleBalance(s);
    const bool collected = truthy(field(s, "collected"));
    credit = {{"collected", collected},
              {"collectedDate", collected ? Json(textField(s, "collectedDate")) : Json(nullptr)},
              {"collectedMode", collected ? Json(textField(s, "collectedMode")) : Json(nullptr)},
              {"balance", balance},
              {"balanceText", inr(balance)}};
  }
  const bool returns = saleHasReturns(state, id, s);
  // The short id is the last six characters in capitals: "sal_ab12cd" becomes "AB12CD".
  // `deleteRefusal` tells the screen beforehand why deleting would be refused, and is null when no
  // goods have come back.
  return Json{{"sale", toJson(s)},
              {"shortId", upper(lastSix(std::string(id)))},
              {"lines", lines},
              {"amountText", inr(numOr0(s, "amount"))},
              {"cost", cost},
              {"costText", inr(cost)},
              {"profit", profit},
              {"profitText", inr(profit)},
              {"tax", saleTax(s, invoices)},
              {"badge", badgeOf(s)},
              {"credit", credit},
              {"returnedText", returnedText(s)},
              {"deleteRefusal", returns ? Said{"sl_err_delete_returned"}.json() : Json(nullptr)},
              {"upiLink", counterUpiLink(state)}};
}

}  // namespace brisko
