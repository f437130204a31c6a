// Over a few hundred made-up histories of a shop's credit (bills on credit
// and for cash, part payments, receipts spread over bills, cheques that
// clear or bounce, returns, bills marked collected, payments removed,
// parties merged), every party's ledger ends where its due stands: the two
// are worked out by different roads from the same records, so any rule one
// of them forgets shows up as a difference.
#include <gtest/gtest.h>

#include <random>

#include "billing/party/contacts.hpp"
#include "billing/party/ledger.hpp"
#include "billing/party/payments.hpp"
#include "billing/sales.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

// Plays one random history on a store of its own and checks the result. The seed fixes every
// choice, run adds the parties and then takes the steps, and each step reads the store's current
// lists to find something it can act on. Changes that went through are written to log_, so a
// failed comparison can be read as a story.
class History {
 public:
  // One seed feeds two generators: random_ goes to the store, pick_ makes the history's own
  // choices. The standard leaves the distributions' algorithms open, so a seed may give another
  // history under another standard library.
  explicit History(uint64_t seed) : random_{seed}, pick_(static_cast<uint32_t>(seed)) { openTestBusiness(store_); }

  void run(int steps) {
    // Parties come first because buyer() and the receipt step draw from the contacts list and need
    // at least one entry.
    const int parties = between(2, 4);
    for (int i = 0; i < parties; ++i) addParty();
    for (int i = 0; i < steps; ++i) step();
  }

  // Each party's closing ledger balance beside its due, as its khata shows them.
  void expectLedgersEndAtTheDue(const std::string& trace) {
    RegistryCalls page{store_};
    for (const auto& c : *store_.getState().list("contacts")) {
      const Json k = page.ok("partyKhata", {textField(*c, "id")});
      if (k.is_null()) continue;
      // An empty ledger closes at 0, so the due of such a party must be 0 as well.
      const double closing = k["ledger"].empty() ? 0 : k["ledger"].back()["balance"].get<double>();
      // The tolerance lets floating-point noise pass but still catches a difference of 0.01.
      EXPECT_NEAR(closing, k["due"].get<double>(), 0.001) << trace << " party " << textField(*c, "name") << "\n"
                                                          << k["ledger"].dump(1);
    }
  }

  const std::vector<std::string>& log() const { return log_; }

