#pragma once
// A party's statement of account on A4: who it is to, the balance due and
// its ageing, and the latest entries of the party's ledger. Pure: the ledger
// is worked out by the party's khata and handed in.
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

struct StatementInput {
  const Json& party;   // {name, phone, address, gstin, creditDays}
  const Json& ledger;  // entries {date, kind, ref, debit, credit, balance}, oldest first
  double due = 0;
  const Json& ageing;  // {d0_30, d31_60, d61_90, d90p}
  std::string asOn;    // ISO date
};

// The printable page. Only the last 40 entries are listed; with more, a
// "Brought forward" row first carries the balance before them.
std::string statementHTML(const Value& business, const StatementInput& input, std::string_view lang,
                          bool autoPrint = true);

inline constexpr size_t STATEMENT_ENTRIES = 40;

}  // namespace brisko
