#pragma once
// The sales counter's side of the sale operations: what the page sends is
// checked before anything is stored, selling beyond the stock or without
// the recipe ingredients waits for the person's "anyway", Scan & sell's
// buyer fills in or adds a party, and the credit list's reminder and
// collection.
//
// Thread: the core thread.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class Store;

// Saves a sale the page sent (a quoteSale `sale`) after checking every
// field. `choices` {overStock, recipesShort, buyerFromScan}: without
// overStock a sale beyond the stock is refused with the sentence naming the
// items (the screen then asks "Save anyway"); without recipesShort a
// restaurant bill whose ingredients are short is refused, and only the owner
// may force it; buyerFromScan fills in or adds the typed buyer's party first.
Result<std::string> counterSale(Store& store, const Json& sale, const Json& choices);

// updateSale with the page's patch checked first.
Result<bool> counterSaleUpdate(Store& store, std::string_view id, const Json& patch);

// "Remind": the WhatsApp link with the reminder in the language on screen,
// marking the sale reminded when it was not yet. Null for an unknown id.
Json remindCredit(Store& store, std::string_view id);

// "Mark collected via {mode}": collected today by Cash, UPI or Bank.
bool collectCredit(Store& store, std::string_view id, const std::string& via);

}  // namespace brisko
