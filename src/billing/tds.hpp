#pragma once
// Tax deducted at source: the sections a payer may deduct under, the form
// beside a receipt, the financial year and quarter of a date, the deposit
// due date, and the registers of what customers deducted from us, what we
// deducted from suppliers, and the suppliers crossing the 194Q limit.
//
// Every function is pure. Sums are rounded half-up to paise.
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// [{code, label}] in the order a picker offers them; label is English, the
// screens say it by the catalogue key rt_tds_<code in lower case>.
const Json& tdsSections();
// The section a tds payment counts under: its own, else 194Q.
std::string tdsSectionOf(const Value& payment);

// The empty form: off, section 194Q, no amount.
Json blankTds();
// The amount the form deducts: 0 when off; else its amount (typed text or a
// number) rounded to paise, 0 when not above 0.
double tdsAmount(const Json& form);

// The financial year label of a date ("2025-26"), "" when unreadable.
std::string fyOf(std::string_view date);
// "Q1" April-June, "Q2" July-September, "Q3" October-December, "Q4"
// January-March; "" when unreadable.
std::string quarterOf(std::string_view date);
// When TDS deducted in month "YYYY-MM" (or on a date of it) is to be
// deposited: the 7th of the next month, but 30 April for March. "" when
// unreadable.
std::string tdsDueDate(std::string_view month);

// The tds payments of sales and of parties' opening payments dated inside
// financial year `fy`, as [{date, party, section, amount}]: one row per
// date, party and section, sorted by date. A sale's party is the party it
// belongs to, else its buyer's name.
Json tdsByCustomers(const Records& sales, const Records& parties, std::string_view fy);
// The same for supplier payments; the party is the supplier's name.
Json tdsOnSuppliers(const Records& supplierPayments, const Records& suppliers, std::string_view fy);
// Suppliers whose bills of the year come to 40 lakh or more before GST:
// [{supplierId, supplier, value, over, due, deducted}], highest value first;
// over = the part above 50 lakh, due = 0.1% of it to the rupee, deducted =
// the year's 194Q payments to the supplier.
Json watch194Q(const Records& bills, const Records& suppliers, const Records& supplierPayments, std::string_view fy);

}  // namespace brisko
