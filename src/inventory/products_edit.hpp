#pragma once
// One change to the products list, built up item by item and committed in
// the same state update as the operation's other changes (and its audit
// entry). Every stock movement goes through move(), which applies the
// movement rule; nothing else here touches stock.
//
// Sales, purchases, returns, counts and imports use it like this:
//
//   FieldChanges changes;
//   ProductsEdit products(store, changes);
//   auto taken = products.move(line.productId, StockMove{-qty, "sale", ...});
//   products.finish();               // puts the new list into `changes`
//   appendAuditEntry(store, changes, {...});
//   store.commit(changes);
//
// Thread: the core thread.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/json.hpp"
#include "core/state.hpp"
#include "inventory/stock.hpp"

namespace brisko {

class Store;

class ProductsEdit {
 public:
  // Starts from the products as they will be after `changes` (pending edits
  // of the same operation included).
  ProductsEdit(Store& store, FieldChanges& changes);

  // The current record of item `id` (with this edit's changes), or nullptr.
  // It stays valid until item `id` is replaced or removed: read what is
  // needed from it before then.
  const Value* find(std::string_view id) const;
  // Replaces item `id` with a record being built (a stored one's toJson,
  // changed); `stamp` refreshes its updatedDate. False for an unknown id.
  bool replace(std::string_view id, Json next, bool stamp = true);
  // Replaces item `id` with a record already built. Stamping its updatedDate
  // copies it once more; a caller that changes other members too builds a
  // Json and passes that instead. False for an unknown id or no record.
  bool replace(std::string_view id, RecordPtr next, bool stamp = true);
  // Adds a new item at the end of the list.
  void add(Json item);
  // Removes item `id`; false for an unknown id.
  bool remove(std::string_view id);
  // Applies the movement rule to item `id` (date and time default to now).
  // Gives what a negative move took from batches, or nullopt for an unknown id.
  std::optional<Json> move(std::string_view id, const StockMove& m);

  // The clock values moves are stamped with.
  const MoveClock& clock() const { return at_; }
  bool changed() const { return changed_; }
  // Writes the products change into `changes` when anything changed.
  void finish();

 private:
  long indexOf(std::string_view id) const;
  void put(size_t i, RecordPtr next);

  Store& store_;
  FieldChanges& changes_;
  Records items_;
  mutable std::unordered_map<std::string, size_t> index_;
  mutable bool indexed_ = false;
  bool changed_ = false;
  MoveClock at_;
  std::string now_;
};

}  // namespace brisko
