#pragma once
// Profit and loss: the only place revenue, cost and profit are worked out.
//
//   revenue  = sum over sales of (amount - tax) - sum over credit notes of noteNet
//   gst      = sum of sale tax - sum over credit notes of (total - noteNet)
//   cost     = sum of sale cost - sum of credit-note cost (goods back in stock)
//   expense  = expenses other than stock purchases
//   stockBought = expenses whose category is "stock" (not part of profit:
//                 the cost of the goods sold is already in `cost`)
//   profit   = round2(revenue - cost - expense)
//   bills    = number of sales
//
// Every function is pure. The totals are accumulated unrounded and rounded
// once by finishPnl, so a year's figures do not drift by a paisa per bill.
// A figure of a record that is not a finite number (a missing amount, a
// half-imported cost) counts as 0 rather than turning the whole P&L into 0.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "billing/tax.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class State;

struct Pnl {
  double revenue = 0, gst = 0, cost = 0, expense = 0, stockBought = 0, profit = 0;
  int64_t bills = 0;
};

// The empty accumulator: every figure 0.
inline Pnl emptyPnl() { return Pnl{}; }

// The three adders, for callers that build a P&L over their own selection.
// `invoices` resolves the tax of a sale that has no `tax` of its own.
void pnlAddSale(Pnl& p, const Value& sale, const InvoiceIndex& invoices);
void pnlAddNote(Pnl& p, const Value& creditNote);
void pnlAddExpense(Pnl& p, const Value& expense);
// Rounds revenue, gst, cost, expense and stockBought with round2 and sets
// profit = round2(revenue - cost - expense).
Pnl finishPnl(Pnl p);

Json toJson(const Pnl& p);

// An inclusive range of "YYYY-MM-DD" dates; an empty end is open. A record
// passes on the date part of its `date` field, so an undated record passes
// only a range with no start.
struct DateRange {
  std::string from, to;
  bool contains(std::string_view date) const;
};

// The finished P&L of the sales, credit notes and expenses of `state` whose
// date lies in `range`. Reads numbers straight from the records; the
// invoices are read only if some sale in range takes its tax from one.
Pnl pnl(const State& state, const DateRange& range = {});

// The same with any predicate on the record's date text.
Pnl pnlWhere(const State& state, const std::function<bool(std::string_view date)>& passes);

// Reads the bridge's range argument: {} for everything, {"from", "to"}
// (either may be left out) or {"fy": "2025-26"}. An unreadable date or
// label gives an Error sentence.
Result<DateRange> dateRangeOf(const Json& period);

}  // namespace brisko
