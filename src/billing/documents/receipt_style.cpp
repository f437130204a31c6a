/*
 * Turns the stored settings into a full style and checks the owner's changes before they are
 * saved. Reading is lenient: styleOver lays the stored fields over the receipt's or the invoice's
 * defaults, and a field of the wrong kind falls back to its default. Writing is strict:
 * setReceiptPrefs looks up each field of the patch in one table of rules and commits after the
 * last one has passed. The paper and colour functions take a finished style and settle the values
 * a page can use.
 */
#include "billing/documents/receipt_style.hpp"

#include <cctype>
#include <cmath>
#include <vector>

#include "billing/documents/page.hpp"
#include "core/field_rules.hpp"
#include "core/records.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

constexpr const char* kDefaultAccent = "#0f2e28";

// The keys here are also the list styleOver walks, and each default's kind decides which stored
// values are accepted. A new setting needs an entry here to be read and one in prefRules to be
// saved.
const Json& receiptDefaults() {
  static const Json defaults = {
      {"title", ""},           {"showQR", true},          {"footer", ""},
      {"kind", "receipt"},     {"paperMm", 80},           {"accent", kDefaultAccent},
      {"showLogo", false},     {"showAddress", true},     {"showTimestamp", true},
      {"showAmounts", true},   {"showRates", true},       {"showAmountInWords", false},
      {"showSignature", false}, {"showTaxBreakup", true}, {"showItemCode", false},
      {"divider", "dashed"},   {"fontScale", 1},          {"jewelleryDesign", "pro"},
  };
  return defaults;
}

const Json& invoiceDefaults() {
  // Starts from a copy of the receipt defaults, so a setting added there reaches invoices too
  // unless it is overridden here.
  static const Json defaults = [] {
    Json d = receiptDefaults();
    d["kind"] = "invoice";
    d["paperMm"] = 210;
    d["showAmountInWords"] = true;
    d["showSignature"] = true;
    d["showItemCode"] = true;
    return d;
  }();
  return defaults;
}

// Whole and fractional numbers count as one kind, so a stored 1.5 may replace the default 1. Null,
// lists and records match nothing.
bool sameKind(const Json& a, const Json& b) {
  return (a.is_string() && b.is_string()) || (a.is_boolean() && b.is_boolean()) ||
         (a.is_number() && b.is_number());
}

// The optional texts: not in the defaults, kept only when they are text.
constexpr const char* kOptionalTexts[] = {"logo", "terms"};

// `style` arrives as the caller's own copy of the defaults and is changed in place. The loop goes
// over the defaults' keys, so a stored key outside them is ignored unless it is named further
// down.
Json styleOver(Json style, const Value& prefs) {
  if (!prefs.is_object()) return style;
  for (auto& [key, fallback] : style.items())
    if (const Value* stored = field(prefs, key)) {
      Json value = toJson(*stored);
      // Compares the kind and not the range: a stored `paperMm` of 500 is kept here, and
      // paperWidthMm later brings it to a real paper width.
      if (sameKind(value, fallback) && (!value.is_number() || std::isfinite(value.get<double>())))
        fallback = std::move(value);
    }
  for (const char* key : kOptionalTexts)
    if (const Value* stored = field(prefs, key); stored && stored->is_string()) style[key] = stored->string();
  // A saved invoice design travels with the settings it belongs to.
  if (const Value* design = field(prefs, "invoiceDesign"); design && design->is_object())
    style["invoiceDesign"] = toJson(*design);
  return style;
}

bool isHexColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return false;
  // The cast matters: isxdigit is undefined for negative values, which a plain char may hold for
  // bytes outside ASCII.
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

enum class Kind { Text, Switch, Choice, Number, Colour, Picture };

// One row per field a patch may carry. `kind` decides which of the last three members is read; the
// others keep their empty defaults.
struct PrefRule {
  const char* key;
  const char* label;
  Kind kind;
  size_t maxChars = 0;                        // Text, Picture
  std::vector<const char*> words{};  // Choice
  NumberRange range{};                        // Number
};

// A scaled logo as a PNG data address stays well under this, as the
// business profile's pictures do.
constexpr size_t kPictureChars = 2'000'000;

