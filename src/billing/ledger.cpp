/*
 * Works out what a sale still owes and which party it belongs to, from the records alone, and
 * stages missing buyers as contacts. The balance side reads a sale's figures and payments through
 * templates shared by Value and Json. The matching side compares phones, then names;
 * newPartiesFrom uses it to tell known buyers from new ones, and saveBuyersInto puts the new ones,
 * with an audit entry, into the caller's changes. Nothing here commits, so the caller has to.
 */
#include "billing/ledger.hpp"

#include <algorithm>
#include <cctype>

#include "audit/audit.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

double figure(const Json* v) { return v ? jsNumber(*v) : 0; }
double figure(const Value* v) { return v ? jsNumber(*v) : 0; }
// A non-finite figure counts as 0, so one bad record cannot turn a whole balance into NaN.
double finiteOr0(double x) { return std::isfinite(x) ? x : 0; }

template <class R>
double paidAmtOf(const R& payment) {
  // Only a bounced cheque cancels its payment; one with another status, such as pending, counts at
  // its full amount.
  const auto* cheque = field(payment, "cheque");
  if (cheque && cheque->is_object() && textField(*cheque, "status") == "bounced") return 0;
  return finiteOr0(figure(field(payment, "amount")));
}

template <class R>
double saleBalanceOf(const R& sale) {
  const double amount = finiteOr0(figure(field(sale, "amount")));
  double paid = amount;
  // Only an uncollected credit sale starts from nothing paid. With amount 1000, payments of 300
  // and a bounced 200, and 100 returned, the balance is 1000 - 300 - 100 = 600.
  if (textField(sale, "mode") == "credit" && !truthy(field(sale, "collected"))) {
    paid = 0;
    if (const auto* payments = field(sale, "payments"); payments && payments->is_array())
      for (const auto& p : *payments) paid += paidAmtOf(p);
  }
  const double returned = finiteOr0(figure(field(sale, "returned")));
  return std::max(0.0, roundPlain(amount - paid - returned));
}

std::string lastTenDigits(std::string_view phone) {
  std::string digits;
  for (char c : phone)
    if (c >= '0' && c <= '9') digits.push_back(c);
  // Twelve digits such as 012345678901 give 2345678901, so a prefix makes no difference; ten or
  // fewer stay whole.
  return digits.size() > 10 ? digits.substr(digits.size() - 10) : digits;
}

std::string lowerTrim(std::string_view text) {
  std::string s = trimText(text);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool matches(std::string_view partyName, std::string_view partyPhone, const Json& sale) {
  const std::string a = lastTenDigits(partyPhone), b = lastTenDigits(textField(sale, "custPhone"));
  // Once both sides have digits the phones decide alone: equal names with different phones are two
  // parties.
  if (!a.empty() && !b.empty()) return a == b;
  const std::string name = lowerTrim(partyName);
  return !name.empty() && name == lowerTrim(textField(sale, "customer"));
}

bool isBuyer(const std::string& name) { return !name.empty() && lowerTrim(name) != "walk-in"; }

}  // namespace

double paidAmt(const Value& payment) { return paidAmtOf(payment); }
double paidAmt(const Json& payment) { return paidAmtOf(payment); }
double saleBalance(const Value& sale) { return saleBalanceOf(sale); }
double saleBalance(const Json& sale) { return saleBalanceOf(sale); }

bool isPartySale(const Value& party, const Json& sale) {
  return matches(textField(party, "name"), textField(party, "phone"), sale);
}
bool isPartySale(const Json& party, const Json& sale) {
  return matches(textField(party, "name"), textField(party, "phone"), sale);
}

Json newPartiesFrom(const Records& parties, const Json& sales) {
  Json fresh = Json::array();
  if (!sales.is_array()) return fresh;
  for (const auto& sale : sales) {
    const std::string name = trimText(textField(sale, "customer"));
    if (!isBuyer(name)) continue;
    // fresh is searched too, so a buyer's second bill adds no second party. The first bill
    // supplies the details: a phone found only on a later bill matched by name is not taken over.
    const bool known = std::any_of(parties.begin(), parties.end(), [&](const RecordPtr& p) { return isPartySale(*p, sale); }) ||
                       std::any_of(fresh.begin(), fresh.end(), [&](const Json& p) { return isPartySale(p, sale); });
    if (known) continue;
    fresh.push_back({{"name", name},
                     {"phone", trimText(textField(sale, "custPhone"))},
                     {"email", trimText(textField(sale, "custEmail"))},
                     {"tags", ""},
                     {"notes", ""},
                     {"createdDate", textField(sale, "date")}});
  }
  return fresh;
}

size_t saveBuyersInto(Store& store, FieldChanges& changes, const Json& sales) {
  const Json fresh = newPartiesFrom(*pendingList(store, changes, "contacts"), sales);
  if (fresh.empty()) return 0;
  Records next;
  next.reserve(fresh.size() + pendingList(store, changes, "contacts")->size());
  for (const auto& party : fresh) next.push_back(makeRecord(withNewId(store.newId("con"), party)));
  for (const auto& old : *pendingList(store, changes, "contacts")) next.push_back(old);
  const Said summary = fresh.size() == 1
                           ? Said{"sl_aud_buyer_saved", {{"name", textField(fresh[0], "name")}}}
                           : Said{"sl_aud_buyers_saved", {{"n", std::to_string(fresh.size())}}};
  setChange(changes, "contacts", Field::of(makeList(std::move(next))));
  // setChange has to come first: with one new party the entry takes its id from the front of the
  // pending list, which must already be the new one. With several the id stays empty.
  appendAuditEntry(store, changes,
                   {{"action", "crm.contacts_create"},
                    {"module", "crm"},
                    {"entityType", "contact"},
                    {"entityId", fresh.size() == 1 ? textField(*(*pendingList(store, changes, "contacts"))[0], "id") : ""},
                    {"summary", summary.english()},
                    {"said", summary.json()},
                    {"outcome", "success"}});
  return fresh.size();
}

}  // namespace brisko
