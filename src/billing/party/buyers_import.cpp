#include "billing/party/buyers_import.hpp"

#include <algorithm>
#include <vector>

#include "audit/audit.hpp"
#include "billing/party/contacts.hpp"
#include "core/records.hpp"
#include "core/session.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

// Only what saveBuyers reads of a bill, so a large business is not copied whole.
Json buyerOf(const Value& sale) {
  return {{"customer", textField(sale, "customer")},
          {"custPhone", textField(sale, "custPhone")},
          {"custEmail", textField(sale, "custEmail")},
          {"date", textField(sale, "date")}};
}

// Every sale and jewellery sale, oldest date first (bills of one date in
// the order they stand, sales before jewellery sales).
Json buyersByDate(const State& state) {
  std::vector<const Value*> bills;
  for (const char* list : {"sales", "jewellerySales"})
    for (const auto& r : *state.list(list)) bills.push_back(r.get());
  std::stable_sort(bills.begin(), bills.end(),
                   [](const Value* a, const Value* b) { return textField(*a, "date") < textField(*b, "date"); });
  Json out = Json::array();
  for (const Value* bill : bills) out.push_back(buyerOf(*bill));
  return out;
}

bool hasBills(const State& state) {
  for (const char* list : {"sales", "jewellerySales"})
    if (!state.list(list)->empty()) return true;
  return false;
}

}  // namespace

void importSaleBuyers(Store& store) {
  const State& state = store.getState();
  if (!businessOpen(state) || !isOwnerSession(state)) return;
  const Value& business = state.value("business");
  if (!business.is_object() || !textField(business, "buyersImported").empty()) return;
  // A business without bills has nothing to bring in yet; it is looked at
  // again at the next opening rather than marked done untouched.
  if (!hasBills(state)) return;
  FieldChanges changes;
  (void)saveBuyersInto(store, changes, buyersByDate(state));
  Json profile = toJson(business);
  profile["buyersImported"] = store.today();
  setChange(changes, "business", Field::of(std::move(profile)));
  store.commit(changes);
}

}  // namespace brisko
