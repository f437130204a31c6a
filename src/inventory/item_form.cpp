/*
 * Turns a filled item form into a stored item and works out the hints shown while it is typed.
 * saveItemForm runs the whole path: it finds the item when an id is given, has itemFromForm check
 * the form and build the record, then adds or edits the product. itemFromForm calls
 * itemFormRefusal before building, so the steps after it can rely on the name, price, GST rate,
 * pack size and picture. The saved record and the hints both take their unit from unitChoice, so
 * they agree on it. Only saveItemForm touches the store.
 */
#include "inventory/item_form.hpp"

#include <algorithm>
#include <cmath>

#include "core/money.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Optional fields the form owns: an edit that leaves one empty removes it.
constexpr const char* kFormOptional[] = {"barcode", "category", "unit",   "prices", "slabs",      "mrp",
                                         "hsn",     "gstRate",  "pack",   "scheme", "batchTrack", "supplier",
                                         "supplierPhone"};

std::string formText(const Json& form, const char* key) { return trimText(textField(form, key)); }

// Tells an empty field from a typed zero, which formNumber cannot do as it gives 0 for a missing
// field too. Spaces count as empty; a number, 0 included, does not.
bool blank(const Json& form, const char* key) {
  const Json* v = field(form, key);
  return !v || v->is_null() || (v->is_string() && trimText(v->get_ref<const std::string&>()).empty());
}

double formNumber(const Json& form, const char* key) {
  const Json* v = field(form, key);
  return v ? toNum(*v) : 0;
}

// The unit in effect and the precision chosen explicitly (-1 when none).
struct UnitChoice {
  std::string unit;
  int chosen = -1;
};

UnitChoice unitChoice(const Json& form) {
  UnitChoice c;
  c.unit = formText(form, "unit");
  // An unknown unit falls back to pieces, so the findUnit result can be used below without a null
  // test as long as "pcs" stays in the unit list.
  if (c.unit.empty() || !findUnit(c.unit)) c.unit = "pcs";
  if (!blank(form, "unitPrecision")) {
    const double p = formNumber(form, "unitPrecision");
    // A typed 2.6 becomes 3 and a typed 7 becomes 4, keeping the value within what the field rule
    // accepts.
    c.chosen = static_cast<int>(std::clamp(jsRound(p), 0.0, 4.0));
  }
  const bool loose = truthy(field(form, "loose"));
  // An explicit 0 counts as chosen, so a loose item with precision 0 moves to kg whatever its
  // unit, while one with precision 2 keeps its unit.
  const int precision = c.chosen >= 0 ? c.chosen : findUnit(c.unit)->precision;
  // Loose goods are sold in any amount, so a whole-number unit becomes kilograms.
  if (loose && precision == 0) c.unit = "kg";
  return c;
}

// The small record that precisionOf and unitShort read. The precision is left out when none was
// chosen, so the -1 marker never reaches them.
Json unitPart(const Json& form, const UnitChoice& c) {
  Json probe = {{"unit", c.unit}, {"loose", truthy(field(form, "loose"))}};
  if (c.chosen >= 0) probe["unitPrecision"] = c.chosen;
  return probe;
}

}  // namespace

// The first failing check wins, so the order here decides which field the screen points at.
std::optional<FormRefusal> itemFormRefusal(const Json& form, bool isNew) {
  if (!form.is_object()) return FormRefusal{"", Error{"The item form must be a record."}};
  if (formText(form, "name").empty()) return FormRefusal{"name", keyedError("iv_err_name")};
  // Written as "not above zero" so that a NaN would be refused as well.
  if (!(formNumber(form, "price") > 0)) return FormRefusal{"price", keyedError("ed_err_price")};
  // A website offer of nothing would show the item free there.
  if (!blank(form, "offerPrice") && !(formNumber(form, "offerPrice") > 0))
    return FormRefusal{"offerPrice", keyedError("sl_err_offer")};
  // A blank rate passes, but a typed 0 is a choice and must be in the list.
  if (!blank(form, "gstRate")) {
    const auto& rates = gstRateChoices();
    if (std::find(rates.begin(), rates.end(), formNumber(form, "gstRate")) == rates.end())
      return FormRefusal{"gstRate", keyedError("ed_err_gst")};
  }
  // A loose item gets no pack, so its pack size is not checked. A size of 1 or less means no pack;
  // 12 passes and 2.5 is refused.
  if (!truthy(field(form, "loose"))) {
    const double size = formNumber(form, "packSize");
    if (size > 1 && size != std::floor(size)) return FormRefusal{"packSize", keyedError("ed_err_pack")};
  }
  // An unchanged picture is not checked, because itemFromForm does not read it either.
  if (truthy(field(form, "imageChanged"))) {
    const std::string image = formText(form, "image");
    if (!image.empty() && image.rfind("data:image/", 0) != 0 && image.rfind("https://", 0) != 0)
      return FormRefusal{"image", keyedError("ed_err_photo")};
  }
  // An edit with a blank stock leaves the stock alone, so there is nothing to check. Text such as
  // "abc" reads as NaN and is refused here.
  if (isNew || !blank(form, "stock")) {
    const Json* typed = field(form, "stock");
    if (typed && !std::isfinite(jsNumber(*typed))) return FormRefusal{"stock", keyedError("iv_err_stock_number")};
  }
  return std::nullopt;
}

