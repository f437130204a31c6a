/*
 * Takes money against sales and party openings, takes it back, and moves cheques and bank dates
 * along. Functions ending in Into only gather edits in the caller's FieldChanges; their plain
 * namesakes check the input, make one commit and leave the store alone when nothing changed. Input
 * from the page passes through paymentFromPage first, which the Into functions don't repeat. A
 * receipt split over bills is held together by its group, which setChequeStatus and markBanked
 * later use as the key to reach all its parts. Sale and linked invoice are edited in the same
 * changes, so that they can't drift apart.
 */
#include "billing/party/payments.hpp"

#include <algorithm>
#include <functional>

#include "audit/audit.hpp"
#include "billing/party/cheques.hpp"
#include "billing/party/ledger.hpp"
#include "core/dates.hpp"
#include "core/field_rules.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// An id of six characters or fewer is kept whole; without the size test the subtraction would wrap
// round and substr would throw.
std::string lastSix(std::string_view id) { return std::string(id.size() > 6 ? id.substr(id.size() - 6) : id); }

// The length test refuses a date with a time behind it, whatever the parser accepts. Dates of this
// one width can then be compared as plain text, which paymentFromPage relies on.
bool isDate(std::string_view text) {
  int y = 0, m = 0, d = 0;
  return text.size() == 10 && parseISODate(text, y, m, d);
}

// Replaces record `id` of list `name` by its edited copy; false when absent.
bool editRecord(Store& store, FieldChanges& changes, std::string_view name, std::string_view id,
                const std::function<void(Json&)>& edit) {
  // The list is read through pendingList and written back to the same `changes`, so several edits
  // within one operation build on each other. The edit works on a copy; the stored record is not
  // touched.
  auto next = replaceById(pendingList(store, changes, name), id, [&](const Value& r) {
    Json copy = toJson(r);
    edit(copy);
    return copy;
  });
  if (!next) return false;
  setChange(changes, name, Field::of(*next));
  return true;
}

// The invoice a sale was made by: its paidAmount moved by `delta`, kept
// between 0 and the sale's amount.
void movePaidAmount(Store& store, FieldChanges& changes, const Json& sale, double delta) {
  // A sale without an invoice id has nothing to keep in step.
  const std::string invoice = textField(sale, "invoiceId");
  if (invoice.empty()) return;
  const double cap = figureOf(sale, "amount");
  editRecord(store, changes, "invoices", invoice, [&](Json& inv) {
    // With a cap of 1000 and 900 paid, a delta of 300 gives 1000, not 1200; with 100 paid, a delta
    // of -300 gives 0. The inner max keeps the upper bound from falling below the lower one, for
    // which std::clamp is undefined.
    inv["paidAmount"] = std::clamp(round2(figureOf(inv, "paidAmount") + delta), 0.0, std::max(0.0, cap));
  });
}

// Mode and date go together with the mark, so a reopened sale doesn't keep the details of a
// collection that no longer holds.
void uncollect(Json& sale) {
  sale["collected"] = false;
  sale.erase("collectedMode");
  sale.erase("collectedDate");
}

// The summary is stored twice, as finished English text and as the `said` structure it was made
// from. Callers may add members before appending, as addSalePaymentInto does with `undo`.
Json saleEntry(const char* action, std::string_view saleId, const Said& summary) {
  return {{"action", action},   {"module", "sales"},           {"entityType", "sale"},
          {"entityId", saleId}, {"summary", summary.english()}, {"said", summary.json()},
          {"outcome", "success"}};
}

// The key a payment is found by: its receipt group, else its own id.
template <class R>
bool underKey(const R& payment, std::string_view key) {
  // A payment that has a group is not found by its own id. Thus one cheque spread over three bills
  // always changes in all three places, never in one of them alone.
  const std::string group = textField(payment, "group");
  return group.empty() ? textField(payment, "id") == key : group == key;
}

// Whether any payment of a stored list falls under the key, so only the few
// records that do are copied out to be edited.
bool holdsKey(const Value* payments, std::string_view key) {
  // Takes null for a record without the member, so callers can pass the result of field()
  // unchecked.
  if (!payments || !payments->is_array()) return false;
  for (const Value& p : *payments)
    if (underKey(p, key)) return true;
  return false;
}

