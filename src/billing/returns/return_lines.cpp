/*
 * Rebuilds the lines a sale or invoice was billed with and works out how much of each may still
 * come back. counterSaleLines and invoiceLines give the sold lines in one common shape;
 * clampReturn passes such lines to returnableQty for the open balances and then cuts each request
 * against them. Position ties the steps together: the balances, the sold lines and the `index` of
 * a request all count the same array, so its order must not change between showing the lines and
 * clamping the request.
 */
#include "billing/returns/return_lines.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "billing/tax.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "inventory/quantity.hpp"

namespace brisko {

namespace {

constexpr int kQtyDigits = 4;
constexpr double kQtySlack = 0.00005;  // below the finest quantity an item is sold in

// The pointer borrows from `products` and must not outlive that record. An empty id gives null at
// once, so a line without a product can't match a record that has no id either.
const Value* productIn(const Records& products, std::string_view id) {
  if (id.empty()) return nullptr;
  for (const auto& p : products)
    if (textField(*p, "id") == id) return p.get();
  return nullptr;
}

std::string lowerTrimmed(const std::string& text) {
  std::string out = trimText(text);
  // std::tolower is undefined for negative values, hence the unsigned char parameter: bytes of
  // non-ASCII names may be negative as plain char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// What makes two lines the same goods for returning.
struct Goods {
  // Prefixed "id:" or "name:", so a product id can't equal another line's name. A line with an id
  // therefore does not match a note item that has only the name.
  std::string what;
  double pack = 1;
  bool free = false;
  bool operator==(const Goods&) const = default;
};
Goods goodsOf(const Json& line) {
  const std::string id = textField(line, "productId");
  const double pack = numOr0(line, "packSize");
  return {id.empty() ? "name:" + lowerTrimmed(textField(line, "name")) : "id:" + id, pack > 1 ? pack : 1,
          truthy(field(line, "free"))};
}

// The rate before GST of a tax-inclusive price. Rounded to paise, the tax
// on top may miss the price by a paisa; of the rates a paisa either side,
// the one whose line total comes closest to what was paid is taken.
double rateInside(double price, double gst, double qty) {
  const double paid = round2(price * qty), near = roundPlain(price / (1 + gst / 100));
  double best = near, bestMiss = -1;
  // The nearest rate goes first and a neighbour must beat it by more than 0.001, so ties keep it.
  // For 118 at 18% the candidates are 100, 99.99 and 100.01.
  for (double rate : {near, roundPlain(near - 0.01), roundPlain(near + 0.01)}) {
    const RecordPtr line = makeRecord(Json{{"qty", qty}, {"rate", rate}, {"gstRate", gst}});
    const double miss = std::abs(lineTotals(*line, TaxType::CgstSgst).total - paid);
    if (bestMiss < 0 || miss < bestMiss - 0.001) best = rate, bestMiss = miss;
  }
  return best;
}

Json lineOf(const std::string& productId, const std::string& name, double qty, double price, double gst,
            const std::string& batch, const Value* product) {
  Json line = {{"name", name}, {"qty", qty}};
  if (!productId.empty()) line["productId"] = productId;
  line["rate"] = gst > 0 ? rateInside(price, gst, qty) : price;
  line["gstRate"] = gst > 0 ? gst : 0;
  if (!batch.empty()) line["batch"] = batch;
  if (product) {
    if (std::string unit = textField(*product, "unit"); !unit.empty()) line["unit"] = unit;
    if (std::string hsn = textField(*product, "hsn"); !hsn.empty()) line["hsn"] = hsn;
  }
  return line;
}

// The batch a returned line goes back into: the first the sale drew from, else the one it named.
std::string firstBatch(const Value& line) {
  if (const Value* taken = field(line, "taken"); taken && taken->is_array())
    for (const Value& t : *taken)
      if (std::string no = textField(t, "no"); !no.empty()) return no;
  return trimText(textField(line, "batch"));
}

}  // namespace

Json counterSaleLines(const Value& sale, const Records& products) {
  Json out = Json::array();
  // A `lines` array decides the shape even when empty; the single-product fields below are read
  // only without one.
  if (const Value* lines = field(sale, "lines"); lines && lines->is_array()) {
    for (const Value& l : *lines) {
      const std::string id = textField(l, "productId");
      const Value* product = productIn(products, id);
      std::string name = textField(l, "name");
      if (name.empty() && product) name = textField(*product, "name");
      out.push_back(lineOf(id, name, numOr0(l, "qty"), numOr0(l, "price"), numOr0(l, "gst"), firstBatch(l), product));
    }
    return out;
  }
  const std::string id = textField(sale, "productId");
  const double qty = numOr0(sale, "qty");
  // Written as a negation so NaN is refused too; it also guards the division by qty below.
  if (id.empty() || !(qty > 0)) return out;
  const Value* product = productIn(products, id);
  // Without a price of its own the sale's amount is spread over the qty: 250 for 4 gives 62.50
  // each.
  const double price = field(sale, "price") ? numOr0(sale, "price") : roundPlain(numOr0(sale, "amount") / qty);
  out.push_back(lineOf(id, product ? textField(*product, "name") : textField(sale, "name"), qty, price,
                       numOr0(sale, "gst"), trimText(textField(sale, "batch")), product));
  return out;
}

Json invoiceLines(const Value& invoice) {
  const Value* items = field(invoice, "items");
  return items && items->is_array() ? toJson(*items) : Json::array();
}

std::vector<double> returnableQty(const Json& sold, const Json& earlierNotes) {
  std::vector<double> left;
  std::vector<Goods> goods;
  if (!sold.is_array()) return left;
  for (const auto& line : sold) {
    left.push_back(std::max(0.0, numOr0(line, "qty")));
    goods.push_back(goodsOf(line));
  }
  if (earlierNotes.is_array())
    for (const auto& note : earlierNotes) {
      const Json* items = field(note, "items");
      if (!items || !items->is_array()) continue;
      for (const auto& item : *items) {
        double back = numOr0(item, "qty");
        const Goods g = goodsOf(item);
        // One returned item may use up several sold lines. With 3 and 2 sold of the same goods and
        // 4 back, the first line falls to 0 and the second to 1; anything beyond all matching
        // lines is dropped.
        for (size_t i = 0; i < left.size() && back > 0; ++i) {
          if (!(goods[i] == g)) continue;
          const double take = std::min(back, left[i]);
          left[i] -= take;
          back -= take;
        }
      }
    }
  // Subtraction leaves binary residue: 0.3 - 0.1 is slightly under 0.2 until rounded.
  for (double& q : left) q = std::max(0.0, roundQty(q, kQtyDigits));
  return left;
}

double typedQty(const Json& typed) {
  if (typed.is_number()) {
    const double q = typed.get<double>();
    return std::isfinite(q) && q > 0 ? q : 0;
  }
  if (!typed.is_string()) return 0;
  std::string kept;
  bool point = false;
  // "1,250.5 kg" is read as 1250.5.
  for (char c : typed.get<std::string>()) {
    if (c >= '0' && c <= '9')
      kept.push_back(c);
    else if (c == '.' && !point)
      kept.push_back(c), point = true;
  }
  const double q = toNum(std::string_view(kept));
  return q > 0 ? q : 0;
}

ClampedReturn clampReturn(const Json& sold, const Json& earlierNotes, const Json& asked) {
  std::vector<double> left = returnableQty(sold, earlierNotes);
  ClampedReturn out;
  if (!asked.is_array()) return out;
  for (const auto& ask : asked) {
    const double at = numOr0(ask, "index");
    // Refuses NaN, negative, fractional and too large positions before the cast, which is
    // undefined for a double that size_t can't hold.
    if (!(at >= 0) || at != std::floor(at) || at >= static_cast<double>(left.size())) continue;
    const size_t i = static_cast<size_t>(at);
    const double want = roundQty(typedQty(ask.is_object() && ask.contains("qty") ? ask["qty"] : Json()), kQtyDigits);
    // Set before the skip below, so asking for a line with nothing left still reports it.
    if (want > left[i] + kQtySlack) out.over = true;
    const double take = std::min(want, left[i]);
    if (!(take > 0)) continue;
    left[i] = roundQty(left[i] - take, kQtyDigits);  // the same line asked twice shares its limit
    Json line = sold[i];
    line.erase("taken");
    const double soldQty = numOr0(sold[i], "qty");
    // The share is taken of the quantity sold, not of what is left: a discount of 50 on 10 sold
    // gives 15 for 3 coming back, whatever was returned earlier.
    if (const double discount = numOr0(sold[i], "discount"); discount > 0 && soldQty > 0)
      line["discount"] = roundPlain(discount * take / soldQty);
    line["qty"] = take;
    out.items.push_back(std::move(line));
    out.index.push_back(i);
  }
  return out;
}

}  // namespace brisko
