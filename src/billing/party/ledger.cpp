/*
 * Works out what parties owe and what the shop owes its suppliers from their records, and lays the
 * same records out as dated debit and credit lines with a running balance. Money fields pass
 * through the figure readers, and the open balance of a sale is built on those. PartyMatch decides
 * whose a sale or credit note is, and the due, the sales list and the party ledger all go through
 * it. For a ledger, a LedgerBuilder gathers lines from the opening, the sales or bills, the
 * payments and the notes; finish() must come last, because it sorts the lines, fills in the
 * balances and moves them out.
 */
#include "billing/party/ledger.hpp"

#include <algorithm>
#include <cctype>

#include "billing/party/words.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/record_read.hpp"

namespace brisko {

namespace {

using detail::finiteOr0;

// A missing field counts as 0, and finiteOr0 turns NaN and the infinities into 0, so one odd
// record cannot spoil a whole sum.
double figure(const Json* v) { return v ? finiteOr0(jsNumber(*v)) : 0; }
double figure(const Value* v) { return v ? finiteOr0(jsNumber(*v)) : 0; }

// The members the balances read, interned once: a list of thousands of
// parties reads them from every sale, and a lookup by key is a scan of
// numbers where one by name is a search of the name table first.
struct Keys {
  Key amount{"amount"}, mode{"mode"}, collected{"collected"}, payments{"payments"}, returned{"returned"};
  Key cheque{"cheque"}, status{"status"}, customer{"customer"}, custPhone{"custPhone"};
};
// The table is built on the first call rather than at program start, so no name is interned during
// static initialisation.
const Keys& keys() {
  static const Keys k;
  return k;
}

// Subscripting by Key gives a reference, so an absent member shows as exists() being false rather
// than as a null pointer. Plain numbers skip the jsNumber conversion.
double figure(const Value& v) { return v.is_number() ? finiteOr0(v.number()) : v.exists() ? finiteOr0(jsNumber(v)) : 0; }

double paidAmtOf(const Json& payment) {
  const auto* cheque = field(payment, "cheque");
  // A bounced cheque brought in no money. Any other status, pending included, counts in full.
  if (cheque && cheque->is_object() && textField(*cheque, "status") == "bounced") return 0;
  return figure(field(payment, "amount"));
}
double paidAmtOf(const Value& payment) {
  const Keys& k = keys();
  const Value& cheque = payment[k.cheque];
  if (cheque.is_object() && cheque[k.status].string() == "bounced") return 0;
  return figure(payment[k.amount]);
}

// Sums what the payments count for without looking at the sale's mode, so callers decide first
// whether payments matter. No payments array gives 0.
template <class R>
double paidOf(const R& sale) {
  double paid = 0;
  if (const auto* payments = field(sale, "payments"); payments && payments->is_array())
    for (const auto& p : *payments) paid += paidAmtOf(p);
  return paid;
}

bool onCredit(std::string_view mode) { return mode == "credit"; }

// A credit sale of 1000 with a payment of 300, a bounced cheque of 200 and returns of 100 stays
// open at 1000 - 300 - 100 = 600. A sale that is not open takes paid = amount, so a return can
// only push the result below zero, where max cuts it to 0.
double saleBalanceOf(const Json& sale) {
  const double amount = figure(field(sale, "amount"));
  const bool open = onCredit(textField(sale, "mode")) && !truthy(field(sale, "collected"));
  const double paid = open ? paidOf(sale) : amount;
  return std::max(0.0, roundPlain(amount - paid - figure(field(sale, "returned"))));
}
// Must give the same answer as the Json version above. It is written out separately to read
// through the interned keys, since it runs for every sale in a list.
double saleBalanceOf(const Value& sale) {
  const Keys& k = keys();
  const double amount = figure(sale[k.amount]);
  double paid = amount;
  if (onCredit(sale[k.mode].string()) && !truthy(&sale[k.collected])) {
    paid = 0;
    if (const Value& payments = sale[k.payments]; payments.is_array())
      for (const Value& p : payments) paid += paidAmtOf(p);
  }
  return std::max(0.0, roundPlain(amount - paid - figure(sale[k.returned])));
}

// The last ten digits of a phone, without making a text.
struct Tail {
  // Not initialised, so only the first `size` digits may be read. Ten are enough because tailOf
  // skips any surplus before it stores.
  char digits[10];
  size_t size = 0;
  bool operator==(const Tail& o) const { return size == o.size && std::equal(digits, digits + size, o.digits); }
  std::string text() const { return std::string(digits, size); }
};
Tail tailOf(std::string_view phone) {
  Tail t;
  size_t all = 0;
  for (char c : phone) all += c >= '0' && c <= '9';
  // The digits are counted first so that the surplus can be dropped from the front: a phone with
  // 12 digits skips 2 and keeps 10, while one with 7 keeps all 7.
  size_t skip = all > 10 ? all - 10 : 0;
  for (char c : phone) {
    if (c < '0' || c > '9') continue;
    if (skip) --skip;
    else t.digits[t.size++] = c;
  }
  return t;
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view trimmed(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Whether a name is `key` (already trimmed and lower-cased) once trimmed
// and lower-cased, compared in place.
bool sameName(std::string_view key, std::string_view name) {
  // Without this, a party with no name would match every sale with no name.
  if (key.empty()) return false;
  // Texts with other white space than ASCII go the long way, as nameKey trims them.
  name = trimmed(name);
  // Lower-casing byte by byte keeps the length, so a different length means either another name or
  // white space that only nameKey removes.
  if (name.size() != key.size()) return nameKey(name) == key;
  for (size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(key[i])) return false;
  return true;
}

// One party as sales are matched against it, worked out once.
class PartyMatch {
 public:
  // Keeps its own copies of the phone tail and the name key, so one object can run over a long
  // list without normalising the party again for each sale.
  template <class P>
  explicit PartyMatch(const P& party)
      : tail_(tailOf(textField(party, "phone"))), name_(nameKey(textField(party, "name"))) {}
  bool operator()(const Value& sale) const {
    const Keys& k = keys();
    return matchesBuyer(sale[k.custPhone].string(), sale[k.customer].string());
  }
  bool operator()(const Json& sale) const {
    return matchesBuyer(textField(sale, "custPhone"), textField(sale, "customer"));
  }

 private:
  bool matchesBuyer(std::string_view phone, std::string_view name) const {
    const Tail other = tailOf(phone);
    // When both sides have digits the phone alone decides: two buyers of one name with different
    // phones stay apart, and one phone under two spellings stays together. The name counts only
    // when a side has no digits.
    if (tail_.size && other.size) return tail_ == other;
    return sameName(name_, name);
  }
  Tail tail_;
  std::string name_;
};

// Works out the party's keys for a single comparison; loops over sales build one PartyMatch and
// reuse it.
template <class P, class S>
bool matches(const P& party, const S& sale) {
  return PartyMatch(party)(sale);
}

// ---- Ledger lines ---------------------------------------------------------------

int kindRank(std::string_view kind) {
  // The order of lines within one day: a bill stands before the payment against it, and a bounce
  // after the payment it undoes. A kind not listed here ranks 5, after all of these.
  static constexpr std::string_view order[] = {"opening", "bill", "payment", "return", "bounce"};
  for (int i = 0; i < 5; ++i)
    if (order[i] == kind) return i;
  return 5;
}

std::string upper(std::string text) {
  // toupper is undefined for negative char values, which bytes outside ASCII can be, hence the
  // cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A payment mode as the ledger writes it: CASH, UPI, BANK, CHEQUE, TDS in
// the catalogue's words; a mode the catalogue does not know in capitals.
void modeWord(Words& w, std::string_view mode) {
  // nameKey drops outer spaces and case, so "Cash " finds the same catalogue word as "cash".
  const std::string lower = nameKey(mode);
  for (const char* known : {"cash", "upi", "bank", "cheque", "tds"})
    if (lower == known) {
      w.say(std::string("kh_mode_") + known);
      return;
    }
  w.raw(upper(std::string(mode)));
}

// A mode placed inside another phrase is needed as finished text for each language, so it is
// rendered in Words of its own and one side is taken.
std::string modeEnglish(std::string_view mode, std::string_view lang) {
  Words w(lang);
  modeWord(w, mode);
  return w.english();
}
std::string modeLocal(std::string_view mode, std::string_view lang) {
  Words w(lang);
  modeWord(w, mode);
  return w.local();
}

// " u/s {section}" for a TDS section, then " · Chq {no}" with " (not
// cleared)" while the cheque is pending.
void suffix(Words& w, const Value& payment) {
  const std::string section = textField(payment, "section");
  if (!section.empty()) w.say("kh_ref_section", {{"section", section}});
  const Value* cheque = field(payment, "cheque");
  if (!cheque || !cheque->is_object()) return;
  w.say("kh_ref_cheque", {{"no", textField(*cheque, "no")}});
  if (textField(*cheque, "status") == "pending") w.say("kh_ref_not_cleared");
}

class LedgerBuilder {
 public:
  explicit LedgerBuilder(std::string_view lang) : lang_(lang) {}

  void add(std::string date, std::string kind, const Words& ref, double debit, double credit,
           std::string saleId = "") {
    // The balance stays 0 until finish(), because lines arrive grouped by record and not in date
    // order.
    entries_.push_back({std::move(date), std::move(kind), ref.english(), ref.local(), debit, credit, std::move(saleId), 0});
  }
  Words words() const { return Words(lang_); }

  // A payment line: its mode (with `extra` after it), its note when `noted`,
  // the suffix; and the bounce line when its cheque bounced.
  void payment(const Value& p, std::string_view extraKey, bool noted, const std::string& saleId) {
    Words ref = words();
    modeWord(ref, textField(p, "mode"));
    if (!extraKey.empty()) ref.say(extraKey);
    const std::string note = trimText(textField(p, "note"));
    if (noted && !note.empty()) ref.raw(" · " + note);
    suffix(ref, p);
    const std::string date = textField(p, "date");
    add(date, "payment", ref, 0, figure(field(p, "amount")), saleId);
    // The payment line above keeps its full credit even when the cheque bounced. The bounce line
    // debits the same amount, so the pair comes to 0, in step with paidAmtOf.
    bounce(p, saleId);
  }

  void bounce(const Value& p, const std::string& saleId) {
    const Value* cheque = field(p, "cheque");
    if (!cheque || !cheque->is_object() || textField(*cheque, "status") != "bounced") return;
    const std::string on = textField(*cheque, "on");
    Words ref = words();
    ref.say("kh_ref_bounced", {{"no", textField(*cheque, "no")}});
    // Without a bounce date the line falls on the payment's own date, where kindRank still places
    // it after the payment.
    add(on.empty() ? textField(p, "date") : on, "bounce", ref, figure(field(p, "amount")), 0, saleId);
  }

  void opening(const Value& owner) {
    const double opening = figure(field(owner, "openingBalance"));
    // Only an exact 0 is left out; a negative opening gets a line, as a negative debit that lowers
    // the balance.
    if (opening == 0) return;
    Words ref = words();
    ref.say("kh_ref_opening");
    add(textField(owner, "createdDate"), "opening", ref, opening, 0);
  }

  // Opening first; then by date; within a date by kind; ties keep the order
  // they were added in, which is the order the records were made.
  Ledger finish() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const LedgerEntry& a, const LedgerEntry& b) {
      const bool ao = a.kind == "opening", bo = b.kind == "opening";
      if (ao != bo) return ao;
      // Dates are compared as text, which is calendar order for year-first dates such as
      // 2024-04-01. An empty date sorts ahead of the others.
      if (a.date != b.date) return a.date < b.date;
      return kindRank(a.kind) < kindRank(b.kind);
    });
    double balance = 0;
    // A bill of 500, a payment of 200 and a return of 50 give balances of 500, 300 and 250.
    // Rounding at each step keeps floating-point residue from building up down the ledger.
    for (auto& e : entries_) e.balance = balance = roundPlain(balance + e.debit - e.credit);
    // The lines are moved out, so the builder must not be used after this.
    return std::move(entries_);
  }

  const std::string& lang() const { return lang_; }

 private:
  std::string lang_;
  Ledger entries_;
};

// The size check also keeps size() - 6 from wrapping round for short ids, which are returned
// whole.
std::string lastSix(std::string_view id) { return std::string(id.size() > 6 ? id.substr(id.size() - 6) : id); }

// Lists are kept newest first; the ledger adds records oldest first so that
// lines that tie keep the order the records were made in.
Refs oldestFirst(Refs refs) {
  // Reverses its own copy, so the caller's list keeps its order.
  std::reverse(refs.begin(), refs.end());
  return refs;
}

// What came off the udhar through the notes against this sale: their totals
// less what was paid back. A refund is money out, so only the rest of a
// return lowers what the buyer still had to pay.
double offUdharOf(const Value& sale, const Refs& notes) {
  const std::string id = textField(sale, "id"), invoice = textField(sale, "invoiceId");
  double refunded = 0;
  for (const Value* n : notes) {
    // A note is tied to its sale by sale id, or by invoice id only when it carries no sale id. The
    // checks for empty ids keep a sale without an id from claiming every note without one.
    const bool against = (!id.empty() && textField(*n, "saleId") == id) ||
                         (!invoice.empty() && textField(*n, "saleId").empty() && textField(*n, "invoiceId") == invoice);
    if (against) refunded += figure(field(*n, "refund"));
  }
  // With 300 returned and 100 of that refunded, 200 came off the udhar.
  return figure(field(sale, "returned")) - refunded;
}

void saleLines(LedgerBuilder& b, const Value& sale, const Refs& notes) {
  const std::string id = textField(sale, "id"), date = textField(sale, "date");
  const double amount = figure(field(sale, "amount"));
  Words bill = b.words();
  const std::string note = trimText(textField(sale, "note"));
  if (!note.empty()) bill.raw(note);
  else bill.say("kh_ref_sale", {{"id", lastSix(id)}});
  b.add(date, "bill", bill, amount, 0, id);

  const std::string mode = textField(sale, "mode");
  // A sale not on credit is settled on the spot by one payment line for the full amount. Its
  // payments array is not read, which agrees with saleBalanceOf.
  if (!onCredit(mode)) {
    Words paid = b.words();
    modeWord(paid, mode.empty() ? "cash" : mode);
    b.add(date, "payment", paid, 0, amount, id);
    return;
  }
  if (const Value* payments = field(sale, "payments"); payments && payments->is_array())
    for (const Value& p : *payments) b.payment(p, "", true, id);
  if (!truthy(field(sale, "collected"))) return;
  // The rest a collection paid: what payments and returns left open.
  const double rest = roundPlain(amount - paidOf(sale) - offUdharOf(sale, notes));
  // A collected sale of 1000 with 300 paid and 300 returned, 100 of it refunded, leaves 1000 - 300
  // - 200 = 500 for the collection line. Together with the note's own two lines the sale then
  // comes to 0. When nothing is left, no line is added.
  if (!(rest > 0)) return;
  const std::string on = textField(sale, "collectedDate");
  const std::string via = textField(sale, "collectedMode");
  Words ref = b.words();
  modeWord(ref, via.empty() ? "cash" : via);
  b.add(on.empty() ? date : on, "payment", ref, 0, rest, id);
}

// Credits the note's full total and debits any refund separately: a total of 300 with a refund of
// 100 lowers the balance by 200.
void noteLines(LedgerBuilder& b, const Value& note, std::string_view refundKey, std::string_view returnKey = "kh_ref_return") {
  const std::string no = textField(note, "no"), date = textField(note, "date");
  const std::string saleId = textField(note, "saleId");
  Words ret = b.words();
  ret.say(returnKey, {{"no", no}});
  b.add(date, "return", ret, 0, figure(field(note, "total")), saleId);
  const double refund = figure(field(note, "refund"));
  if (!(refund > 0)) return;
  const std::string mode = textField(note, "refundMode").empty() ? "cash" : textField(note, "refundMode");
  Words ref = b.words();
  ref.say(refundKey, {{"mode", modeEnglish(mode, b.lang())}, {"no", no}},
          {{"mode", modeLocal(mode, b.lang())}, {"no", no}});
  // This line is also a "return", so it ties with the one above and the stable sort keeps it after
  // that one.
  b.add(date, "return", ref, refund, 0, saleId);
}

}  // namespace

double figureOf(const Value& record, std::string_view key) { return figure(field(record, key)); }
double figureOf(const Json& record, std::string_view key) { return figure(field(record, key)); }

// The pointers lead into the given records, which keep ownership and must outlive the list.
Refs refsOf(const Records& records) {
  Refs out;
  out.reserve(records.size());
  for (const auto& r : records) out.push_back(r.get());
  return out;
}

Refs refsOf(const Value& list) {
  Refs out;
  if (!list.is_array()) return out;
  out.reserve(list.size());
  for (const Value& v : list) out.push_back(&v);
  return out;
}

std::string phoneTail(std::string_view phone) { return tailOf(phone).text(); }

std::string nameKey(std::string_view name) {
  std::string s = trimText(name);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

double paidAmt(const Value& payment) { return paidAmtOf(payment); }
double paidAmt(const Json& payment) { return paidAmtOf(payment); }
double saleBalance(const Value& sale) { return saleBalanceOf(sale); }
double saleBalance(const Json& sale) { return saleBalanceOf(sale); }

double openingDue(const Value& party) {
  double paid = 0;
  if (const Value* payments = field(party, "openingPayments"); payments && payments->is_array())
    for (const Value& p : *payments) paid += paidAmtOf(p);
  // An overpaid opening gives 0, not a credit that would reduce what is due on sales.
  return std::max(0.0, roundPlain(figure(field(party, "openingBalance")) - paid));
}

bool isPartySale(const Value& party, const Value& sale) { return matches(party, sale); }
bool isPartySale(const Value& party, const Json& sale) { return matches(party, sale); }
bool isPartySale(const Json& party, const Json& sale) { return matches(party, sale); }

const Value* findParty(const Refs& parties, std::string_view name, std::string_view phone) {
  // Wrapping the buyer as a sale-like record lets PartyMatch apply the same rule here as for
  // sales.
  const Json buyer = {{"customer", name}, {"custPhone", phone}};
  for (const Value* p : parties)
    if (PartyMatch(*p)(buyer)) return p;
  return nullptr;
}

Refs partySales(const Value& party, const Refs& sales) {
  const PartyMatch ours(party);
  Refs out;
  for (const Value* s : sales)
    if (ours(*s)) out.push_back(s);
  return out;
}

double partyDue(const Value& party, const Refs& sales) {
  const PartyMatch ours(party);
  double due = openingDue(party);
  for (const Value* s : sales)
    if (ours(*s)) due += saleBalanceOf(*s);
  // Each part was already floored at 0, so overpaying one sale does not lower what is due on
  // another.
  return roundPlain(due);
}

Ledger partyLedger(const Value& party, const Refs& sales, const Refs& creditNotes, std::string_view lang) {
  LedgerBuilder b(lang);
  b.opening(party);
  if (const Value* payments = field(party, "openingPayments"); payments && payments->is_array())
    for (const Value& p : *payments) b.payment(p, "kh_ref_opening_part", false, "");
  const PartyMatch ours(party);
  // The party's notes are gathered before any sale is written, because saleLines needs their
  // refunds to work out what a collection paid.
  Refs notes;
  for (const Value* n : oldestFirst(creditNotes))
    if (ours(*n)) notes.push_back(n);
  for (const Value* s : oldestFirst(sales))
    if (ours(*s)) saleLines(b, *s, notes);
  for (const Value* n : notes) noteLines(b, *n, "kh_ref_refund");
  return b.finish();
}

Ledger supplierLedger(const Value& supplier, const Refs& bills, const Refs& payments, const Refs& debitNotes,
                      std::string_view lang) {
  const std::string id = textField(supplier, "id");
  // Suppliers are matched by id alone, not by name or phone. One without an id owns no records,
  // rather than every record that lacks a supplierId.
  auto ours = [&](const Value* r) { return !id.empty() && textField(*r, "supplierId") == id; };
  LedgerBuilder b(lang);
  b.opening(supplier);
  for (const Value* bill : oldestFirst(bills)) {
    if (!ours(bill)) continue;
    const std::string date = textField(*bill, "date"), no = trimText(textField(*bill, "billNo"));
    Words ref = b.words();
    ref.say("kh_ref_bill", {{"no", no.empty() ? lastSix(textField(*bill, "id")) : no}});
    b.add(date, "bill", ref, figure(field(*bill, "total")), 0);
    const double paidNow = figure(field(*bill, "paidNow"));
    // Money paid with the bill becomes a payment line on the bill's date: a total of 800 with 300
    // paid now leaves 500 owed.
    if (!(paidNow > 0)) continue;
    const std::string mode = textField(*bill, "paidMode");
    Words paid = b.words();
    if (mode.empty()) paid.say("kh_ref_paid_with_bill");
    else paid.say("kh_ref_paid_with_bill_mode", {{"mode", modeEnglish(mode, lang)}}, {{"mode", modeLocal(mode, lang)}});
    b.add(date, "payment", paid, 0, paidNow);
  }
  for (const Value* p : oldestFirst(payments))
    if (ours(p)) b.payment(*p, "", true, "");
  // Debit notes mirror credit notes: the total lowers what the shop owes, and a refund received
  // raises it again.
  for (const Value* n : oldestFirst(debitNotes))
    if (ours(n)) noteLines(b, *n, "kh_ref_refund_received");
  return b.finish();
}

Json ledgerJson(const Ledger& ledger) {
  Json out = Json::array();
  for (const auto& e : ledger) {
    Json row = {{"date", e.date}, {"kind", e.kind},     {"ref", e.ref},         {"refText", e.refText},
                {"debit", e.debit}, {"credit", e.credit}, {"balance", e.balance}};
    // Left out when empty, so a line tied to no sale shows by the missing member.
    if (!e.saleId.empty()) row["saleId"] = e.saleId;
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace brisko
