#pragma once
// The party ledger's arithmetic: what a payment counts for, a sale's open
// balance, which party a sale belongs to, a party's due and its dated
// ledger, and the supplier's twin. Balances are never stored; they are
// worked out from the records each time.
//
// Rounding is plain half-up to paise (roundPlain) throughout.
//
// Pure: the functions may be called from any thread that owns the records.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

// Records by reference, so stored lists and lists the page sent read alike.
using Refs = std::vector<const Value*>;
Refs refsOf(const Records& records);
// The elements of a list value; anything else gives none.
Refs refsOf(const Value& list);

// A money field as Number() reads it, with absent, NaN and the infinities as 0.
double figureOf(const Value& record, std::string_view key);
double figureOf(const Json& record, std::string_view key);

// The last ten digits of a phone (all of them when there are fewer).
std::string phoneTail(std::string_view phone);
// Trimmed and lower-cased (ASCII), the form names are compared in.
std::string nameKey(std::string_view name);

// A payment's amount, or 0 when its cheque bounced.
double paidAmt(const Value& payment);
double paidAmt(const Json& payment);

// The open balance of a sale: a sale that is not on credit, or is marked
// collected, is paid in full; otherwise its payments count. Balance =
// max(0, amount - paid - returned).
double saleBalance(const Value& sale);
double saleBalance(const Json& sale);

// The unpaid part of a party's opening balance: max(0, openingBalance -
// what its opening payments count for).
double openingDue(const Value& party);

// True when the sale-like record {customer, custPhone} belongs to the party:
// the last ten digits of both phones, when both have some, must be equal;
// otherwise the trimmed, lower-cased names must be equal and non-empty.
bool isPartySale(const Value& party, const Value& sale);
bool isPartySale(const Value& party, const Json& sale);
bool isPartySale(const Json& party, const Json& sale);

// The first party in list order that a buyer {name, phone} belongs to, or null.
const Value* findParty(const Refs& parties, std::string_view name, std::string_view phone);

// The sales that belong to the party, in list order.
Refs partySales(const Value& party, const Refs& sales);

// openingDue + the open balance of every sale of the party.
double partyDue(const Value& party, const Refs& sales);

// One line of a ledger. `ref` is the English text; `refText` the same in
// the language the ledger was asked in.
struct LedgerEntry {
  std::string date;
  std::string kind;  // opening, bill, payment, return, bounce
  std::string ref;
  std::string refText;
  double debit = 0;
  double credit = 0;
  std::string saleId;
  double balance = 0;
};
using Ledger = std::vector<LedgerEntry>;

// The party's ledger, sorted, with running balances: the opening balance
// and its payments, each sale with its payments, collections and bounced
// cheques, and each credit note of the party with its refund.
Ledger partyLedger(const Value& party, const Refs& sales, const Refs& creditNotes, std::string_view lang);
// The supplier's: its purchase bills, what was paid with them, its
// payments with their bounced cheques, and its debit notes with refunds.
// Debit is what the shop owes more.
Ledger supplierLedger(const Value& supplier, const Refs& bills, const Refs& payments, const Refs& debitNotes,
                      std::string_view lang);

// [{date, kind, ref, refText, debit, credit, saleId?, balance}]
Json ledgerJson(const Ledger& ledger);

}  // namespace brisko
