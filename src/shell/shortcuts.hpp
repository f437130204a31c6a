#pragma once
// Keyboard shortcuts: the fixed table of actions with their default key
// combinations, the combinations that can never be assigned, and the
// business's own overrides (business field `shortcuts`: id -> combination,
// "" = turned off, a missing id = the default). Overrides are business data
// and are saved with the business.
//
// A combination is written as the page's comboOf writes a key press:
// "Ctrl", "Alt", "Shift" in that order, each followed by "+", then the key
// (an upper-case letter, a digit, a single character, or a key name such as
// "F2", "Space", "Enter"): "Ctrl+K", "Shift+?", "Alt+3", "F4".
//
// Thread: the tables are constant; the store operations run on the core thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class Store;

struct Shortcut {
  std::string_view id;
  std::string_view label;     // English, as the table names it
  std::string_view labelKey;  // the catalogue key of the label
  std::string_view group;     // "General", "Billing", "In forms", "Go to"
  std::string_view groupKey;
  std::string_view combo;     // the default
  std::string_view route;     // the screen it opens, empty when none
};

// SHORTCUTS, in table order (app.search ... nav.9).
const std::vector<Shortcut>& shortcutTable();
const Shortcut* findShortcut(std::string_view id);

// RESERVED: combinations needed for typing or by the browser.
const std::vector<std::string_view>& reservedCombos();
bool isReserved(std::string_view combo);

// A combination in the written form above, with a single letter key put in
// upper case ("ctrl+k" is not accepted: modifiers are written as above).
// nullopt when `text` is not a combination (empty, a modifier alone,
// modifiers out of order or repeated, an unknown key name).
std::optional<std::string> normaliseCombo(std::string_view text);

// Whether the combination fires while the focus is in a text field: those
// with Ctrl or Alt, and the function keys F1-F12.
bool worksWhileTyping(std::string_view combo);

// Overrides applied to the defaults: {id: combination} for every shortcut in
// table order, "" for one turned off. Unknown ids and values that are not
// texts in `overrides` are ignored.
Json effectiveCombos(const Value& overrides);

// What the settings screen and the shell draw: {items: [{id, label,
// labelKey, group, groupKey, default, combo, route, changed, whileTyping}],
// changedCount}, with `changed` true where the business overrides the default.
Json shortcutsView(const Store& store);

// Assigns `combo` to shortcut `id`; nullopt puts the default back, "" turns
// it off. Refusals (a reserved combination, a single letter or digit) and
// successes are records {ok, message, textKey, params}: `message` is the
// English sentence, `textKey` and `params` the catalogue text to show in the
// screen's language (params.labelKey names the shortcut it was taken from).
// A combination another shortcut uses is taken from it (that one is turned
// off). Errors: an unknown id or text that is not a combination. Who may
// change them (the owner, with the business open) is the operation's policy.
Result<Json> setShortcut(Store& store, std::string_view id, std::optional<std::string_view> combo);

// Clears every override. Gives the number of overrides cleared.
size_t resetShortcuts(Store& store);

}  // namespace brisko
