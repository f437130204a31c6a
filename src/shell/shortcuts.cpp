/*
 * Holds the fixed shortcut table, lays the business's stored overrides over its defaults, and
 * checks and stores new combinations. Typed text is split by parseCombo and put back together by
 * writeCombo, so later comparisons work on one spelling. The shared state is the store's
 * "shortcuts" field, which setShortcut copies, edits and commits whole, while the views read it
 * through comboFor. The table is built once on first use and hands out views and pointers into
 * static data.
 */
#include "shell/shortcuts.hpp"

#include <algorithm>
#include <array>

#include "core/store.hpp"

namespace brisko {

namespace {

constexpr std::string_view kGeneral = "General", kBilling = "Billing", kForms = "In forms", kGoTo = "Go to";

// The table's rows for the sidebar apps, nav.1 ... nav.9.
struct NavRows {
  // Parallel arrays: index n - 1 holds the texts of nav.n. They own the characters that the
  // table's string_view fields point to.
  std::array<std::string, 9> ids, labels, labelKeys, combos;
  NavRows() {
    for (int n = 1; n <= 9; ++n) {
      const std::string d = std::to_string(n);
      ids[n - 1] = "nav." + d;
      labels[n - 1] = "Sidebar app " + d;
      labelKeys[n - 1] = "sc_nav_" + d;
      combos[n - 1] = "Alt+" + d;
    }
  }
};

const NavRows& navRows() {
  // Must stay static and unchanged, because the table keeps views into these strings for the rest
  // of the program.
  static const NavRows rows;
  return rows;
}

// Plain range tests do not depend on the locale and accept the negative char values that UTF-8
// bytes can give, unlike std::isalnum.
bool isAsciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Length in bytes of the UTF-8 sequence starting with `lead`, 0 if it cannot start one.
size_t utf8Length(unsigned char lead) {
  // The high bits of the lead byte give the length: 0xC3 & 0xE0 is 0xC0, so two bytes.
  // Continuation bytes (0x80 to 0xBF) fall through to 0.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// True when the whole text is exactly one UTF-8 sequence: the length its lead byte announces must
// equal the text's size, and each following byte must be a continuation byte.
bool isOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  const size_t n = utf8Length(static_cast<unsigned char>(key[0]));
  if (n == 0 || n != key.size()) return false;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(key[i]) & 0xC0) != 0x80) return false;
  // Leaves out control characters, the space and DEL. A space key therefore has to be written by
  // name, as "Space".
  return static_cast<unsigned char>(key[0]) > 0x20 && key[0] != 0x7F;
}

// Key names a browser gives that are no key of their own.
bool isModifierOrNothing(std::string_view key) {
  // Catches a combination with no real key: "Ctrl+Shift" loses "Ctrl+" and leaves "Shift", which
  // ends up here.
  for (std::string_view k : {"Ctrl", "Control", "Alt", "AltGraph", "Shift", "Meta", "OS", "Super", "Hyper", "Fn",
                             "CapsLock", "NumLock", "ScrollLock", "Dead", "Unidentified", "Process"})
    if (key == k) return true;
  return false;
}

struct Parsed {
  bool ctrl = false, alt = false, shift = false;
  std::string key;
};

// Strips the modifiers from the front, then judges what is left as the key. Each prefix is tried
// once and in fixed order, so "Alt+Ctrl+K" leaves "Ctrl+K", whose "+" fails the letters-and-digits
// test below.
std::optional<Parsed> parseCombo(std::string_view text) {
  Parsed p;
  auto take = [&](std::string_view prefix) {
    // "Shift++" is Shift with the "+" key: only strip when a key remains.
    if (text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix) {
      text.remove_prefix(prefix.size());
      return true;
    }
    return false;
  };
  p.ctrl = take("Ctrl+");
  p.alt = take("Alt+");
  p.shift = take("Shift+");
  if (isOneCharacter(text)) {
    p.key = std::string(text);
    // Only a to z are raised, so "Ctrl+k" and "Ctrl+K" become the same combination; characters
    // outside ASCII stay as typed.
    if (p.key[0] >= 'a' && p.key[0] <= 'z') p.key[0] = static_cast<char>(p.key[0] - 'a' + 'A');
    return p;
  }
  // A named key has 2 to 24 ASCII letters or digits and starts with a capital. Empty text stops
  // here too, before text[0] is read.
  if (text.size() < 2 || text.size() > 24 || !(text[0] >= 'A' && text[0] <= 'Z')) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), isAsciiAlnum)) return std::nullopt;
  if (isModifierOrNothing(text)) return std::nullopt;
  p.key = std::string(text);
  return p;
}

