#pragma once
// What the new-invoice form sends, checked before anything is stored: the
// invoice with its lines, and how it is paid. Every refusal is one sentence
// naming the field (keys in_err_* of invoices.json) and nothing is kept.
//
// Pure: reads the state it is given.
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

// The invoice as it will be stored, without id and no: only the record's
// own members are copied, texts trimmed, the buyer GSTIN in capitals with
// spaces removed, the financial year of the date, the tax split decided
// from the seller's and buyer's states when both are known (the form's
// choice only when they are not), and every line's GST and cess 0 for a
// business whose documents show no GST (a bill of supply charges none).
// A business without a GSTIN makes no invoices.
Result<Json> invoiceFromPage(const Json& invoice, const State& state, std::string_view today);

// The payment {mode: cash|upi|credit, paidNow, paidMode: cash|upi|bank|cheque,
// godownId, cheque: {no, bank, date}} read for an invoice of `grandTotal`:
// {mode, godownId?, received, receivedPayment?} where received is what came
// now (0 to the grand total, credit only) and receivedPayment the sale's
// payment of it dated `date`, with the cheque when paid by cheque.
Result<Json> invoicePaymentFromPage(const Json& payment, const State& state, std::string_view date,
                                    double grandTotal, std::string_view today);

}  // namespace brisko
