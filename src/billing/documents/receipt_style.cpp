#include "billing/documents/receipt_style.hpp"

#include "core/field_rules.hpp"
#include "core/records.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

const Json& receiptDefaults() {
  static const Json defaults = {
      {"title", ""},           {"showQR", true},          {"footer", ""},
      {"kind", "receipt"},     {"paperMm", 80},           {"accent", "#0f2e28"},
      {"showLogo", false},     {"showAddress", true},     {"showTimestamp", true},
      {"showAmounts", true},   {"showRates", true},       {"showAmountInWords", false},
      {"showSignature", false}, {"showTaxBreakup", true}, {"showItemCode", false},
      {"divider", "dashed"},   {"fontScale", 1},          {"jewelleryDesign", "pro"},
  };
  return defaults;
}

bool sameKind(const Json& a, const Json& b) {
  return (a.is_string() && b.is_string()) || (a.is_boolean() && b.is_boolean()) ||
         (a.is_number() && b.is_number());
}

struct PrefRule {
  const char* key;
  const char* label;
  size_t maxChars;  // 0: a switch
};
constexpr PrefRule kPrefRules[] = {
    {"title", "Receipt title", 60},
    {"footer", "Footer note", 200},
    {"showQR", "Show UPI QR on receipts", 0},
};

const PrefRule* ruleOf(std::string_view key) {
  for (const PrefRule& r : kPrefRules)
    if (key == r.key) return &r;
  return nullptr;
}

}  // namespace

Json receiptStyle(const Value& prefs) {
  Json style = receiptDefaults();
  if (!prefs.is_object()) return style;
  for (auto& [key, fallback] : style.items())
    if (const Value* stored = field(prefs, key)) {
      Json value = toJson(*stored);
      if (sameKind(value, fallback)) fallback = std::move(value);
    }
  // A saved invoice design travels with the settings it belongs to.
  if (const Value* design = field(prefs, "invoiceDesign"); design && design->is_object())
    style["invoiceDesign"] = toJson(*design);
  return style;
}

Result<bool> setReceiptPrefs(Store& store, const Json& patch) {
  if (!patch.is_object()) return Error{"The receipt settings must be a record of fields."};
  for (const auto& [key, value] : patch.items()) {
    const PrefRule* rule = ruleOf(key);
    if (!rule) return Error{"The receipt settings have no field \"" + key + "\"."};
    if (rule->maxChars == 0) {
      if (!value.is_boolean()) return Error{std::string(rule->label) + " must be on or off."};
    } else if (auto why = textValueRefusal(rule->label, value, {rule->maxChars})) {
      return Error{*why};
    }
  }
  const Value& stored = store.getState().value("receiptPrefs");
  const Json before = stored.is_object() ? toJson(stored) : Json::object();
  store.commit({{"receiptPrefs", Field::of(mergePatch(before, patch))}});
  return true;
}

}  // namespace brisko