std::string writeCombo(const Parsed& p) {
  std::string out;
  if (p.ctrl) out += "Ctrl+";
  if (p.alt) out += "Alt+";
  if (p.shift) out += "Shift+";
  return out + p.key;
}

bool isFunctionKey(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return false;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // The first digit may not be 0, so "F01" is refused although it counts to 1. "F12" passes and
  // "F13" does not.
  return key[1] != '0' && n >= 1 && n <= 12;
}

// A missing or malformed field reads as no overrides, so callers can treat the result as an
// object.
const Value& overridesOf(const Store& store) {
  const Value& v = store.getState().value("shortcuts");
  return v.is_object() ? v : Value::emptyObject();
}

// The stored overrides (a Value) or the ones being edited (a Json).
template <class Overrides>
std::string comboFor(const Shortcut& s, const Overrides& overrides) {
  // An empty text is returned as it stands, since it means turned off. Only a missing or non-text
  // entry falls back to the default.
  const auto* v = field(overrides, s.id);
  if (v && v->is_string()) return v->template get<std::string>();
  return std::string(s.combo);
}

// Refusals built here with ok false still travel as a successful Result; Error is kept for unknown
// ids and unreadable combinations.
Json outcome(bool ok, std::string message, std::string_view textKey, Json params = Json::object()) {
  return Json{{"ok", ok}, {"message", std::move(message)}, {"textKey", textKey}, {"params", std::move(params)}};
}

}  // namespace

const std::vector<Shortcut>& shortcutTable() {
  static const std::vector<Shortcut> table = [] {
    std::vector<Shortcut> t = {
        {"app.search", "Search apps and actions", "sc_app_search", kGeneral, "sc_group_general", "Ctrl+K", ""},
        {"app.help", "Show all shortcuts", "sc_app_help", kGeneral, "sc_group_general", "Shift+?", ""},
        {"sale.new", "New sale at the counter", "sc_sale_new", kBilling, "sc_group_billing", "F2", "/sales"},
        {"invoice.new", "New GST invoice", "sc_invoice_new", kBilling, "sc_group_billing", "F3", "/invoices"},
        {"purchase.new", "New purchase bill", "sc_purchase_new", kBilling, "sc_group_billing", "F4", "/purchases"},
        {"order.new", "New sales order", "sc_order_new", kBilling, "sc_group_billing", "F6", "/orders"},
        {"payment.take", "Receive a party payment", "sc_payment_take", kBilling, "sc_group_billing", "F8", "/crm"},
        {"form.save", "Save the open bill or form", "sc_form_save", kForms, "sc_group_forms", "Ctrl+S", ""},
    };
    const NavRows& nav = navRows();
    for (size_t i = 0; i < 9; ++i)
      t.push_back({nav.ids[i], nav.labels[i], nav.labelKeys[i], kGoTo, "sc_group_goto", nav.combos[i], ""});
    return t;
  }();
  return table;
}

const Shortcut* findShortcut(std::string_view id) {
  for (const Shortcut& s : shortcutTable())
    if (s.id == id) return &s;
  return nullptr;
}

const std::vector<std::string_view>& reservedCombos() {
  // Matched as whole strings in written form, so an added modifier makes a different combination:
  // "Shift+Tab" needs its own entry beside "Tab".
  static const std::vector<std::string_view> list = {"Ctrl+C", "Ctrl+V",   "Ctrl+X", "Ctrl+A",    "Ctrl+Z", "Ctrl+Y",
                                                     "Ctrl+W", "Ctrl+T",   "Ctrl+R", "Ctrl+Tab",  "Alt+F4", "Tab",
                                                     "Shift+Tab", "Enter", "Escape", "Space"};
  return list;
}

bool isReserved(std::string_view combo) {
  const auto& r = reservedCombos();
  return std::find(r.begin(), r.end(), combo) != r.end();
}

std::optional<std::string> normaliseCombo(std::string_view text) {
  auto p = parseCombo(text);
  if (!p) return std::nullopt;
  return writeCombo(*p);
}

bool worksWhileTyping(std::string_view combo) {
  auto p = parseCombo(combo);
  if (!p) return false;
  // Shift does not count by itself: "Shift+?" gives false, while "Shift+F2" gives true because of
  // its key.
  return p->ctrl || p->alt || isFunctionKey(p->key);
}

