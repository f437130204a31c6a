// The P&L over a business picks the records of the period first, loading
// them from memory well ahead of their turn, then adds them up. Whatever
// the lists hold, it must give what the plain loop gives: every sale, return
// and expense in range added in list order with the public adders.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

#include "billing/pnl.hpp"
#include "core/state.hpp"

namespace brisko {
namespace {

Pnl plainPnl(const State& s, const DateRange& range) {
  auto inRange = [&](const Value& r) {
    const Value* d = field(r, "date");
    const std::string date = d && d->is_string() ? d->get<std::string>().substr(0, 10) : "";
    return range.contains(date);
  };
  const InvoiceIndex invoices = indexInvoices(*s.list("invoices"));
  Pnl p = emptyPnl();
  for (const RecordPtr& r : *s.list("sales"))
    if (r && inRange(*r)) pnlAddSale(p, *r, invoices);
  for (const RecordPtr& r : *s.list("creditNotes"))
    if (r && inRange(*r)) pnlAddNote(p, *r);
  for (const RecordPtr& r : *s.list("expenses"))
    if (r && inRange(*r)) pnlAddExpense(p, *r);
  return finishPnl(p);
}

// Records of every shape the loop must not trip on: null records, no date,
// a date that is not text, instants, figures as text, sales whose tax comes
// from an invoice (or from a missing one), members in an unusual order.
class Business {
 public:
  explicit Business(uint64_t seed) : rng_(seed) {}

  State make(size_t sales, size_t expenses) {
    Records invoices, saleRecords, notes, expenseRecords;
    for (size_t i = 0; i < sales / 2 + 1; ++i) {
      Json inv = {{"id", "inv_" + std::to_string(i)}, {"date", date()}, {"taxType", rng_() % 4 ? "cgst-sgst" : "igst"}};
      inv["items"] = Json::array({{{"qty", 1 + rng_() % 5}, {"rate", paise(10, 2000)}, {"gstRate", 18}}});
      invoices.push_back(makeRecord(std::move(inv)));
    }
    for (size_t i = 0; i < sales; ++i) {
      if (rng_() % 29 == 0) {
        saleRecords.push_back(nullptr);
        continue;
      }
      Json sale = Json::object();
      if (rng_() % 7 == 0) sale["amount"] = paise(10, 5000);  // a member before the id and date
      sale["id"] = "sale_" + std::to_string(i);
      const uint64_t d = rng_() % 20;
      if (d == 0) {
        // no date
      } else if (d == 1) {
        sale["date"] = 20250601;
      } else if (d == 2) {
        sale["date"] = date() + "T10:30:00.000Z";
      } else {
        sale["date"] = date();
      }
      if (!sale.contains("amount")) sale["amount"] = rng_() % 11 ? Json(paise(10, 5000)) : Json("1180.50");
      sale["cost"] = paise(5, 3000);
      const uint64_t t = rng_() % 4;
      if (t == 0) sale["tax"] = paise(0, 500);
      if (t <= 1 || rng_() % 2) sale["invoiceId"] = "inv_" + std::to_string(rng_() % (sales / 2 + 3));
      if (t == 2) sale["tax"] = "12";  // not a number: the invoice's tax counts
      saleRecords.push_back(makeRecord(std::move(sale)));
    }
    for (size_t i = 0; i < sales / 10; ++i) {
      Json note = {{"id", "cn_" + std::to_string(i)}, {"date", date()}, {"taxType", "cgst-sgst"}, {"cost", paise(1, 100)}};
      note["items"] = Json::array({{{"qty", 1}, {"rate", paise(10, 500)}, {"gstRate", 12}}});
      if (rng_() % 2) note["total"] = paise(10, 600);
      notes.push_back(makeRecord(std::move(note)));
    }
    for (size_t i = 0; i < expenses; ++i) {
      if (rng_() % 31 == 0) {
        expenseRecords.push_back(nullptr);
        continue;
      }
      static const char* const kCategories[] = {"Rent", "Stock", " stock ", "Salaries", "STOCK"};
      expenseRecords.push_back(makeRecord({{"id", "exp_" + std::to_string(i)},
                                           {"date", rng_() % 25 ? Json(date()) : Json(nullptr)},
                                           {"category", kCategories[rng_() % 5]},
                                           {"amount", paise(100, 25000)}}));
    }
    return State().with({{"invoices", Field::of(makeList(std::move(invoices)))},
                         {"sales", Field::of(makeList(std::move(saleRecords)))},
                         {"creditNotes", Field::of(makeList(std::move(notes)))},
                         {"expenses", Field::of(makeList(std::move(expenseRecords)))}});
  }

 private:
  std::string date() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 2024 + static_cast<int>(rng_() % 3), 1 + static_cast<int>(rng_() % 12),
                  1 + static_cast<int>(rng_() % 28));
    return buf;
  }
  double paise(double lo, double hi) {
    return std::round((lo + std::uniform_real_distribution<double>(0, 1)(rng_) * (hi - lo)) * 100) / 100;
  }
  std::mt19937_64 rng_;
};

void expectSame(const Pnl& got, const Pnl& want, const std::string& where) {
  const double g[] = {got.revenue, got.gst, got.cost, got.expense, got.stockBought, got.profit};
  const double w[] = {want.revenue, want.gst, want.cost, want.expense, want.stockBought, want.profit};
  const char* names[] = {"revenue", "gst", "cost", "expense", "stockBought", "profit"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::bit_cast<uint64_t>(g[i]), std::bit_cast<uint64_t>(w[i])) << where << " " << names[i] << ": " << g[i] << " vs " << w[i];
  EXPECT_EQ(got.bills, want.bills) << where;
}

TEST(PnlRegisterLoop, GivesWhatThePlainLoopGivesForListsOfEverySize) {
  Business business(17);
  const DateRange ranges[] = {{}, {"2025-04-01", "2026-03-31"}, {"2025-06-01", ""}, {"", "2024-12-31"}, {"2030-01-01", ""}};
  // Lists shorter than the look-ahead as well as long ones.
  for (size_t n : {0, 1, 2, 3, 5, 8, 15, 16, 17, 33, 2000}) {
    const State s = business.make(n, n / 2 + 1);
    for (const DateRange& range : ranges)
      expectSame(pnl(s, range), plainPnl(s, range), std::to_string(n) + " sales, " + range.from + ".." + range.to);
  }
}

}  // namespace
}  // namespace brisko
