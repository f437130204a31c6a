/*
 * Prices bill lines from product records, then works out their discounts and free goods.
 * priceLines sets rates and discount fields on copies of the lines and hands them to
 * applyLineRules, which can also be called alone. The order matters: a percentage discount is a
 * share of the new rate, and only lines with a rate above 0 earn free goods.
 */
#include "billing/pricing.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/money.hpp"
#include "inventory/quantity.hpp"

namespace brisko {

namespace {

// A scheme's floor must not lose a unit to 24.999999999 when 25 was billed.
constexpr double kFloorLift = 0.000000001;

// The result points into `products`, so it holds only while that list is alive and unchanged; the
// first match wins.
const Json* productById(const Json& products, std::string_view id) {
  if (id.empty() || !products.is_array()) return nullptr;
  for (const auto& p : products)
    if (p.is_object() && textField(p, "id") == id) return &p;
  return nullptr;
}

double packSizeOf(const Json& line) {
  const double size = numOr0(line, "packSize");
  return size > 0 ? size : 1;
}

bool isFree(const Json& line) { return truthy(field(line, "free")); }
bool isSchemeLine(const Json& line) { return truthy(field(line, "scheme")); }

}  // namespace

double priceFor(const Json& product, std::string_view tier, double qty) {
  double price = numOr0(product, "price");
  if (tier != "retail" && !tier.empty()) {
    const Json* prices = field(product, "prices");
    const double tierPrice = prices && prices->is_object() ? numOr0(*prices, tier) : 0;
    if (tierPrice > 0) price = tierPrice;
  }
  // Slabs may come in any order, since each can only lower the price: from 100, with 95 at 10
  // units and 90 at 50, a quantity of 60 ends at 90 either way.
  if (const Json* slabs = field(product, "slabs"); slabs && slabs->is_array())
    for (const auto& slab : *slabs) {
      const double at = numOr0(slab, "minQty"), p = numOr0(slab, "price");
      if (qty >= at && p > 0 && p < price) price = p;
    }
  return price;
}

Json priceLines(const Json& lines, const Json& products, std::string_view tier, double extra) {
  Json out = Json::array();
  if (!lines.is_array()) return out;
  for (Json line : lines) {
    if (!line.is_object()) continue;  // nothing a bill could print
    const Json* product = productById(products, textField(line, "productId"));
    if (product && !isFree(line)) {
      const double pack = packSizeOf(line);
      const double qty = numOr0(line, "qty") > 0 ? numOr0(line, "qty") : 1;
      // Slabs are tested in base units but the rate is per pack: 2 packs of 12 look up the price
      // at 24 units, and a unit price of 5 gives a rate of 60.
      line["rate"] = roundPlain(priceFor(*product, tier, qty * pack) * pack);
      const bool hadPct = field(line, "discPct") != nullptr;
      if (extra > 0) {
        line["discPct"] = extra;
        line.erase("discount");
      } else {
        line.erase("discPct");
        // A discount beside a discPct is taken as worked out from it, so both go together; hadPct
        // must be read before the erase above.
        if (hadPct) line.erase("discount");
      }
    }
    out.push_back(std::move(line));
  }
  return applyLineRules(out, products);
}

Json applyLineRules(const Json& lines, const Json& products) {
  Json out = Json::array();
  struct Billed {
    std::string id;
    double qty = 0;
    // Points into `out`, which must not grow while this is in use; new lines therefore wait in
    // `added`.
    const Json* first = nullptr;
  };
  std::vector<Billed> billed;  // in the order the products first appear
  if (!lines.is_array()) return out;
  for (const auto& given : lines) {
    if (!given.is_object() || isSchemeLine(given)) continue;
    Json line = given;
    if (!isFree(line) && field(line, "discPct"))
      line["discount"] = roundPlain(numOr0(line, "qty") * numOr0(line, "rate") * numOr0(line, "discPct") / 100);
    out.push_back(std::move(line));
  }
  for (const auto& line : out) {
    const std::string id = textField(line, "productId");
    if (id.empty() || isFree(line) || !(numOr0(line, "rate") > 0) || !(numOr0(line, "qty") > 0)) continue;
    auto it = std::find_if(billed.begin(), billed.end(), [&](const Billed& b) { return b.id == id; });
    if (it == billed.end()) it = billed.insert(billed.end(), Billed{id, 0, &line});
    it->qty += numOr0(line, "qty") * packSizeOf(line);
  }
  Json added = Json::array();
  for (const auto& b : billed) {
    const Json* product = productById(products, b.id);
    const Json* scheme = product ? field(*product, "scheme") : nullptr;
    const double buy = scheme ? numOr0(*scheme, "buy") : 0, free = scheme ? numOr0(*scheme, "free") : 0;
    if (!(buy > 0) || !(free > 0)) continue;
    // Only full multiples earn: with buy 10 and free 2, 35 base units hold 3 full tens and give 6
    // free.
    const double units = std::floor(b.qty / buy + kFloorLift) * free;
    if (!(units > 0)) continue;
    Json line = {{"name", textField(*product, "name") + " (free, " + textField(*scheme, "buy") + "+" +
                              textField(*scheme, "free") + ")"},
                 {"productId", b.id},
                 {"qty", units},
                 {"rate", 0},
                 {"gstRate", numOr0(*b.first, "gstRate")},
                 {"free", true},
                 {"scheme", true}};
    if (const Json* hsn = field(*b.first, "hsn")) line["hsn"] = *hsn;
    if (const Json* unit = field(*product, "unit")) line["unit"] = *unit;
    added.push_back(std::move(line));
  }
  for (auto& line : added) out.push_back(std::move(line));
  return out;
}

}  // namespace brisko
