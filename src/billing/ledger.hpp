#pragma once
// The party ledger's arithmetic as far as the sales counter needs it: what a
// payment counts for, a sale's open balance, which party a sale belongs to,
// and saving the buyers of bills as parties. Balances are never stored; they
// are worked out from the records each time.
//
// The pure functions may be called from any thread that owns the records;
// saveBuyersInto runs on the core thread.
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

// A payment's amount, or 0 when its cheque bounced.
double paidAmt(const Value& payment);
double paidAmt(const Json& payment);

// The open balance of a sale: a sale that is not on credit, or is marked
// collected, is paid in full; otherwise its payments count. Balance =
// max(0, amount - paid - returned), rounded half-up to paise.
double saleBalance(const Value& sale);
double saleBalance(const Json& sale);

// True when the sale-like record {customer, custPhone} belongs to the party:
// the last ten digits of both phones, when both have some, must be equal;
// otherwise the trimmed, lower-cased names must be equal and non-empty.
bool isPartySale(const Value& party, const Json& sale);
bool isPartySale(const Json& party, const Json& sale);

// The parties to create from the buyers of `sales`, in order: a buyer with
// an empty name or "walk-in" (any case) is skipped, and so is one an
// existing party or an earlier new one already matches. Each is {name,
// phone, email, tags "", notes "", createdDate = the sale's date}, no id.
Json newPartiesFrom(const Records& parties, const Json& sales);

// saveBuyers into a change being built: gives each new party a "con" id,
// puts them at the front of `contacts` and records crm.contacts_create.
// Gives how many were added.
size_t saveBuyersInto(Store& store, FieldChanges& changes, const Json& sales);

}  // namespace brisko
