#pragma once
// The sale record's store operations: saving a sale with everything it does
// to stock, the parties and the activity log; changing, deleting and
// reminding; and the recipe check a restaurant makes before selling.
//
// Every tax invoice, jewellery bill, clinic bill and order that sells writes
// through addSale, so what a sale does happens in one place.
//
// Thread: the core thread.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

// Saves a sale (given without id) and gives its id, in this order: a new
// "sale" id; the counter's godown when the sale names neither a godown nor
// an invoice; for a counter sale (no invoice, no tax, some lines) of a
// business that shows GST, each line's GST (its own, else its item's
// gstRate) and the tax inside the amount (stored when above 0); the stock
// movements with the batches drawn kept on each line as `taken`; a
// restaurant's recipe ingredients; the sale at the front of `sales`;
// sale.create in the activity log; the buyer saved as a party unless it is
// a non-credit invoice sale; the save. The amount, cost and tax are stored
// through round2.
std::string addSale(Store& store, Json sale);
// The same into a change being built, which the caller commits.
std::string addSaleInto(Store& store, FieldChanges& changes, Json sale);

// Merges `patch` into the sale and records sale.update with the changed
// fields. False for an unknown id.
bool updateSale(Store& store, std::string_view id, const Json& patch);

// Puts the sale's stock back (the batches it came from first), removes it,
// unlinks invoices that pointed at it and records sale.delete. A sale that
// goods came back against through credit notes is refused with the reason:
// deleting it would put the returned goods back a second time and leave
// the notes pointing at nothing. False for an unknown id.
Result<bool> deleteSale(Store& store, std::string_view id);
// The same into a change being built (undo records its own entry too).
Result<bool> deleteSaleInto(Store& store, FieldChanges& changes, std::string_view id);

// True when goods came back against the sale (a `returned` value or a
// credit note naming it): such a sale is not deleted.
bool saleHasReturns(const State& state, std::string_view id, const Value& sale);

// Flips reminderSent. False for an unknown id.
bool toggleReminder(Store& store, std::string_view id);

// For the sale lines {productId, qty} of a restaurant bill: each ingredient
// the bill's recipes need more of than there is, as {itemName (the items
// that use it, joined by ", "), ingredientName, need, have, unit}, need
// summed over the whole bill (3 decimals). Products without a recipe need
// nothing.
Json checkRecipes(const Json& lines, const Records& products, const Value* recipes, const Records& ingredients);

}  // namespace brisko