const std::vector<PrefRule>& prefRules() {
  static const std::vector<PrefRule> rules = {
      {"title", "Receipt title", Kind::Text, 60},
      {"footer", "Footer note", Kind::Text, 200},
      {"terms", "Terms", Kind::Text, 500},
      {"logo", "Logo", Kind::Picture, kPictureChars},
      {"showQR", "Show UPI QR on receipts", Kind::Switch},
      {"showLogo", "Logo", Kind::Switch},
      {"showAddress", "Address", Kind::Switch},
      {"showTimestamp", "Date and time", Kind::Switch},
      {"showAmounts", "Amounts", Kind::Switch},
      {"showRates", "Rate", Kind::Switch},
      {"showAmountInWords", "In words", Kind::Switch},
      {"showSignature", "Signature", Kind::Switch},
      {"showTaxBreakup", "Tax split", Kind::Switch},
      {"showItemCode", "HSN", Kind::Switch},
      {"kind", "Bill kind", Kind::Choice, 0, {"receipt", "invoice"}},
      {"divider", "Divider", Kind::Choice, 0, {"dashed", "solid", "none"}},
      {"jewelleryDesign", "Jewellery bill design", Kind::Choice, 0, {"pro", "classic"}},
      {"accent", "Accent colour", Kind::Colour},
      {"paperMm", "Paper width", Kind::Number, 0, {}, {40, 320}},
      {"fontScale", "Text size", Kind::Number, 0, {}, {0.5, 2}},
  };
  return rules;
}

const PrefRule* ruleOf(std::string_view key) {
  for (const PrefRule& r : prefRules())
    if (key == r.key) return &r;
  return nullptr;
}

// Returns the sentence to show, or nothing when the value is accepted.
std::optional<std::string> refusal(const PrefRule& rule, const Json& value) {
  const std::string label = rule.label;
  switch (rule.kind) {
    case Kind::Text: return textValueRefusal(label, value, {rule.maxChars});
    case Kind::Switch:
      if (!value.is_boolean()) return label + " must be on or off.";
      return std::nullopt;
    case Kind::Choice: {
      std::string words;
      // Collects the allowed words while looking for a match, so the list is complete just when it
      // is needed. For `divider` set to "dotted" it gives: Divider must be one of "dashed",
      // "solid", "none".
      for (const char* w : rule.words) {
        if (value.is_string() && value.get<std::string>() == w) return std::nullopt;
        words += words.empty() ? std::string("\"") + w + "\"" : std::string(", \"") + w + "\"";
      }
      return label + " must be one of " + words + ".";
    }
    case Kind::Number: return numberValueRefusal(label, value, rule.range);
    case Kind::Colour:
      if (value.is_string() && isHexColour(value.get<std::string>())) return std::nullopt;
      return label + " must be a colour written as # and six hex digits, like #0f2e28.";
    case Kind::Picture:
      // Must come first: the lines below read the value as a string and rely on other kinds having
      // been turned away here. An empty text is accepted and stands for no logo.
      if (auto why = textValueRefusal(label, value, {rule.maxChars})) return why;
      if (value.get<std::string>().empty() || !printableImageAddress(value.get<std::string>()).empty())
        return std::nullopt;
      return label + " must be a picture (a data:image/ or https: address).";
  }
  return std::nullopt;
}

}  // namespace

Json receiptStyle(const Value& prefs) { return styleOver(receiptDefaults(), prefs); }

Json invoiceStyle(const Value& prefs) { return styleOver(invoiceDefaults(), prefs); }

// Reads `paperMm` as a number and `kind` as text, which a style from receiptStyle or invoiceStyle
// guarantees.
double paperWidthMm(const Json& style) {
  const double paper = style.value("paperMm", 0.0);
  if (style.value("kind", "receipt") == "invoice") return paper >= 200 ? 210 : 148;
  return paper >= 70 ? 80 : 58;
}

// Differs from paperWidthMm below 100: an invoice style with `paperMm` 80 gives 148 there but 210
// here. A receipt style gives 210 whatever its paper.
double invoicePaperMm(const Json& style) {
  const double paper = style.value("paperMm", 0.0);
  return style.value("kind", "receipt") == "invoice" && paper >= 100 && paper < 200 ? 148 : 210;
}

// styleOver checks only that the accent is text, so its form is tested here, before it reaches a
// page's style.
std::string accentColour(const Json& style) {
  const std::string accent = style.value("accent", "");
  return isHexColour(accent) ? accent : kDefaultAccent;
}

Result<bool> setReceiptPrefs(Store& store, const Json& patch) {
  if (!patch.is_object()) return Error{"The receipt settings must be a record of fields."};
  // Every field is checked before anything is committed, so a bad last field leaves the earlier
  // ones unsaved as well.
  for (const auto& [key, value] : patch.items()) {
    const PrefRule* rule = ruleOf(key);
    if (!rule) return Error{"The receipt settings have no field \"" + sliceUtf16(key, 40) + "\"."};
    if (auto why = refusal(*rule, value)) return Error{*why};
  }
  const Value& stored = store.getState().value("receiptPrefs");
  // Stored settings that are not a record count as none. Merging over the old record, instead of
  // storing the patch alone, keeps the fields the patch does not name.
  const Json before = stored.is_object() ? toJson(stored) : Json::object();
  store.commit({{"receiptPrefs", Field::of(mergePatch(before, patch))}});
  return true;
}

}  // namespace brisko