Result<Json> itemFromForm(const Json& form, const Value* editing) {
  const bool isNew = !editing || !editing->is_object();
  if (auto refusal = itemFormRefusal(form, isNew)) return refusal->error;
  const std::string name = formText(form, "name");
  const double price = formNumber(form, "price");
  const bool loose = truthy(field(form, "loose"));
  const UnitChoice unit = unitChoice(form);

  Json rec = Json::object();
  rec["kind"] = "product";
  rec["name"] = name;
  rec["sku"] = formText(form, "sku");
  if (const std::string v = formText(form, "barcode"); !v.empty()) rec["barcode"] = v;
  if (const std::string v = formText(form, "category"); !v.empty()) rec["category"] = v;
  // Plain pieces are left unwritten. On an edit the missing key then lands in the remove list,
  // which clears a unit stored earlier.
  if (loose || unit.unit != "pcs") rec["unit"] = unit.unit;
  rec["unitPrecision"] = loose ? precisionOf(unitPart(form, unit))
                               : (unit.chosen >= 0 ? unit.chosen : findUnit(unit.unit)->precision);
  rec["loose"] = loose;
  rec["price"] = price;
  rec["cost"] = std::max(0.0, formNumber(form, "cost"));

  Json tiers = Json::object();
  // Blank, zero and negative tiers are dropped. When both go, "prices" is not written and an edit
  // removes it.
  for (const char* tier : {"wholesale", "distributor"})
    if (const double v = formNumber(form, tier); v > 0) tiers[tier] = v;
  if (!tiers.empty()) rec["prices"] = tiers;

  if (const Json* slabs = field(form, "slabs"); slabs && slabs->is_array()) {
    std::vector<std::pair<double, double>> kept;
    for (const auto& s : *slabs) {
      const double minQty = formNumber(s, "minQty"), p = formNumber(s, "price");
      if (minQty > 0 && p > 0) kept.emplace_back(minQty, p);
    }
    // Sorting comes before the cut, so the slabs with the lowest quantities are kept. Typed
    // quantities 50, 10, 100, 20 and 5 become 5, 10, 20 and 50. Equal quantities stay in typed
    // order.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (kept.size() > kMaxPriceSlabs) kept.resize(kMaxPriceSlabs);
    if (!kept.empty()) {
      Json list = Json::array();
      for (const auto& [q, p] : kept) list.push_back({{"minQty", q}, {"price", p}});
      rec["slabs"] = list;
    }
  }
  if (const double mrp = formNumber(form, "mrp"); mrp > 0) rec["mrp"] = mrp;
  // Only digits are kept, up to the limit: "1006.30" becomes "100630".
  std::string hsn;
  for (char ch : textField(form, "hsn"))
    if (ch >= '0' && ch <= '9' && hsn.size() < kHsnDigits) hsn.push_back(ch);
  if (!hsn.empty()) rec["hsn"] = hsn;
  if (!blank(form, "gstRate")) rec["gstRate"] = formNumber(form, "gstRate");
  if (!loose) {
    const double size = formNumber(form, "packSize");
    // A pack unit that is not in the list becomes a box instead of stopping the save.
    if (size > 1) {
      std::string packUnit = formText(form, "packUnit");
      const auto& kinds = packUnits();
      if (std::find(kinds.begin(), kinds.end(), packUnit) == kinds.end()) packUnit = "box";
      rec["pack"] = {{"unit", packUnit}, {"size", size}};
    }
  }
  // A scheme needs both numbers; with either one missing it is left out, and an edit removes it.
  const double buy = formNumber(form, "schemeBuy"), free = formNumber(form, "schemeFree");
  if (buy > 0 && free > 0) rec["scheme"] = {{"buy", buy}, {"free", free}};
  if (truthy(field(form, "batchTrack"))) rec["batchTrack"] = true;
  rec["lowAt"] = std::max(0.0, formNumber(form, "lowAt"));
  if (const std::string v = formText(form, "supplier"); !v.empty()) rec["supplier"] = v;
  if (const std::string v = formText(form, "supplierPhone"); !v.empty()) rec["supplierPhone"] = v;
  // An edit keeps the item's own duration and status.
  if (isNew) {
    rec["duration"] = "";
    rec["status"] = "active";
  }

  // Must come after the optional fields are filled in, since whatever the record lacks at this
  // point is marked for removal. Only an edit uses the list.
  Json remove = Json::array();
  for (const char* key : kFormOptional)
    if (!rec.contains(key)) remove.push_back(key);
  // Only a form that has the offer field changes the offer: the inventory's
  // full form does not show it, and saving there must not drop it.
  if (field(form, "offerPrice")) {
    if (blank(form, "offerPrice")) remove.push_back("offerPrice");
    else rec["offerPrice"] = formNumber(form, "offerPrice");
  }
  // Without imageChanged the picture is neither set nor removed, so an edit keeps the stored one.
  if (truthy(field(form, "imageChanged"))) {
    const std::string image = formText(form, "image");
    if (image.empty())
      remove.push_back("image");
    else
      rec["image"] = image;
  }

  // Null tells saveItemForm to leave the stock as it is. A new item always gets a number, 0 when
  // the field is missing.
  Json stock = nullptr;
  if (isNew || !blank(form, "stock")) {
    const Json* typed = field(form, "stock");
    stock = typed ? jsNumber(*typed) : 0;
  }
  return Json{{"record", rec}, {"remove", remove}, {"stock", stock}};
}