// Every status but bounced counts as live, cleared included, so a cleared cheque can still bounce
// later, while a bounced one stays as it is.
bool liveCheque(const Json& payment) {
  return payment.contains("cheque") && payment["cheque"].is_object() &&
         textField(payment["cheque"], "status") != "bounced";
}

}  // namespace

// Builds a new object from the fields it knows instead of passing on the page's own, so an id or a
// bank date sent along is dropped.
Result<Json> paymentFromPage(const Json& payment, std::string_view today) {
  if (!payment.is_object()) return keyedError("kh_err_payment");
  const double amount = toNum(payment.contains("amount") ? payment["amount"] : Json(0));
  // A missing amount reads as 0. The Into functions test once more that the rounded amount is
  // above 0.
  if (auto e = numberRefusal("Amount", amount, {0, kMaxAmount})) return Error{*e};
  const std::string mode = textField(payment, "mode").empty() ? "cash" : textField(payment, "mode");
  if (mode != "cash" && mode != "upi" && mode != "bank" && mode != "cheque" && mode != "tds")
    return keyedError("kh_err_mode");
  std::string date = trimText(textField(payment, "date"));
  if (date.empty()) date = today;
  // Comparing as text works because both are year-month-day at full width: "2024-05-10" is after
  // "2024-05-09". A payment can't be dated later than today.
  if (!isDate(date) || date > today) return keyedError("kh_err_payment_date");
  Json out = {{"date", date}, {"amount", roundPlain(amount)}, {"mode", mode}};
  // The numbers are the longest text allowed for each optional field.
  for (const auto& [key, limit] : {std::pair<const char*, size_t>{"note", 200}, {"group", 40}, {"section", 10}}) {
    if (!payment.contains(key) || payment[key].is_null()) continue;
    // Has to come before the get below, which throws on a value that isn't text. Text that is
    // blank after trimming is left out instead of stored empty.
    if (auto e = textValueRefusal(key, payment[key], {limit})) return Error{*e};
    if (const std::string text = trimText(payment[key].get<std::string>()); !text.empty()) out[key] = text;
  }
  const bool hasCheque = payment.contains("cheque") && payment["cheque"].is_object();
  if (mode == "cheque" || hasCheque) {
    // A cheque sent with another mode is read and kept too. Mode "cheque" without one hands over
    // an empty form, so chequeOf decides on the refusal.
    const ChequeRead read = chequeOf(hasCheque ? payment["cheque"] : Json::object(), today);
    if (read.cheque.is_null()) return keyedError(read.error);
    out["cheque"] = read.cheque;
  }
  return out;
}

// Works on a copy of the sale and puts it back whole, so the balance can be asked with the new
// payment already in it.
std::string addSalePaymentInto(Store& store, FieldChanges& changes, std::string_view saleId, Json payment) {
  const RecordPtr found = findById(pendingList(store, changes, "sales"), saleId);
  const double amount = roundPlain(figureOf(payment, "amount"));
  // The test runs on the rounded amount, so one that rounds to 0 adds nothing. Written as a
  // negation, it also turns away a NaN.
  if (!found || !(amount > 0)) return "";
  const std::string id = store.newId("pay");
  payment = withNewId(id, payment);
  payment["amount"] = amount;
  Json sale = toJson(*found);
  if (!sale.contains("payments") || !sale["payments"].is_array()) sale["payments"] = Json::array();
  sale["payments"].push_back(payment);
  // Only a credit sale is marked, and only when it isn't already, so an earlier collection keeps
  // its mode and date. If 300 of a 500 credit sale is paid and nothing was returned, a payment of
  // 200 closes it, and that payment's mode and date become the collection's.
  if (saleBalance(sale) <= 0 && textField(sale, "mode") == "credit" && !truthy(field(sale, "collected"))) {
    sale["collected"] = true;
    sale["collectedMode"] = textField(payment, "mode");
    sale["collectedDate"] = textField(payment, "date");
  }
  editRecord(store, changes, "sales", saleId, [&](Json& s) { s = sale; });
  movePaidAmount(store, changes, sale, amount);
  Json entry = saleEntry("sale.payment", saleId,
                         {"kh_aud_payment",
                          {{"amount", inr(amount)},
                           {"mode", textField(payment, "mode")},
                           {"customer", textField(sale, "customer")},
                           {"id", lastSix(saleId)}}});
  // The undo of sale.payment finds the payment by this id; an entry without it can't be undone.
  entry["undo"] = {{"paymentId", id}};
  appendAuditEntry(store, changes, entry);
  return id;
}

