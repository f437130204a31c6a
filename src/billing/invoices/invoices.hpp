#pragma once
// The invoice register's store operations: saving a tax invoice with its
// number, its sale (stock and payment), the batches the sale drew and the
// activity entry in one state update; deleting it as paperwork only or with
// its sale; and storing the numbers the GST portals give back.
//
// Thread: the core thread.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

// Saves the invoice the form sent (checked by invoiceFromPage) and gives the
// stored record. Numbered by nextInvoiceNo with the device's `series`
// letter, that counter moved on. With a payment and no converted sale, a
// sale is made through addSale carrying the stock and the money: the
// grand total, its GST, the lines in base units, the payment mode, and for
// credit the amount received now as one payment (a cheque reaching the
// cheque register). Lines that drew batches name them (batch, exp and the
// description). A converted sale is linked back to the invoice. The sum in
// invoice.create is before tax.
Result<Json> addInvoice(Store& store, const Json& invoice, const Json& payment, std::string_view series);

// Removes the invoice; with `withSale` its sale goes first, stock back on
// the shelf (refused, as deleteSale refuses, when goods came back against
// it). Kept as paperwork only, the sale stops naming the invoice and loses
// the note the invoice gave it, so it counts as a counter sale again.
// False for an unknown id.
Result<bool> deleteInvoice(Store& store, std::string_view id, bool withSale);
// The same into a change being built (undo records its own entry too).
Result<bool> deleteInvoiceInto(Store& store, FieldChanges& changes, std::string_view id, bool withSale);

// Stores {ewbNo, ewbValidTill, irn, ackNo, ackDate, signedQr} pasted back
// from the portals, spaces removed and empty ones left as they were, after
// checkPasteBack; an e-way bill number or an IRN is needed. Records
// invoice.edoc. False for an unknown id.
Result<bool> setInvoiceEDoc(Store& store, std::string_view id, const Json& values);

}  // namespace brisko
