#pragma once
// The bill being built at the counter ("New sale" and Scan & sell). The
// bill itself lives on the screen; every figure of it, the stock warnings
// and the exact sale to save come from here, so the screen only shows them.
//
// Pure: they read the state they are given.
#include <string>

#include "core/json.hpp"
#include "core/state.hpp"
#include "shell/texts.hpp"

namespace brisko {

// Prices and checks the bill {lines: [{key, productId?, name?, code?, qty,
// price?, byPack?}], mode?, date?, time?, customer?, custPhone?, custEmail?,
// collected?}: each line priced (a product's own price unless one was set,
// per base unit), stepped and rounded to its item's precision; the total and
// profit; the products asked for beyond their stock; a restaurant's short
// recipe ingredients; the save button's label; and, when the bill can be
// saved, the sale for addSale (quantities in base units, prices per base
// unit: 2 boxes of 12 at 240 a box are 24 at 20). `today` and `now` fill a
// missing date and time.
Json quoteSale(const State& state, const Json& bill, const std::string& today, const std::string& now);

// Adds to the bill what was picked: a product ({productId}), a code typed,
// scanned in the dialog or read by the camera ({code, from}), or the found
// name of a code's line ({code, name}). Gives {bill, found, productId, name,
// flash, error, lookup}: `lookup` is the code to ask the product databases
// about when it is not in stock.
Json addToBill(const State& state, const Json& bill, const Json& pick);

// The sentence for the products asked for beyond their stock (the rows of
// `overStock`): the bill's warning, and the refusal of a sale saved without
// "Save anyway".
Said overStockSaid(const Json& over);

// What Scan & sell's code box says of the code typed so far, by the same
// code index addToBill finds products with: {matched, productId, name,
// button}. `button` is "add" for a matched code and for an empty box, and
// "newItem" for a code Enter would add as a new line to price.
Json matchCode(const State& state, const std::string& typed);

}  // namespace brisko
