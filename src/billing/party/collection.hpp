#pragma once
// Following credit up: when a party's money falls due, how old its udhar
// is, the payment reminder and the khata statement's text.
//
// Pure.
#include <optional>
#include <string>
#include <string_view>

#include "billing/party/ledger.hpp"

namespace brisko {

// Days since 1970-01-01 of an ISO date; none when unreadable.
std::optional<long> dayNumberOf(std::string_view date);
// The ISO date of a day number.
std::string dateOfDay(long day);

struct Collection {
  double due = 0;
  double overdue = 0;
  double dueToday = 0;
  double dueWeek = 0;
  long lateDays = 0;
  std::string nextDue;  // the earliest due date; empty when nothing is due
};

// For the opening due (dated createdDate) and each open sale of the party
// (dated the sale), falling due creditDays later: the sums late, due today
// and due in the week, the most days late and the earliest due date.
// Money due today counts in dueToday only: "due this week" is what falls
// due after today, up to seven days on, so no rupee is counted twice.
Collection collectionOf(const Value& party, const Refs& sales, std::string_view today);
Json collectionJson(const Collection& c);

struct Ageing {
  double d0_30 = 0, d31_60 = 0, d61_90 = 0, d90p = 0;
};
// The balances of `sales` (the party's) and the opening due by whole days
// from their dates to today. A date after today counts as 0 days.
Ageing ageing(const Refs& sales, std::string_view today, double openingDue, std::string_view openingDate);
Json ageingJson(const Ageing& a);

// The WhatsApp payment reminder in `lang`.
std::string reminderText(std::string_view partyName, double due, const Collection& c, const Value& business,
                         std::string_view lang);

// The text sent with the khata statement: the last 15 entries and the due.
std::string statementText(std::string_view partyName, const Ledger& ledger, double due, const Value& business,
                          std::string_view lang);

}  // namespace brisko