 private:
  // Both ends are included and lo must not exceed hi. A test such as between(0, 3) == 0 therefore
  // holds one time in four.
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(pick_); }
  double paise(double lo, double hi) {
    return roundPlain(std::uniform_real_distribution<double>(lo, hi)(pick_));
  }
  std::string date() {
    char buf[16];
    // Dates run from 2025-02-01 to 2025-06-14, after every party's createdDate and before the
    // 2025-06-15 used for cheques. They are drawn without regard to step order, so a return may be
    // dated before its sale.
    std::snprintf(buf, sizeof buf, "2025-%02d-%02d", between(2, 6), between(1, 14));
    return buf;
  }
  // The list must not be empty, or between would get -1 as its upper end. The result refers into
  // the list, so copy it if the list is a temporary.
  template <class T>
  const T& any(const std::vector<T>& from) {
    return from[static_cast<size_t>(between(0, static_cast<int>(from.size()) - 1))];
  }
  Records list(const char* name) const { return *store_.getState().list(name); }
  // The result of findById is dereferenced unchecked, so the id must come from the current sales
  // list. The caller gets a Json of its own to edit.
  Json sale(const std::string& id) const { return toJson(*findById(store_.getState().list("sales"), id)); }

  void addParty() {
    // Values repeat and nearly repeat on purpose: "Ravi" and "ravi " differ in case and a trailing
    // space, and two phones share their last ten digits. This puts the matching of bills to
    // parties under strain.
    static const std::vector<std::string> names = {"Ravi", "Sita", "Anil", "Mohan", "ravi ", "Gupta Stores"};
    static const std::vector<std::string> phones = {"", "9876543210", "+91 98765-43210", "9000000001", "9000000002"};
    Json party = {{"name", any(names)}, {"phone", any(phones)}, {"createdDate", "2025-01-0" + std::to_string(between(1, 9))}};
    if (between(0, 1)) party["openingBalance"] = paise(0, 2000);
    ASSERT_TRUE(crmAdd(store_, party).ok());
    log_.push_back("party " + party.dump());
  }

  // A buyer as a bill names it: a party's name and phone, or the name alone.
  Json buyer() {
    const Records parties = list("contacts");
    const Value& p = *parties[static_cast<size_t>(between(0, static_cast<int>(parties.size()) - 1))];
    // The phone is kept three times in four; otherwise the bill carries only the name.
    return {{"customer", textField(p, "name")}, {"custPhone", between(0, 3) ? textField(p, "phone") : ""}};
  }

  Json payment(double amount) {
    Json p = {{"amount", amount}, {"mode", "cash"}};
    // A third of payments are cheques. A quarter of the rest, one in six overall, are tds, and the
    // remaining half stay cash.
    if (between(0, 2) == 0) {
      p["mode"] = "cheque";
      p["cheque"] = {{"no", std::to_string(between(100000, 999999))}};
    } else if (between(0, 3) == 0) {
      p["mode"] = "tds";
      p["section"] = "194C";
    }
    return p;
  }

  std::vector<std::string> creditSales(bool open) const {
    std::vector<std::string> out;
    for (const auto& s : list("sales"))
      if (textField(*s, "mode") == "credit" && (!open || saleBalance(*s) > 0)) out.push_back(textField(*s, "id"));
    return out;
  }

  // Money went back against the sale: changing what it was paid with after
  // that is left out (see the note in docs/architecture.md, "Party ledger").
  bool refunded(const std::string& saleId) const {
    // Only a note with a refund above 0 counts. A return that merely lowered the balance leaves
    // the sale's payments open to change.
    for (const auto& n : list("creditNotes"))
      if (textField(*n, "saleId") == saleId && figureOf(*n, "refund") > 0) return true;
    return false;
  }

  void step() {
    // Ten equal draws, two of them credit sales. A step with nothing to act on changes and logs
    // nothing, so 25 steps may leave fewer lines.
    switch (between(0, 9)) {
      case 0:
      case 1: {
        Json s = buyer();
        s.update({{"amount", paise(1, 3000)}, {"mode", "credit"}, {"date", date()}});
        addSale(store_, s);
        log_.push_back("credit sale " + s.dump());
        break;
      }
      case 2: {
        Json s = buyer();
        s.update({{"amount", paise(1, 1000)}, {"mode", between(0, 1) ? "cash" : "upi"}, {"date", date()}});
        addSale(store_, s);
        log_.push_back("cash sale " + s.dump());
        break;
      }
      case 3: {
        const auto open = creditSales(true);
        if (open.empty()) break;
        const std::string id = any(open);
        // The bill's form takes at most what is open on the bill.
        const double amount = paise(0.01, saleBalance(*makeRecord(sale(id))));
        auto checked = paymentFromPage(payment(amount), store_.today());
        ASSERT_TRUE(checked.ok()) << checked.error();
        FieldChanges changes;
        addSalePaymentInto(store_, changes, id, checked.value());
        store_.commit(changes);
        log_.push_back("part payment " + std::to_string(amount) + " on " + id);
        break;
      }
      case 4: {
        const Records parties = list("contacts");
        const std::string id = textField(*parties[static_cast<size_t>(between(0, static_cast<int>(parties.size()) - 1))], "id");
        // The amount ignores what the party owes, so a receipt can be larger than all its open
        // bills.
        const double amount = paise(1, 4000);
        auto left = receivePartyPayment(store_, id, payment(amount));
        ASSERT_TRUE(left.ok()) << left.error();
        log_.push_back("receipt " + std::to_string(amount) + " from " + id);
        break;
      }
      case 5: chequeStep(); break;
      case 6: returnStep(); break;
      case 7: {
        const Records parties = list("contacts");
        // Two draws in three are skipped, which keeps merges rare, and a lone party is never
        // merged.
        if (parties.size() < 2 || between(0, 2)) break;
        const std::string a = textField(*parties[0], "id"), b = textField(*parties[1], "id");
        ASSERT_TRUE(mergeContacts(store_, a, b).ok());
        log_.push_back("merge " + b + " into " + a);
        break;
      }
      case 8: {
        const auto open = creditSales(true);
        if (open.empty()) break;
        const std::string id = any(open);
        updateSale(store_, id, {{"collected", true}, {"collectedMode", "Cash"}, {"collectedDate", date()}});
        log_.push_back("collected " + id);
        break;
      }
      case 9: {
        // Settled bills are included, since a paid bill still has payments to remove.
        const auto sales = creditSales(false);
        if (sales.empty()) break;
        const std::string id = any(sales);
        const Json s = sale(id);
        if (!s.contains("payments") || s["payments"].empty() || refunded(id)) break;
        // The id is copied into a string before the temporary vector goes away.
        const std::string pay = any(std::vector<Json>(s["payments"].begin(), s["payments"].end()))["id"];
        removeSalePayment(store_, id, pay);
        log_.push_back("removed payment " + pay + " of " + id);
        break;
      }
    }
  }

  void chequeStep() {
    std::vector<std::string> keys;
    auto collect = [&](const Value* payments, const std::string& saleId) {
      if (!payments || !payments->is_array()) return;
      for (const Value& p : *payments) {
        const Value* cheque = field(p, "cheque");
        if (!cheque || textField(*cheque, "status") != "pending") continue;
        if (!saleId.empty() && refunded(saleId)) continue;
        // Shares of one receipt carry the same group, so the key stands for the whole cheque. It
        // may be listed several times, which only makes it likelier to be drawn.
        keys.push_back(textField(p, "group").empty() ? textField(p, "id") : textField(p, "group"));
      }
    };
    for (const auto& s : list("sales")) collect(field(*s, "payments"), textField(*s, "id"));
    // Opening payments belong to no sale; the empty id skips the refund test.
    for (const auto& c : list("contacts")) collect(field(*c, "openingPayments"), "");
    if (keys.empty()) return;
    const std::string key = any(keys);
    // A receipt's cheque may have gone to a bill with a refunded return too.
    for (const auto& s : list("sales"))
      if (const Value* payments = field(*s, "payments"); payments && payments->is_array())
        for (const Value& p : *payments)
          if (textField(p, "group") == key && refunded(textField(*s, "id"))) return;
    const bool bounce = between(0, 1);
    // Half the cheques bounce, one in eight clears through markBanked and three in eight through
    // setChequeStatus. Both ways of clearing are logged as "cleared".
    if (between(0, 3) == 0 && !bounce) {
      ASSERT_TRUE(markBanked(store_, Json::array({{{"key", key}, {"bankDate", "2025-06-15"}}})).ok());
    } else {
      ASSERT_TRUE(setChequeStatus(store_, key, bounce ? "bounced" : "cleared", "2025-06-15").ok());
    }
    log_.push_back(std::string(bounce ? "bounced " : "cleared ") + key);
  }

  // A return written as the returns' store writes it: what the bill still
  // owed comes off the udhar, the rest is paid back.
  void returnStep() {
    std::vector<std::string> ids;
    // Cash sales can be returned too. Requiring more than 0.01 left keeps the range drawn below
    // from turning upside down.
    for (const auto& s : list("sales"))
      if (figureOf(*s, "amount") - figureOf(*s, "returned") > 0.01) ids.push_back(textField(*s, "id"));
    if (ids.empty()) return;
    const std::string id = any(ids);
    Json s = sale(id);
    const double total = paise(0.01, figureOf(s, "amount") - figureOf(s, "returned"));
    // With 300 still owed, a return of 500 refunds 200 and a return of 200 refunds nothing. The
    // balance is taken before "returned" is raised below.
    const double refund = std::max(0.0, round2(total - saleBalance(s)));
    // Braced lists are evaluated left to right, so the increment comes first and both fields get
    // the same number, as in cn_1 and CN-1.
    Json note = {{"id", "cn_" + std::to_string(++notes_)}, {"no", "CN-" + std::to_string(notes_)}, {"date", date()},
                 {"saleId", id}, {"customer", textField(s, "customer")}, {"custPhone", textField(s, "custPhone")},
                 {"total", total}, {"refund", refund}};
    if (refund > 0) note["refundMode"] = "cash";
    s["returned"] = round2(figureOf(s, "returned") + total);
    // The note and the changed sale go in one commit, so the store is never left with one and not
    // the other.
    store_.commit({{"creditNotes", Field::of(prepend(store_.getState().list("creditNotes"), makeRecord(note)))},
                   {"sales", Field::of(*replaceById(store_.getState().list("sales"), id, [&](const Value&) { return s; }))}});
    log_.push_back("return " + note.dump());
  }

  // Members are initialised in the order declared, so the clock, random source and timers must
  // stay above the store built from them.
  FixedClock clock_{1749969000000};
  SeededRandom random_;
  ManualTimers timers_;
  Store store_{clock_, random_, timers_};
  std::mt19937 pick_;
  int notes_ = 0;
  std::vector<std::string> log_;
};

TEST(PartyLedgerProperty, EveryPartysLedgerEndsAtItsDue) {
  for (uint64_t seed = 1; seed <= 250; ++seed) {
    // Each seed gets a fresh store, so a failing history can be replayed alone from the seed in
    // its trace.
    History h(seed);
    h.run(25);
    std::string trace = "seed " + std::to_string(seed) + ":";
    for (const auto& line : h.log()) trace += "\n  " + line;
    h.expectLedgersEndAtTheDue(trace);
    // A failed ASSERT inside a step only returns from that helper and the history goes on; this
    // check catches those failures too.
    if (::testing::Test::HasFailure()) break;  // one history's story is enough to read
  }
}

}  // namespace
}  // namespace brisko
