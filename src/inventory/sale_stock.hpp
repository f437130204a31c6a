#pragma once
// How a sale moves stock, for the sales counter and invoices to call: taking
// the goods off the shelf when a sale is saved and putting them back when it
// is deleted. Both go through the movement rule (ProductsEdit::move) and,
// for a restaurant, through the recipe ingredients.
//
// Thread: the core thread.
#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

// Takes the sale's stock into `changes`: for every line with a productId and
// qty above 0 (a sale without lines: its productId and qty) whose item is a
// product, a `sale` movement of -qty with the customer as note (none for
// "Walk-in"), the sale's date, time, godownId and the line's batch. In a
// restaurant every recipe ingredient of a sold item loses recipe qty x qty
// (3 decimals). Gives the sale with each line's `taken` batches recorded.
Json takeSaleStock(Store& store, FieldChanges& changes, const Json& sale);

// Puts a deleted sale's stock back into `changes`: each line's `taken`
// batches first, then the rest without a batch, as `return` movements noted
// "Sale deleted" into the sale's godown. In a restaurant the recipe
// ingredients the sale lowered go back up as well (by the item's recipe as
// it stands now). The sale is the stored record being deleted.
void returnSaleStock(Store& store, FieldChanges& changes, const Value& sale);

}  // namespace brisko