// An unknown sale is no failure here: the result is ok and holds an empty id, and nothing is
// committed.
Result<std::string> addSalePayment(Store& store, std::string_view saleId, const Json& payment) {
  auto checked = paymentFromPage(payment, store.today());
  if (!checked.ok()) return checked.failure();
  FieldChanges changes;
  std::string id = addSalePaymentInto(store, changes, saleId, checked.value());
  if (!id.empty()) store.commit(changes);
  return id;
}

bool removeSalePaymentInto(Store& store, FieldChanges& changes, std::string_view saleId, std::string_view paymentId) {
  const RecordPtr found = findById(pendingList(store, changes, "sales"), saleId);
  if (!found) return false;
  Json sale = toJson(*found);
  if (!sale.contains("payments") || !sale["payments"].is_array()) return false;
  Json& payments = sale["payments"];
  auto it = std::find_if(payments.begin(), payments.end(), [&](const Json& p) { return textField(p, "id") == paymentId; });
  if (it == payments.end()) return false;
  // Copied before the erase, which destroys the element; the invoice and the activity entry still
  // need its amount and mode.
  const Json payment = *it;
  payments.erase(it);
  if (truthy(field(sale, "collected"))) {
    // The balance is asked of a copy with the mark off, so that the answer can't rest on the very
    // mark being decided. The sale stays collected when the other payments still cover it.
    Json open = sale;
    open["collected"] = false;
    if (saleBalance(open) > 0) uncollect(sale);
  }
  editRecord(store, changes, "sales", saleId, [&](Json& s) { s = sale; });
  movePaidAmount(store, changes, sale, -figureOf(payment, "amount"));
  appendAuditEntry(store, changes,
                   saleEntry("sale.payment_remove", saleId,
                             {"kh_aud_payment_remove",
                              {{"amount", inr(figureOf(payment, "amount"))},
                               {"mode", textField(payment, "mode")},
                               {"customer", textField(sale, "customer")},
                               {"id", lastSix(saleId)}}}));
  return true;
}

bool removeSalePayment(Store& store, std::string_view saleId, std::string_view paymentId) {
  FieldChanges changes;
  if (!removeSalePaymentInto(store, changes, saleId, paymentId)) return false;
  store.commit(changes);
  return true;
}

// A receipt of 1000 for an opening due of 300 and bills of 500 and 400 becomes parts of 300, 500
// and 200, and 0 is returned. The second bill stays open with 200.
double receivePartyPaymentInto(Store& store, FieldChanges& changes, std::string_view partyId, Json payment) {
  // Set before any part is made, so that the opening part and the bill parts carry the same group.
  // A group the payment brings along is kept.
  if (textField(payment, "group").empty()) payment["group"] = store.newId("rcpt");
  double rest = roundPlain(figureOf(payment, "amount"));
  const RecordPtr party = findById(pendingList(store, changes, "contacts"), partyId);
  if (!party || !(rest > 0)) return rest;

  if (const double opening = openingDue(*party); opening > 0) {
    Json part = withNewId(store.newId("pay"), payment);
    part["amount"] = std::min(rest, opening);
    // Rounded after each part, so leftovers of floating point can't make a tiny extra part on the
    // next bill.
    rest = roundPlain(rest - part["amount"].get<double>());
    editRecord(store, changes, "contacts", partyId, [&](Json& p) {
      if (!p.contains("openingPayments") || !p["openingPayments"].is_array()) p["openingPayments"] = Json::array();
      p["openingPayments"].push_back(part);
    });
  }
  // Oldest date first. Bills of one date are taken in the order they were
  // made: the list holds the newest first, so it is read from the end.
  Refs open;
  const List& sales = pendingList(store, changes, "sales");
  for (auto it = sales->rbegin(); it != sales->rend(); ++it)
    if (isPartySale(*party, **it) && saleBalance(**it) > 0) open.push_back(it->get());
  // Has to be a stable sort: equal dates keep the order of the backward walk, in which the earlier
  // bill comes first.
  std::stable_sort(open.begin(), open.end(),
                   [](const Value* a, const Value* b) { return textField(*a, "date") < textField(*b, "date"); });
  // Sale ids and amounts are copied out here, before the first payment replaces the list.
  std::vector<std::pair<std::string, double>> parts;
  for (const Value* s : open) {
    if (!(rest > 0)) break;
    const double take = std::min(rest, saleBalance(*s));
    parts.emplace_back(textField(*s, "id"), take);
    rest = roundPlain(rest - take);
  }
  // `open` points into the list that the payments below replace.
  for (const auto& [saleId, take] : parts) {
    Json part = payment;
    part["amount"] = take;
    addSalePaymentInto(store, changes, saleId, part);
  }
  return rest;
}

