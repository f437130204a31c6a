#pragma once
// GST lines and invoices, the tax inside counter sales, a sale's net and
// profit, credit-note net, and the business's GST status.
//
// Every function is pure (it reads the records it is given and changes
// nothing) and may be called from any thread that owns the records.
//
// Field reading follows the page: fields are read as JavaScript's Number()
// reads them, and a figure that is not a finite number counts as 0 (a
// half-filled line never turns a total into NaN). Every money figure is
// rounded with round2.
//
// The functions read stored records (Value, core/value.hpp); the bridge
// makes a record of what the page sends before asking. The hot paths
// (invoiceTotals over a whole register, the sale and note loops of the
// profit and loss) work on the structs below and never build JSON; toJson is
// for the bridge.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"

namespace brisko {

// ---- Tax type ---------------------------------------------------------------

// `cgst-sgst` (intra-state: the tax in CGST and SGST halves) or `igst`
// (inter-state: one IGST amount). Any value other than "igst" is cgst-sgst.
enum class TaxType { CgstSgst, Igst };
TaxType taxTypeOf(std::string_view text);
TaxType taxTypeOf(const Value* value);  // absent or not "igst": CgstSgst
const char* taxTypeName(TaxType t);    // "cgst-sgst" or "igst"

// ---- Line totals --------------------------------------------------------------

// The totals of one GST line (record keys of the same names).
struct LineTotals {
  double gross = 0, discount = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, total = 0;
};

// Totals one line {qty, rate, discount?, gstRate, cessRate?}:
//   gross = round2(qty * rate); discount clamped to 0..|gross|;
//   taxable = round2(gross - discount); IGST = round2(taxable * gstRate / 100)
//   for igst, else CGST and SGST each round2(taxable * gstRate / 200) on
//   their own (so CGST + SGST may differ by a paisa from the IGST of the same
//   line); cess = round2(taxable * cessRate / 100); total = round2(sum).
// A line that is not an object totals 0.
LineTotals lineTotals(const Value& line, TaxType taxType);
Json toJson(const LineTotals& t);

// round2 of the sum of the lines' totals. `lines` that is not an array counts as empty.
double itemsTotal(const Value& lines, TaxType taxType);

// ---- Invoice totals ----------------------------------------------------------

struct InvoiceTotals {
  // round2 of the sums of the (already rounded) line figures.
  double taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, discount = 0, total = 0;
  // shipping + packaging + otherCharges, each counted only when finite and
  // above 0; charges carry no GST.
  double charges = 0;
  // round2(round(subtotal) - subtotal) when the invoice's roundOff is exactly
  // true, else 0.
  double roundOff = 0;
  double grandTotal = 0;
  std::vector<LineTotals> lines;  // in item order; empty when not asked for
};

// Totals an invoice {items, taxType, shipping?, packaging?, otherCharges?,
// roundOff?}. A missing or non-array `items` counts as no lines. With
// withLines false, `lines` is left empty and nothing is allocated (the
// register and the P&L only need the sums).
InvoiceTotals invoiceTotals(const Value& invoice, bool withLines = true);
// invoiceTotals of every invoice of a list, in list order (a null record
// totals 0). Faster than one call per invoice over a whole register, as it
// loads the next invoices while totalling this one.
std::vector<InvoiceTotals> invoiceTotalsAll(const Records& invoices, bool withLines = false);
Json toJson(const InvoiceTotals& t);

// round2(cgst + sgst + igst + cess) of the invoice's totals.
double invoiceTax(const Value& invoice);

// Invoices by id. Holds pointers into the given records, which must outlive
// the index. An invoice without an id is left out; of two with one id the
// later wins.
using InvoiceIndex = std::unordered_map<std::string_view, const Value*>;
InvoiceIndex indexInvoices(const Records& invoices);
InvoiceIndex indexInvoices(const Value& invoices);  // a list of invoices inside one record
// The index as a JSON object {id: invoice} (bridge form).
Json indexInvoicesJson(const Json& invoices);

// ---- Counter sales and sales -------------------------------------------------

// Tax contained in a tax-inclusive amount: amount * rate / (100 + rate) when
// rate > 0, else 0. Not rounded. A non-finite amount counts as 0.
double inclusiveTax(double amount, double rate);

// GST inside a counter sale whose lines {qty, price, gst?} carry
// tax-inclusive prices and whose bill total is `amount`. The list sum
// n = sum(qty * price); when n is not above 0 the tax is 0. Otherwise each
// line's list amount is scaled by amount / n (a bill total that differs from
// the list sum spreads over the lines in proportion) and the tax is round2 of
// the sum of inclusiveTax(scaled line amount, gst).
double counterSaleTax(const Value& lines, double amount);

// The tax of a sale: its `tax` when that is a number (0 stays 0 even with an
// invoice); otherwise invoiceTax of its invoice when `invoiceId` is in the
// index; otherwise 0.
double saleTax(const Value& sale, const InvoiceIndex& invoices);
// round2(amount - tax).
double saleNet(const Value& sale, const InvoiceIndex& invoices);
// round2(saleNet - cost).
double saleProfit(const Value& sale, const InvoiceIndex& invoices);

// Taxable value of a credit note: round2 of the sum of the taxable values of
// its items totalled with the note's taxType.
double noteNet(const Value& note);

// True when the expense's category, trimmed and lower-cased, is "stock":
// money spent on goods for sale, whose cost reaches the P&L through the
// cost of the goods sold instead.
bool isStockExpense(const Value& expense);

// ---- GST status of the business ---------------------------------------------

// The business profile's `gstStatus`: "registered", "unregistered",
// "composition" or "unsure". A missing or empty value, or one outside these
// four, reads as "registered".
std::string gstStatusOf(const Value& business);
// True for "registered" and "unsure" (documents show GST columns and breakup).
bool showGstOnDocs(const Value& business);

}  // namespace brisko
