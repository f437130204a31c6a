/*
 * Holds a working copy of the products list, taken from the pending changes, and swaps whole
 * records in it. Lookups go through an index built on first use. Nothing reaches the caller's
 * changes until finish(), which must therefore run before the commit.
 */
#include "inventory/products_edit.hpp"

#include <cstdio>
#include <ctime>

#include "audit/audit.hpp"
#include "core/dates.hpp"
#include "core/store.hpp"

namespace brisko {

ProductsEdit::ProductsEdit(Store& store, FieldChanges& changes)
    : store_(store),
      changes_(changes),
      items_(*pendingList(store, changes, "products")),
      at_{store.today(), nowHHMM(store.clock())},
      now_(store.now()) {}

long ProductsEdit::indexOf(std::string_view id) const {
  if (id.empty()) return -1;
  if (!indexed_) {
    index_.clear();
    // emplace keeps the first position when an id occurs twice, so later duplicates are never
    // found.
    for (size_t i = 0; i < items_.size(); ++i) index_.emplace(textField(*items_[i], "id"), i);
    indexed_ = true;
  }
  auto it = index_.find(std::string(id));
  return it == index_.end() ? -1 : static_cast<long>(it->second);
}

const Value* ProductsEdit::find(std::string_view id) const {
  const long i = indexOf(id);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

void ProductsEdit::put(size_t i, RecordPtr next) {
  items_[i] = std::move(next);
  changed_ = true;
}

bool ProductsEdit::replace(std::string_view id, Json next, bool stamp) {
  const long i = indexOf(id);
  if (i < 0) return false;
  if (stamp) next["updatedDate"] = now_;
  put(static_cast<size_t>(i), makeRecord(next));
  return true;
}

bool ProductsEdit::replace(std::string_view id, RecordPtr next, bool stamp) {
  if (!next) return false;
  // Stamping needs a writable copy, so this case goes through the Json overload.
  if (stamp) return replace(id, toJson(*next), true);
  const long i = indexOf(id);
  if (i < 0) return false;
  put(static_cast<size_t>(i), std::move(next));
  return true;
}

void ProductsEdit::add(Json item) {
  // An index already built is extended, since adding at the end shifts no positions.
  if (indexed_) index_.emplace(textField(item, "id"), items_.size());
  items_.push_back(makeRecord(item));
  changed_ = true;
}

bool ProductsEdit::remove(std::string_view id) {
  const long i = indexOf(id);
  if (i < 0) return false;
  items_.erase(items_.begin() + i);
  // Items behind the erased one move down a place, so the index must be rebuilt.
  indexed_ = false;
  changed_ = true;
  return true;
}

std::optional<Json> ProductsEdit::move(std::string_view id, const StockMove& m) {
  const Value* item = find(id);
  if (!item) return std::nullopt;
  MoveOutcome out = applyMove(toJson(*item), m, at_);
  // From here `item` is no longer valid.
  replace(id, std::move(out.item));
  return std::move(out.taken);
}

void ProductsEdit::finish() {
  if (changed_) setChange(changes_, "products", Field::of(makeList(items_)));
}

}  // namespace brisko