Json effectiveCombos(const Value& overrides) {
  Json out = Json::object();
  for (const Shortcut& s : shortcutTable()) out[std::string(s.id)] = comboFor(s, overrides);
  return out;
}

Json shortcutsView(const Store& store) {
  const Value& overrides = overridesOf(store);
  Json items = Json::array();
  int changed = 0;
  for (const Shortcut& s : shortcutTable()) {
    const std::string combo = comboFor(s, overrides);
    // Compares values, not the presence of an override. A shortcut that is turned off counts as
    // changed, because "" differs from its default.
    const bool isChanged = combo != s.combo;
    changed += isChanged;
    items.push_back(Json{{"id", s.id},
                         {"label", s.label},
                         {"labelKey", s.labelKey},
                         {"group", s.group},
                         {"groupKey", s.groupKey},
                         {"default", s.combo},
                         {"combo", combo},
                         {"route", s.route},
                         {"changed", isChanged},
                         {"whileTyping", !combo.empty() && worksWhileTyping(combo)}});
  }
  return Json{{"items", std::move(items)}, {"changedCount", changed}};
}

Result<Json> setShortcut(Store& store, std::string_view id, std::optional<std::string_view> combo) {
  const Shortcut* target = findShortcut(id);
  if (!target) return Error{"There is no shortcut named \"" + std::string(id) + "\"."};

  // Edits go to a copy, so a refusal further down returns with the store untouched.
  Json overrides = toJson(overridesOf(store));
  const std::string key(id);
  if (!combo) {
    overrides.erase(key);
    store.commit({{"shortcuts", Field::of(std::move(overrides))}});
    return outcome(true, "Back to " + std::string(target->combo) + ".", "sc_msg_reset", Json{{"combo", target->combo}});
  }
  if (combo->empty()) {
    overrides[key] = "";
    store.commit({{"shortcuts", Field::of(std::move(overrides))}});
    return outcome(true, "Turned off.", "sc_msg_off");
  }

  auto parsed = parseCombo(*combo);
  if (!parsed) return Error{"\"" + std::string(*combo) + "\" is not a key combination."};
  // The reserved check and the search for other holders compare this rewritten form, so "Ctrl+c"
  // is caught as "Ctrl+C".
  const std::string written = writeCombo(*parsed);
  if (isReserved(written))
    return outcome(false, written + " is needed for typing or by the browser. Pick another.", "sc_msg_reserved",
                   Json{{"combo", written}});
  const bool bare = !parsed->ctrl && !parsed->alt && !parsed->shift;
  const char k = parsed->key[0];
  // The size test keeps named keys out: "F2" also starts with a letter but is allowed bare, as is
  // a single sign such as "?".
  if (bare && parsed->key.size() == 1 && ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')))
    return outcome(false, "A single letter or number would fire while typing. Add Ctrl or Alt.", "sc_msg_single");

  // A combination belongs to one shortcut: take it from any other that has it.
  const Shortcut* takenFrom = nullptr;
  for (const Shortcut& other : shortcutTable()) {
    // Looks at effective combinations, so defaults count as well: giving "F2" to app.help turns
    // off sale.new if that still has its default. The loop goes on after a match to clear every
    // holder, and the message names the first.
    if (other.id == id || comboFor(other, overrides) != written) continue;
    overrides[std::string(other.id)] = "";
    if (!takenFrom) takenFrom = &other;
  }
  // The default needs no override, so the shortcut does not read as changed.
  if (written == target->combo) overrides.erase(key);
  else overrides[key] = written;
  // One commit carries both the new combination and the removals, so the store does not pass
  // through a state where two shortcuts share it.
  store.commit({{"shortcuts", Field::of(std::move(overrides))}});
  if (takenFrom)
    return outcome(true, "Set. Removed it from \"" + std::string(takenFrom->label) + "\".", "sc_msg_taken",
                   Json{{"label", takenFrom->label}, {"labelKey", takenFrom->labelKey}});
  return outcome(true, "Set.", "sc_msg_set");
}

size_t resetShortcuts(Store& store) {
  // Counted before the commit, which replaces the field with an empty object.
  const size_t cleared = overridesOf(store).size();
  store.commit({{"shortcuts", Field::of(Json::object())}});
  return cleared;
}

}  // namespace brisko
