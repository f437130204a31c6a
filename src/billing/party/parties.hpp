#pragma once
// The party records themselves: new parties from the buyers of bills,
// parties saved more than once and merging them, how much a record holds,
// and which parties a salesman's login sees.
//
// Pure.
#include <optional>
#include <string>
#include <vector>

#include "billing/party/ledger.hpp"

namespace brisko {

// The parties to create from the buyers of `sales`, in order: a buyer with
// an empty name or "walk-in" (any case) is skipped, and so is one an
// existing party or an earlier new one already matches. Each is {name,
// phone, email, tags "", notes "", createdDate = the sale's date}, no id.
Json newPartiesFrom(const Refs& parties, const Json& sales);

// How many of phone, email, gstin, address, a rate list other than retail,
// creditLimit, creditDays, extraDiscount, openingBalance, salesmanId, beat
// and visitDay the party has filled. Texts count when not blank; credit
// days, extra discount and opening balance when above 0 (0 says nothing
// more than absent); the credit limit and visit day when they are numbers
// (a limit of 0 and Sunday are both real answers).
int partyDetail(const Value& party);

// Groups of two or more records of one party (phones whose last ten digits
// are ten digits and equal, or equal trimmed lower-case names whose phones
// do not differ), each party in the first group holding one of its
// duplicates, groups in list order of their first member, each sorted by partyDetail (most first), then older createdDate first.
std::vector<Refs> duplicateParties(const Refs& parties);

// Party B merged into party A: B's fields fill A's empty ones (not id or
// createdDate); opening balances add up; opening payments join; the later
// remindedAt stays; tags are the union; two different notes are joined by
// a line break. `moved` holds each record of `sales` that matched B but
// not the merged party, pointed at the merged party (its customer and,
// when the merged party has one, its phone).
struct Merged {
  Json party;
  std::vector<std::pair<const Value*, Json>> moved;
};
Merged mergeParty(const Value& kept, const Value& absorbed, const Refs& sales);
// The sale-like record pointed at the merged party, for records of any list
// that name a buyer (sales, orders, credit notes).
Json pointedAt(const Json& merged, const Value& record);

// The staff id whose parties the session sees when it is a staff login
// named as the salesman of at least one party; else none (everyone).
std::optional<std::string> salesmanScope(const Value& session, const Refs& parties);

}  // namespace brisko