Result<std::string> saveItemForm(Store& store, const Json& form, const std::string& id) {
  RecordPtr editing;
  if (!id.empty()) {
    editing = findById(store.getState().list("products"), id);
    // An id that matches no product is refused, not turned into a new item.
    if (!editing) return keyedError("ed_gone");
  }
  auto built = itemFromForm(form, editing.get());
  if (!built.ok()) return built.failure();
  Json rec = built.value()["record"];
  const Json& stock = built.value()["stock"];
  if (!editing) {
    rec["stock"] = stock.is_null() ? Json(0) : stock;
    return addProduct(store, rec);
  }
  // With the key left out, the patch says nothing about stock.
  if (!stock.is_null()) rec["stock"] = stock;
  std::vector<std::string> remove;
  for (const auto& k : built.value()["remove"]) remove.push_back(k.get<std::string>());
  auto edited = editProduct(store, id, rec, remove);
  if (!edited.ok()) return edited.failure();
  return id;
}

// Checks nothing and refuses nothing, as the form may be half typed; a hint that cannot be worked
// out is null.
Json itemFormHints(const Json& form) {
  const UnitChoice unit = unitChoice(form.is_object() ? form : Json::object());
  const bool loose = truthy(field(form, "loose"));
  const Json probe = unitPart(form, unit);
  const int precision = precisionOf(probe);
  const double price = formNumber(form, "price"), cost = formNumber(form, "cost");
  Json hints = {{"unit", unit.unit}, {"precision", precision}};
  // Price 100 and cost 80 give 20; price 80 and cost 100 give -25. Both must be above zero, which
  // also avoids dividing by zero.
  hints["marginPct"] = price > 0 && cost > 0 ? Json(jsRound((price - cost) / price * 100)) : Json(nullptr);
  std::string label = unit.unit == "pcs" ? "item" : findUnit(unit.unit)->label;
  // The unsigned char parameter matters: tolower is undefined for negative values, which plain
  // char can hold.
  std::transform(label.begin(), label.end(), label.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  hints["unitLabel"] = label;
  // Unlike the margin, this needs no cost: with cost 0 it shows the whole price.
  hints["earnText"] = price > 0 && price - cost > 0 ? Json(inr(price - cost)) : Json(nullptr);
  // The smallest step the precision allows: precision 3 puts two zeros before the 1, giving
  // "0.001" and the short unit. Precision 1 gives "0.1".
  if (!loose && precision > 0)
    hints["stepHint"] = "0." + std::string(static_cast<size_t>(precision - 1), '0') + "1 " + unitShort(probe);
  else
    hints["stepHint"] = nullptr;
  return hints;
}

}  // namespace brisko
