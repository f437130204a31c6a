#pragma once
// Undoing the inventory's own entries in the activity log.
#include "core/undo_reversal.hpp"

namespace brisko {

// "inventory.product_create": the item goes again, unless it has gone
// already or a bill (sale, invoice, purchase) uses it.
UndoReversal productCreateReversal();

}  // namespace brisko