Result<double> receivePartyPayment(Store& store, std::string_view partyId, const Json& payment) {
  auto checked = paymentFromPage(payment, store.today());
  if (!checked.ok()) return checked.failure();
  FieldChanges changes;
  // The leftover is handed back even when nothing could be placed; `changes` is then empty and no
  // commit is made.
  const double left = receivePartyPaymentInto(store, changes, partyId, checked.value());
  if (!changes.empty()) store.commit(changes);
  return left;
}

// Goes through three lists with the same `mark`, then writes one activity entry and commits once,
// so a receipt spread over several records changes as a whole or not at all.
Result<bool> setChequeStatus(Store& store, std::string_view key, std::string_view status, std::string_view date) {
  if (status != "cleared" && status != "bounced") return keyedError("kh_err_cheque_status");
  const std::string on = date.empty() ? store.today() : std::string(date);
  if (!isDate(on)) return keyedError("kh_err_cheque_on");
  const bool bounced = status == "bounced";
  FieldChanges changes;
  double total = 0;
  std::string party;
  // Marks the payments under the key; gives the bounced amount.
  auto mark = [&](Json& payments) {
    // Summed for clearing as well as for bouncing; the total goes into the summary, but only a
    // bounce moves it off the invoice.
    double moved = 0;
    if (!payments.is_array()) return moved;
    for (auto& p : payments) {
      if (!underKey(p, key) || !liveCheque(p)) continue;
      p["cheque"]["status"] = status;
      p["cheque"]["on"] = on;
      // A bank date set earlier stays; clearing only fills an empty one.
      if (!bounced && textField(p, "bankDate").empty()) p["bankDate"] = on;
      moved += figureOf(p, "amount");
    }
    return moved;
  };

  // The list is copied, but only records that change are made anew; the others are carried over as
  // they are.
  Records sales = *pendingList(store, changes, "sales");
  bool salesChanged = false;
  for (auto& s : sales) {
    if (!holdsKey(field(*s, "payments"), key)) continue;
    Json sale = toJson(*s);
    const Json before = sale;
    if (!sale.contains("payments")) continue;
    const double moved = mark(sale["payments"]);
    // Setting the same status and date again leaves the sale equal to its copy, so a repeat writes
    // nothing and counts nothing.
    if (sale == before) continue;
    total += moved;
    if (party.empty()) party = textField(sale, "customer");
    if (bounced) {
      double paidBefore = 0;
      for (const auto& p : before["payments"]) paidBefore += paidAmt(p);
      const double owed = figureOf(sale, "amount") - figureOf(sale, "returned");
      // The mark goes only if the payments had covered the sale before the bounce. With an amount
      // of 1000 and 100 returned, 900 was owed: payments of 900 count as the reason for the mark,
      // payments of 400 don't, and the mark then stays. The 0.005 absorbs rounding in the sum.
      if (truthy(field(sale, "collected")) && paidBefore >= owed - 0.005) uncollect(sale);
    }
    s = makeRecord(sale);
    salesChanged = true;
    // Changes the invoices list only, so the local copy of the sales that is written after the
    // loop isn't out of date.
    if (bounced) movePaidAmount(store, changes, sale, -moved);
  }
  if (salesChanged) setChange(changes, "sales", Field::of(makeList(std::move(sales))));

  Records contacts = *pendingList(store, changes, "contacts");
  bool contactsChanged = false;
  for (auto& c : contacts) {
    if (!holdsKey(field(*c, "openingPayments"), key)) continue;
    Json contact = toJson(*c);
    if (!contact.contains("openingPayments")) continue;
    const Json before = contact;
    total += mark(contact["openingPayments"]);
    if (contact == before) continue;
    if (party.empty()) party = textField(contact, "name");
    c = makeRecord(contact);
    contactsChanged = true;
  }
  if (contactsChanged) setChange(changes, "contacts", Field::of(makeList(std::move(contacts))));

  Records paid = *pendingList(store, changes, "supplierPayments");
  bool suppliersChanged = false;
  for (auto& r : paid) {
    if (!underKey(*r, key)) continue;
    // A supplier payment is itself the payment, not a holder of a list, so it is wrapped in an
    // array of one for `mark`.
    Json one = Json::array({toJson(*r)});
    const Json before = one;
    total += mark(one);
    if (one == before) continue;
    if (party.empty())
      if (const RecordPtr sup = findById(pendingList(store, changes, "suppliers"), textField(one[0], "supplierId")))
        party = textField(*sup, "name");
    r = makeRecord(one[0]);
    suppliersChanged = true;
  }
  if (suppliersChanged) setChange(changes, "supplierPayments", Field::of(makeList(std::move(paid))));

  if (!salesChanged && !contactsChanged && !suppliersChanged) return false;
  const Said summary{bounced ? "kh_aud_cheque_bounced" : "kh_aud_cheque_cleared",
                     {{"total", inr(roundPlain(total))}, {"party", party}, {"date", on}}};
  appendAuditEntry(store, changes,
                   {{"action", bounced ? "cheque.bounced" : "cheque.cleared"},
                    {"module", "sales"},
                    {"entityType", "cheque"},
                    {"entityId", key},
                    {"summary", summary.english()},
                    {"said", summary.json()},
                    {"outcome", bounced ? "failure" : "success"}});
  store.commit(changes);
  return true;
}

