#pragma once
// "Quick: convert a sale": the counter sales an invoice can still be made
// from, and the invoice a sale becomes.
//
// Pure: reads the state it is given.
#include <string_view>

#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

// Up to 20 sales without an invoice that have lines or an item, newest
// first: [{id, date, customer, amount}].
Json salesToInvoice(const State& state);

// {saleId, billTo ("" for Walk-in), date, items} of the sale, or null when
// it is gone or already billed. The lines are counterSaleLines: a counter
// price includes its GST, so a line with `gst` bills at the price with that
// rate taken out, and a line without one was sold with no GST in it, so it
// bills at 0 % (not 18 % on top) and the invoice comes to what was paid.
Json invoiceDraftOfSale(const State& state, std::string_view saleId);

}  // namespace brisko
