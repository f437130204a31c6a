#pragma once
// Money coming in against bills and parties, and what cheques do after:
// the store operations of payments. Each records its activity entry in the
// same state update as its change.
//
// Thread: the core thread.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

// A payment as the page sends it, checked and made into the stored shape
// without an id: {date (today when empty), amount (rounded to paise), mode,
// note?, group?, cheque?, section?}. A cheque payment needs its cheque,
// read as chequeOf reads the form. Refused with the sentence to show.
Result<Json> paymentFromPage(const Json& payment, std::string_view today);

// Appends the payment to the sale with a new "pay" id; a sale its payments
// now cover becomes collected with the payment's mode and date; the linked
// invoice's paidAmount grows by the amount, never above the sale amount;
// sale.payment is recorded with the payment id for undo. Gives the
// payment's id, or "" when the sale is unknown or the amount not above 0.
std::string addSalePaymentInto(Store& store, FieldChanges& changes, std::string_view saleId, Json payment);
Result<std::string> addSalePayment(Store& store, std::string_view saleId, const Json& payment);

// Removes the payment; a sale left with a balance is no longer collected;
// the invoice's paidAmount drops by the amount (not below 0);
// sale.payment_remove is recorded. False for an unknown sale or payment.
bool removeSalePaymentInto(Store& store, FieldChanges& changes, std::string_view saleId, std::string_view paymentId);
bool removeSalePayment(Store& store, std::string_view saleId, std::string_view paymentId);

// Spreads one receipt over the party's opening due, then its open bills
// oldest first, all parts under one receipt group. Gives what was left
// over (not recorded); the whole amount for an unknown party or an amount
// not above 0.
double receivePartyPaymentInto(Store& store, FieldChanges& changes, std::string_view partyId, Json payment);
Result<double> receivePartyPayment(Store& store, std::string_view partyId, const Json& payment);

// Every not yet bounced cheque payment under `key` (a receipt group, or
// the id of a payment without one) in sales, opening payments and
// supplier payments gets the status dated `date` (today when empty).
// Records cheque.cleared or cheque.bounced when anything changed; false
// when nothing did.
Result<bool> setChequeStatus(Store& store, std::string_view key, std::string_view status, std::string_view date);

// For each {key, bankDate}: the matching payments without a bank date get
// it, and their pending cheques clear on that date. A bounced cheque is
// never banked. Gives how many payments changed.
Result<size_t> markBanked(Store& store, const Json& entries);

}  // namespace brisko