// All entries are checked before a record is touched, so one bad key or date refuses the whole
// request.
Result<size_t> markBanked(Store& store, const Json& entries) {
  if (!entries.is_array()) return keyedError("kh_err_banked");
  std::vector<std::pair<std::string, std::string>> wanted;
  for (const auto& e : entries) {
    const std::string key = textField(e, "key"), date = textField(e, "bankDate");
    if (key.empty() || !isDate(date)) return keyedError("kh_err_banked");
    wanted.emplace_back(key, date);
  }
  size_t count = 0;
  auto bank = [&](Json& payments) {
    bool changed = false;
    if (!payments.is_array()) return changed;
    for (auto& p : payments)
      for (const auto& [key, date] : wanted) {
        // Once a date is set, this test passes over later entries for the same payment, so the
        // first of two with one key wins and the payment is counted once.
        if (!underKey(p, key) || !textField(p, "bankDate").empty()) continue;
        const bool cheque = p.contains("cheque") && p["cheque"].is_object();
        if (cheque && textField(p["cheque"], "status") == "bounced") continue;  // that money never arrived
        p["bankDate"] = date;
        // Only a pending cheque is cleared here; one already cleared keeps the date it cleared on.
        if (cheque && textField(p["cheque"], "status") == "pending") {
          p["cheque"]["status"] = "cleared";
          p["cheque"]["on"] = date;
        }
        changed = true;
        // Counts payments, not entries: one receipt split over three bills gives 3.
        ++count;
      }
    return changed;
  };
  FieldChanges changes;
  // The second name is the member holding the payments; null means that the record is the payment
  // itself.
  for (const auto& [list, member] : {std::pair<const char*, const char*>{"sales", "payments"},
                                     {"contacts", "openingPayments"}, {"supplierPayments", nullptr}}) {
    Records records = *pendingList(store, changes, list);
    bool changed = false;
    for (auto& r : records) {
      // Looks at the stored record first, so only those that hold a wanted key are copied.
      const bool wantedHere = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) {
        return member ? holdsKey(field(*r, member), w.first) : underKey(*r, w.first);
      });
      if (!wantedHere) continue;
      Json rec = toJson(*r);
      Json one = member ? (rec.contains(member) ? rec[member] : Json::array()) : Json::array({rec});
      if (!bank(one)) continue;
      if (member) rec[member] = one;
      else rec = one[0];
      r = makeRecord(rec);
      changed = true;
    }
    if (changed) setChange(changes, list, Field::of(makeList(std::move(records))));
  }
  if (count) store.commit(changes);
  return count;
}

}  // namespace brisko
