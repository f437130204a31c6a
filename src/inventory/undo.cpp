#include "inventory/undo.hpp"

#include <algorithm>

#include "core/records.hpp"
#include "inventory/products.hpp"

namespace brisko {

namespace {

bool lineUses(const Value* lines, std::string_view id) {
  if (!lines || !lines->is_array()) return false;
  return std::any_of(lines->begin(), lines->end(), [&](const Value& l) { return textField(l, "productId") == id; });
}

// Is the item on any bill: a sale (its own productId or a line's), an
// invoice line or a purchase bill line?
bool itemUsed(const State& state, std::string_view id) {
  // A sale can name its product directly instead of in lines, so both places are searched.
  for (const auto& s : *state.list("sales"))
    if (textField(*s, "productId") == id || lineUses(field(*s, "lines"), id)) return true;
  for (const auto& inv : *state.list("invoices"))
    if (lineUses(field(*inv, "items"), id)) return true;
  for (const auto& bill : *state.list("purchaseBills"))
    if (lineUses(field(*bill, "items"), id)) return true;
  return false;
}

}  // namespace

UndoReversal productCreateReversal() {
  // The entry is only read through textField, which reads either kind of record.
  return {[](const auto& entry, const State& state) -> UndoCheck {
            const std::string id = textField(entry, "entityId");
            if (!findById(state.list("products"), id)) return {false, "und_why_gone", ""};
            if (itemUsed(state, id)) return {false, "und_why_item_used", ""};
            return {true, "", ""};
          },
          [](Store& store, FieldChanges& changes, const auto& entry) {
            return deleteProductInto(store, changes, textField(entry, "entityId"));
          }};
}

}  // namespace brisko
