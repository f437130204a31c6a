#pragma once
// The inventory's store operations: items, stock adjustments, godowns and
// transfers, categories, batches, bulk actions and the stock count.
//
// Each follows the store's conventions: an unknown id changes nothing and
// records nothing; a change replaces the affected lists in one state update
// together with its audit entry, then schedules a save. Failures a person can
// fix come back as an Error with the sentence to show.
//
// Thread: the core thread.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

// Adds an item with a new id, createdDate = updatedDate = now, kind
// "product" and status "active" unless given; stock above zero starts the
// log with one `opening` movement. The fields are checked first
// (checkedItemFields: an opening stock below zero, a price that is no
// number, a name too long are refused with a sentence). Records
// inventory.product_create. Gives the id.
Result<std::string> addProduct(Store& store, const Json& item);
// Merges `patch` (checked as checkedItemFields does; a null removes an
// optional field); a cost change appends {date, cost} to costHistory (last 12
// kept); a stock change on a product is an `adjust` movement of the
// difference noted "Edited in inventory". Records inventory.product_update
// with the field differences. False for an unknown id.
Result<bool> updateProduct(Store& store, std::string_view id, const Json& patch);
// updateProduct that can also remove fields (an item form clearing its MRP):
// the keys in `remove` leave the record, then `patch` is merged.
Result<bool> editProduct(Store& store, std::string_view id, const Json& patch, const std::vector<std::string>& remove);
// A manual movement (reason defaults to `adjust`; godown optional). Nothing
// happens for a delta of 0; a delta or a resulting stock beyond
// 1,00,00,00,000 either way is refused (moveRefusal), as are a note or batch
// number beyond their length. Records inventory.stock_adjust; the note becomes
// the entry's reason. False for an unknown id or a delta of 0.
Result<bool> adjustStock(Store& store, std::string_view id, double delta, std::string reason, std::string note,
                         std::string batch, std::string godown);
// The same movement without an audit entry; reason defaults to `return`.
Result<bool> restoreStock(Store& store, std::string_view id, double delta, std::string reason, std::string note);
bool archiveProduct(Store& store, std::string_view id, bool archived);
// Removes the item (past bills keep their own copy of name and price).
// Records inventory.product_delete.
bool deleteProduct(Store& store, std::string_view id);
// deleteProduct into a change being built (used by undo, which records its own entry too).
bool deleteProductInto(Store& store, FieldChanges& changes, std::string_view id);
// Merges one patch into many items and refreshes their updatedDate. Stock
// fields are left out of the patch: stock changes only by movements. The
// patch is checked as an edit's is. Gives how many items changed.
Result<size_t> bulkUpdateProducts(Store& store, const Json& ids, const Json& patch);
// Deletes many items, one inventory.product_delete entry each. Gives how many.
size_t bulkDeleteProducts(Store& store, const Json& ids);

// Adds a godown (no id) or renames one. Names are trimmed; "Main" and the
// names of other godowns (ignoring case) are taken. Gives the godown's id.
Result<std::string> saveGodown(Store& store, const std::string& name, const std::string& id);
// Refused (false) while any item holds more than zero there; otherwise
// removes it, clears counterGodownId when it pointed there and drops the
// godown from every item's stockAt.
bool deleteGodown(Store& store, std::string_view id);
// Moves stock between two godowns (empty id = Main). Records inventory.transfer.
Result<bool> transferStock(Store& store, std::string_view id, const std::string& from, const std::string& to,
                           double qty);
// The godown counter sales take stock from (empty = Main). Records
// settings.business_update, as every change of the business profile does.
Result<bool> setCounterGodown(Store& store, const std::string& id);

// Rewrites the category of every product that has `from` (trimmed) to `to`
// (renaming and merging are the same). Gives how many items changed.
Result<size_t> renameCategory(Store& store, const std::string& from, const std::string& to);
// Clears the category on every product that has it. Gives how many.
size_t removeCategory(Store& store, const std::string& name);

// Puts `qty` of the stock that lies in no batch into batch `no` (its expiry
// replaced when given), without changing the total.
Result<bool> tagBatch(Store& store, std::string_view id, const std::string& no, const std::string& exp, double qty);
// Writes an expired batch off: a wastage movement of its whole quantity,
// noted "Expired, written off" (recorded as inventory.stock_adjust).
Result<bool> writeOffBatch(Store& store, std::string_view id, const std::string& no);

// Saves a stock count: {itemId: counted} for the tallied items only. Every
// item whose counted quantity differs from its book stock (both rounded to
// its precision) gets an `adjust` movement noted "Stock count". Gives how
// many items were corrected.
Result<size_t> saveStockCount(Store& store, const Json& counts);

}  // namespace brisko
