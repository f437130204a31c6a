#pragma once
// Sales returns: the return dialog's lines and figures, saving a credit
// note with everything it does (stock back, the sale's balance, the refund,
// the activity log), deleting one, and the notes list.
//
// A note is against an invoice (its items) or a counter sale (its lines).
// Invoices are only read here; a return against a sale an invoice made is
// taken against the invoice's items.
//
// Thread: the core thread.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

class State;
class Store;

// The dialog for {saleId?, invoiceId?}: {title: {invoiceNo?}, customer,
// taxType, openBalance, lines: [{index, name, unit, sold, canReturn, rate,
// gstRate, packSize?, free?}]}. Refused when the bill is not there.
Result<Json> returnView(const State& state, const Json& against);

// The figures of a return being typed: {value, offUdhar, payBack,
// overLimit, lines: [{index, qty}]}; value is the return's total with GST,
// offUdhar the part of it the sale's open balance takes, payBack the rest.
Json quoteReturn(const State& state, const Json& request);

// Saves the credit note of request {saleId?, invoiceId?, lines: [{index,
// qty}], restock, refundMode?, reason?, date?} and gives its id, or "" when
// the bill is not there or nothing is returnable. Refused (nothing saved)
// for a date that is not a date up to today or a reason that is too long.
Result<std::string> addCreditNote(Store& store, const Json& request);

// Undoes a credit note: restocked goods leave stock again, the sale's
// returned value drops back, the note goes. False for an unknown id.
bool deleteCreditNote(Store& store, std::string_view id);
// The same into a change being built (undo records its own entry too).
bool deleteCreditNoteInto(Store& store, FieldChanges& changes, std::string_view id);

// The notes list, newest first: [{id, no, party, date, itemCount, refund,
// refundMode?, total, against: {invoiceNo?, invoiceDate?} | null, reason?}];
// against is {} for a counter sale.
Json creditNotesView(const State& state);

}  // namespace brisko
