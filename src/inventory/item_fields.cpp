/*
 * Decides what may be stored on an inventory item and in the inventory's smaller texts, giving
 * back either the value to keep or the sentence that refuses it. checkedItemFields walks the
 * record it is sent, finds each key in one constant table and passes the value to the check for
 * that row's rule. The first refusal ends the walk, so a half-checked record never comes back. The
 * GST rates and pack units are also read by the item form, so both sides accept the same choices.
 * Those lists are built on first use and do not change afterwards.
 */
#include "inventory/item_fields.hpp"

#include <algorithm>
#include <cmath>

#include "core/field_rules.hpp"
#include "core/records.hpp"
#include "inventory/quantity.hpp"

namespace brisko {

namespace {

// Each value picks a case in fieldRefusal, so a new rule needs a case there as well as a row that
// uses it.
enum class Rule { Text, Money, Quantity, Precision, Flag, Kind, Status, Unit, GstRate, Hsn, Picture, Tiers, Slabs, Pack, Scheme };

// One row of the field table. Only the Text and Picture rules read maxChars; rows with other rules
// leave it 0. The required flag matters only when an edit sends null: it does not force a new item
// to carry the field, and checkedItemFields asks for the name separately.
struct ItemField {
  const char* key;
  const char* label;
  Rule rule;
  size_t maxChars = 0;    // texts
  bool required = false;  // an edit cannot remove it
};

// The fields a caller may give an item, their rules and limits.
constexpr ItemField kItemFields[] = {
    {"kind", "Item kind", Rule::Kind, 0, true},
    {"name", "Item name", Rule::Text, 120, true},
    {"sku", "SKU", Rule::Text, 40},
    {"barcode", "Barcode", Rule::Text, 48},
    {"category", "Category", Rule::Text, 60},
    {"unit", "Unit", Rule::Unit},
    {"unitPrecision", "Decimal places", Rule::Precision},
    {"loose", "Sold loose", Rule::Flag},
    {"price", "Selling price", Rule::Money},
    {"cost", "Cost price", Rule::Money},
    {"prices", "Tier prices", Rule::Tiers},
    {"slabs", "Quantity prices", Rule::Slabs},
    {"mrp", "MRP", Rule::Money},
    // The price the business's website sells at; none when there is no offer.
    {"offerPrice", "Website offer", Rule::Money},
    {"hsn", "HSN/SAC code", Rule::Hsn},
    {"gstRate", "GST rate", Rule::GstRate},
    {"pack", "Pack", Rule::Pack},
    {"scheme", "Scheme", Rule::Scheme},
    {"batchTrack", "Batch tracking", Rule::Flag},
    {"stock", "Stock", Rule::Quantity, 0, true},
    {"lowAt", "Low stock level", Rule::Quantity},
    {"supplier", "Supplier", Rule::Text, 120},
    {"supplierPhone", "Supplier phone", Rule::Text, 20},
    // A scaled photo (320 px JPEG) is a few tens of thousands of characters.
    {"image", "Photo", Rule::Picture, 500'000},
    {"duration", "Duration", Rule::Text, 40},
    {"status", "Status", Rule::Status, 0, true},
};

// Set only by the core (identity, dates, movements): what a caller sends for them is left out.
constexpr const char* kCoreKept[] = {"id",      "createdDate", "updatedDate", "stockLog",
                                     "stockAt", "batches",     "costHistory"};

struct TextRule {
  const char* label;
  TextLimit limit;
};

// The label opens the refusal sentence and the limit counts characters.
constexpr TextRule textRule(InventoryText which) {
  switch (which) {
    case InventoryText::Category: return {"Category", {60}};
    case InventoryText::GodownName: return {"Godown name", {60}};
    case InventoryText::BatchNo: return {"Batch no.", {40}};
    case InventoryText::MoveNote: return {"Note", {200}};
  }
  // Not reached by the four kinds above; it gives the function a return on every path.
  return {"Text", {60}};
}

constexpr NumberRange kMoney{0, kMaxAmount};
constexpr NumberRange kQuantity{0, kMaxQuantity};
// The item form clamps a typed precision to the same 0 to 4, so the two must change together.
constexpr NumberRange kPrecision{0, 4, true};
constexpr NumberRange kPackSize{1, 10'000, true};

using Refusal = std::optional<std::string>;

// The type test has to come first, because get_ref fails on a value that is not a string.
bool oneOfTexts(const Json& v, std::initializer_list<const char*> words) {
  return v.is_string() &&
         std::any_of(words.begin(), words.end(), [&](const char* w) { return v.get_ref<const std::string&>() == w; });
}

// Members of a small nested record, each with its own number rule; any other member is refused.
struct NumberMember {
  const char* key;
  const char* label;
  NumberRange range;
};

// Checks the member names first, then the numbers. A wrong shape gives shapeSentence, while a bad
// number gives a sentence with that member's own label. With allRequired false, as for tier
// prices, {"wholesale": 90} passes alone and so does an empty record; {"retail": 80} is refused as
// an unknown member.
Refusal nestedNumbers(const Json& v, std::initializer_list<NumberMember> members, const std::string& shapeSentence,
                      bool allRequired) {
  if (!v.is_object()) return shapeSentence;
  for (const auto& [key, value] : v.items())
    if (std::none_of(members.begin(), members.end(), [&](const NumberMember& m) { return key == m.key; }))
      return shapeSentence;
  for (const NumberMember& m : members) {
    const Json* value = field(v, m.key);
    if (!value) {
      if (allRequired) return shapeSentence;
      continue;
    }
    if (auto why = numberValueRefusal(m.label, *value, m.range)) return why;
  }
  return std::nullopt;
}

// The length check runs before the form of the address is looked at. An empty text passes and
// stands for no picture; otherwise the text must start as an embedded image or an https address.
Refusal pictureRefusal(const ItemField& f, const Json& v) {
  if (auto why = textValueRefusal(f.label, v, {f.maxChars})) return why;
  const std::string& url = v.get_ref<const std::string&>();
  if (url.empty() || url.rfind("data:image/", 0) == 0 || url.rfind("https://", 0) == 0) return std::nullopt;
  return "That picture cannot be used. Try another photo.";
}

// An empty list passes. Every slab needs both members, and the order of the slabs is not looked at
// here; the item form sorts them before saving.
Refusal slabsRefusal(const Json& v) {
  const std::string sentence = "Quantity prices are at most " + std::to_string(kMaxPriceSlabs) +
                               " slabs, each a quantity and a price.";
  if (!v.is_array() || v.size() > kMaxPriceSlabs) return sentence;
  for (const Json& slab : v)
    if (auto why = nestedNumbers(slab, {{"minQty", "Slab quantity", kQuantity}, {"price", "Slab price", kMoney}},
                                 sentence, true))
      return why;
  return std::nullopt;
}

Refusal packRefusal(const Json& v) {
  const std::string sentence = "A pack is a unit and a size.";
  // Exactly two members with both names present leaves no room for a third. This must stay ahead
  // of the v["unit"] and v["size"] reads, which need the keys to exist.
  if (!v.is_object() || v.size() != 2 || !field(v, "unit") || !field(v, "size")) return sentence;
  const auto& units = packUnits();
  if (!v["unit"].is_string() || std::find(units.begin(), units.end(), v["unit"].get<std::string>()) == units.end())
    return std::string("Pick a pack unit from the list.");
  return numberValueRefusal("Pack size", v["size"], kPackSize);
}

Refusal fieldRefusal(const ItemField& f, const Json& v) {
  switch (f.rule) {
    case Rule::Text: return textValueRefusal(f.label, v, {f.maxChars});
    case Rule::Money: return numberValueRefusal(f.label, v, kMoney);
    case Rule::Quantity: return numberValueRefusal(f.label, v, kQuantity);
    case Rule::Precision: return numberValueRefusal(f.label, v, kPrecision);
    case Rule::Flag:
      if (v.is_boolean()) return std::nullopt;
      return std::string(f.label) + " must be true or false.";
    case Rule::Kind:
      if (oneOfTexts(v, {"product", "service"})) return std::nullopt;
      return std::string("An item is a product or a service.");
    case Rule::Status:
      if (oneOfTexts(v, {"active", "archived"})) return std::nullopt;
      return std::string("An item is active or archived.");
    case Rule::Unit:
      if (v.is_string() && findUnit(v.get_ref<const std::string&>())) return std::nullopt;
      return std::string("Pick a unit from the list.");
    case Rule::GstRate: {
      const auto& rates = gstRateChoices();
      // Comparing doubles exactly works because every listed rate, 0.25 included, has an exact
      // binary form. A rate sent as the text "18" is refused; the form turns its text into a
      // number first.
      if (v.is_number() && std::find(rates.begin(), rates.end(), v.get<double>()) != rates.end()) return std::nullopt;
      return std::string("Pick a GST rate from the list.");
    }
    case Rule::Hsn: {
      // An empty code passes, since no character breaks the digit test.
      const bool digits = v.is_string() && v.get_ref<const std::string&>().size() <= kHsnDigits &&
                          std::all_of(v.get_ref<const std::string&>().begin(), v.get_ref<const std::string&>().end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
      if (digits) return std::nullopt;
      return std::string(f.label) + " must be up to " + std::to_string(kHsnDigits) + " digits.";
    }
    case Rule::Picture: return pictureRefusal(f, v);
    case Rule::Tiers:
      return nestedNumbers(v, {{"wholesale", "Wholesale price", kMoney}, {"distributor", "Distributor price", kMoney}},
                           "Tier prices are a wholesale and a distributor price.", false);
    case Rule::Slabs: return slabsRefusal(v);
    case Rule::Pack: return packRefusal(v);
    case Rule::Scheme:
      return nestedNumbers(v, {{"buy", "Scheme quantity", kQuantity}, {"free", "Free quantity", kQuantity}},
                           "A scheme is a quantity to buy and a quantity free.", true);
  }
  // Every Rule returns from its case above. A rule added without a case would end here and accept
  // any value.
  return std::nullopt;
}

// A null result means the item has no such field, which checkedItemFields turns into a refusal.
const ItemField* findItemField(std::string_view key) {
  for (const ItemField& f : kItemFields)
    if (key == f.key) return &f;
  return nullptr;
}

bool coreKept(std::string_view key) {
  return std::any_of(std::begin(kCoreKept), std::end(kCoreKept), [&](const char* k) { return key == k; });
}

}  // namespace

const std::vector<double>& gstRateChoices() {
  static const std::vector<double> rates = {0, 0.25, 3, 5, 12, 18, 28, 40};
  return rates;
}

const std::vector<std::string>& packUnits() {
  static const std::vector<std::string> kinds = {"box", "case", "bag", "packet", "dozen"};
  return kinds;
}

const std::vector<std::string>& itemFieldKeys() {
  // Built from the field table, so the keys and their order follow it without a second list to
  // maintain.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const ItemField& f : kItemFields) out.emplace_back(f.key);
    return out;
  }();
  return keys;
}

Result<Json> checkedItemFields(const Json& fields, ItemFieldsFor use) {
  if (!fields.is_object()) return Error{"The item's fields must be a record."};
  Json out = Json::object();
  for (const auto& [key, value] : fields.items()) {
    // Core fields are skipped before the table lookup. They have no row there, so a caller sending
    // back a whole stored item would otherwise be refused on "id".
    if (coreKept(key)) continue;
    const ItemField* f = findItemField(key);
    // The key comes from the caller, so it is cut to 40 units to keep the sentence short.
    if (!f) return Error{"An item has no field \"" + sliceUtf16(key, 40) + "\"."};
    // Null is kept as a removal mark only for an optional field of an edit. For a new item, or for
    // a required field such as "kind", it goes on to the rule like any other value.
    if (value.is_null() && use == ItemFieldsFor::Edit && !f->required) {
      out[key] = nullptr;  // the edit removes it
      continue;
    }
    if (auto why = fieldRefusal(*f, value)) return Error{*why};
    out[key] = value;
  }
  // An edit that does not send a name skips this block, but one that sends only spaces is refused.
  // A name found in out has passed its text rule, and null cannot get there because the field is
  // required, so reading it as a string holds.
  if (const Json* name = field(out, "name"); name || use == ItemFieldsFor::NewItem) {
    const std::string trimmed = name ? trimText(name->get_ref<const std::string&>()) : "";
    if (trimmed.empty()) return Error{"Give the item a name."};
    out["name"] = trimmed;
  }
  return out;
}

Result<std::string> checkedInventoryText(InventoryText which, std::string_view text) {
  const TextRule rule = textRule(which);
  // The text is checked as given and trimmed only once accepted.
  if (auto why = textRefusal(rule.label, text, rule.limit)) return Error{*why};
  return trimText(text);
}

Result<std::string> checkedExpiryMonth(std::string_view text) {
  const std::string month = trimText(text);
  // An empty month is a valid answer, so it returns before the shape test.
  if (month.empty()) return month;
  const bool shaped = month.size() == 7 && month[4] == '-' &&
                      std::all_of(month.begin(), month.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
  const int m = shaped ? std::stoi(month.substr(5)) : 0;
  // "2026-13" has the right shape but gives month 13, and "2026-3" is one character short; both
  // get this sentence.
  if (!shaped || m < 1 || m > 12) return Error{"Type the expiry as a month, like 2026-03."};
  return month;
}

}  // namespace brisko
