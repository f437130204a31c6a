// The party ledger through the registry, as the khata's screens call it:
// receipts spread over the opening due and the bills, cheques that bounce
// or clear, merging a party saved twice, the party list with its
// collections, and the ledger's maths on the edge cases shops meet.
#include <gtest/gtest.h>

#include "billing/party/ledger.hpp"
#include "billing/sales.hpp"
#include "core/records.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

// Drives the party ledger end to end: parties and bills are set up, money is received against
// them, and the stored records, the rebuilt ledger and the activity log are then compared. A
// receipt leaves payments on the bills and openingPayments on the party, tied together by a shared
// group, and cheque operations later find it by that group. Many tests check that the ledger's
// last running balance equals the due, so the rows and the total must change together. Other tests
// hand plain JSON to the calculations. Dates without an explicit day come from the fixed clock,
// 2025-06-15.
struct Khata : PageOnOpenBusiness {
  Khata() : PageOnOpenBusiness(23) {
    store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}, {"upiId", "sharma@okaxis"}})}});
  }
  std::string party(Json fields) { return page.ok("crmAdd", {std::move(fields)}).get<std::string>(); }
  // A credit bill as every bill form saves it (addSale), on a given date.
  std::string bill(const std::string& customer, const std::string& phone, double amount, const std::string& date,
                   const std::string& mode = "credit") {
    return addSale(store, {{"customer", customer}, {"custPhone", phone}, {"amount", amount}, {"mode", mode},
                           {"date", date}, {"lines", Json::array()}});
  }
  // The lookup is dereferenced without a check, so the id must belong to a stored sale. contact()
  // below returns null instead, which lets a test show that a party is gone.
  Json sale(const std::string& id) const { return toJson(*findById(store.getState().list("sales"), id)); }
  Json contact(const std::string& id) const {
    const RecordPtr c = findById(store.getState().list("contacts"), id);
    return c ? toJson(*c) : Json(nullptr);
  }
  double balance(const std::string& saleId) const { return saleBalance(*findById(store.getState().list("sales"), saleId)); }
  Json khata(const std::string& id) { return page.ok("partyKhata", {id}); }
  // The balance of the last ledger row, or 0 for a party with no rows. Tests set it beside the due
  // to show that the rows add up to the same figure.
  static double closing(const Json& khata) {
    const Json& ledger = khata["ledger"];
    return ledger.empty() ? 0 : ledger.back()["balance"].get<double>();
  }
  // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
  size_t entries(std::string_view action) const {
    size_t n = 0;
    for (const auto& e : *store.getState().list("auditLogs")) n += textField(*e, "action") == action;
    return n;
  }
  // Returns the first match from the front, which is the newest entry because the log is held
  // newest first. Gives null when no entry has the action.
  Json newest(std::string_view action) const {
    for (const auto& e : *store.getState().list("auditLogs"))
      if (textField(*e, "action") == action) return toJson(*e);
    return nullptr;
  }
  // The receipt group of the newest payment of a sale.
  std::string groupOf(const std::string& saleId) const { return sale(saleId)["payments"].back()["group"]; }
};

TEST_F(Khata, AReceiptSettlesTheOpeningDueThenTheOlderBillAndLeavesTheRestOpenOnTheNewer) {
  const std::string id = party({{"name", "Gupta Stores"}, {"phone", "9876543210"}, {"openingBalance", 300},
                                {"createdDate", "2025-01-10"}});
  // The later bill is created first on purpose, so the test can tell settling by bill date from
  // settling by order of creation.
  const std::string newer = bill("Gupta Stores", "9876543210", 800, "2025-05-20");
  const std::string older = bill("Gupta Stores", "9876543210", 500, "2025-05-02");
  EXPECT_EQ(khata(id)["due"], 1600);

  // The due is 300 + 800 + 500 = 1600. The 1500 pays the opening 300, then the 500 of 2 May, and
  // the remaining 700 goes to the 800 bill, leaving 100. The amount is passed as text here, as a
  // form field would hold it, and as a number further down.
  const Json got = page.ok("receiveFromParty", {id, {{"amount", "1500"}, {"mode", "cash"}}});
  EXPECT_EQ(got["recorded"], 1500);
  EXPECT_EQ(got["leftOver"], 0);
  const Json opening = contact(id)["openingPayments"];
  ASSERT_EQ(opening.size(), 1u);
  EXPECT_EQ(opening[0]["amount"], 300);
  EXPECT_EQ(sale(older)["payments"][0]["amount"], 500);
  EXPECT_EQ(sale(older)["collected"], true);
  EXPECT_EQ(sale(newer)["payments"][0]["amount"], 700);
  EXPECT_EQ(balance(newer), 100);
  // One receipt: every part carries the same group.
  EXPECT_EQ(opening[0]["group"], sale(older)["payments"][0]["group"]);
  EXPECT_EQ(opening[0]["group"], sale(newer)["payments"][0]["group"]);
  // The receipt had three parts, but the one against the opening balance is not a payment of a
  // sale and adds no entry under this action.
  EXPECT_EQ(entries("sale.payment"), 2u);  // one per bill

  const Json k = khata(id);
  EXPECT_EQ(k["due"], 100);
  EXPECT_EQ(closing(k), 100);
  EXPECT_EQ(k["ledger"][0]["ref"], "Opening balance");
  // A bill without a number of its own is shown by the last six characters of its id.
  EXPECT_EQ(k["ledger"][1]["ref"], "Sale " + older.substr(older.size() - 6));  // by date after the opening
  // Rows 0 to 2 are the opening balance and the two bills. The receipt is dated 15 June, after
  // both bills, so its parts start at row 3.
  EXPECT_EQ(k["ledger"][3]["ref"], "CASH · opening");
  EXPECT_EQ(k["ledger"][3]["credit"], 300);

  // Money above the due is not recorded, and the answer says how much.
  const Json more = page.ok("receiveFromParty", {id, {{"amount", 250}, {"mode", "upi"}}});
  // Only 100 is still owed, so 100 of the 250 is recorded and 150 is handed back as leftOver.
  EXPECT_EQ(more["recorded"], 100);
  EXPECT_EQ(more["leftOver"], 150);
  EXPECT_EQ(khata(id)["due"], 0);
}

TEST_F(Khata, BillsOfOneDateAreSettledInTheOrderTheyWereMade) {
  const std::string id = party({{"name", "Verma"}, {"phone", "9000000001"}});
  const std::string first = bill("Verma", "9000000001", 300, "2025-06-01");
  const std::string second = bill("Verma", "9000000001", 300, "2025-06-01");
  // The dates are equal, so the order of creation decides: 300 closes the first bill and the
  // remaining 100 brings the second from 300 down to 200.
  page.ok("receiveFromParty", {id, {{"amount", 400}, {"mode", "cash"}}});
  EXPECT_EQ(balance(first), 0);
  EXPECT_EQ(balance(second), 200);
}

TEST_F(Khata, ABouncedChequeRestoresTheBalanceAndTheLedgerShowsTheBounce) {
  const std::string id = party({{"name", "Mehta"}, {"phone", "9811111111"}});
  const std::string s = bill("Mehta", "9811111111", 1000, "2025-06-01");
  const Json got = page.ok("receiveFromParty",
                           {id, {{"amount", 1000}, {"mode", "cheque"}, {"cheque", {{"no", "123456"}, {"bank", " SBI "}}}}});
  EXPECT_EQ(got["chequeNo"], "123456");
  // The bill counts as collected as soon as the cheque is taken, even though the cheque is still
  // pending. That is why a bounce has to reopen it.
  EXPECT_EQ(sale(s)["collected"], true);
  EXPECT_EQ(sale(s)["payments"][0]["cheque"]["bank"], "SBI");
  EXPECT_EQ(khata(id)["ledger"][1]["ref"], "CHEQUE · Chq 123456 (not cleared)");

  // The cheque is addressed by its receipt group, not by its number or by the bill.
  EXPECT_EQ(page.ok("setChequeStatus", {groupOf(s), "bounced", "2025-06-15"}), true);
  EXPECT_EQ(balance(s), 1000) << sale(s);
  EXPECT_EQ(sale(s)["collected"], false);
  EXPECT_FALSE(sale(s).contains("collectedMode"));
  const Json k = khata(id);
  // The bounce does not remove the payment row. It adds a debit row of its own, so the running
  // balance goes 1000, 0, 1000 and the history of the cheque stays readable.
  ASSERT_EQ(k["ledger"].size(), 3u);
  EXPECT_EQ(k["ledger"][1]["ref"], "CHEQUE · Chq 123456");
  EXPECT_EQ(k["ledger"][2]["kind"], "bounce");
  EXPECT_EQ(k["ledger"][2]["ref"], "Cheque 123456 bounced");
  EXPECT_EQ(k["ledger"][2]["date"], "2025-06-15");
  EXPECT_EQ(k["ledger"][2]["debit"], 1000);
  EXPECT_EQ(closing(k), 1000);
  EXPECT_EQ(k["due"], 1000);
  const Json entry = newest("cheque.bounced");
  EXPECT_EQ(entry["outcome"], "failure");
  EXPECT_EQ(entry["summary"], "Cheque of ₹1,000 (Mehta) bounced on 2025-06-15");

  // A bounced cheque is never changed again, nor banked.
  EXPECT_EQ(page.ok("setChequeStatus", {groupOf(s), "cleared", "2025-06-11"}), false);
  // markBanked answers with the number of receipts it changed, so 0 means the bounced cheque was
  // passed over.
  EXPECT_EQ(page.ok("markBanked", {Json::array({{{"key", groupOf(s)}, {"bankDate", "2025-06-12"}}})}), 0);
  EXPECT_FALSE(sale(s)["payments"][0].contains("bankDate"));
}

TEST_F(Khata, AnInvoicesPaidAmountFollowsItsSalesPaymentsAndBounces) {
  const std::string id = party({{"name", "Nair"}, {"phone", "9899999999"}});
  const std::string s = addSale(store, {{"customer", "Nair"}, {"custPhone", "9899999999"}, {"amount", 500},
                                        {"mode", "credit"}, {"date", "2025-06-01"}, {"invoiceId", "inv_1"}});
  // The sale and the invoice point at each other, through invoiceId on one and saleId on the
  // other. The invoice is put in the store directly, with nothing paid yet.
  store.setState({{"invoices", Field::of(makeList({makeRecord(Json{{"id", "inv_1"}, {"saleId", s}, {"paidAmount", 0}})}))}});
  // Looks the invoice up afresh on each call, so the figure reflects the latest change and not the
  // record as it was first stored.
  auto paid = [&] { return toJson(*findById(store.getState().list("invoices"), "inv_1"))["paidAmount"]; };
  page.ok("receiveFromParty", {id, {{"amount", 200}, {"mode", "cheque"}, {"cheque", {{"no", "111111"}}}}});
  EXPECT_EQ(paid(), 200);
  page.ok("addSalePayment", {s, {{"amount", 300}, {"mode", "cash"}}});
  EXPECT_EQ(paid(), 500);
  // payments[0] is the cheque, since later payments are appended. groupOf would name the cash
  // payment here. With the 200 taken back, paidAmount falls from 500 to 300 and the bill owes 200
  // again.
  page.ok("setChequeStatus", {sale(s)["payments"][0]["group"], "bounced", ""});
  EXPECT_EQ(paid(), 300);
  EXPECT_EQ(balance(s), 200);
}

TEST_F(Khata, AClearedOrBankedChequeGetsItsBankDate) {
  const std::string id = party({{"name", "Iyer"}, {"phone", "9822222222"}});
  const std::string a = bill("Iyer", "9822222222", 400, "2025-06-01");
  page.ok("receiveFromParty", {id, {{"amount", 400}, {"mode", "cheque"}, {"cheque", {{"no", "654321"}}}}});
  // First of two ways to clear a cheque: setting its status also writes the bank date on the
  // payment.
  EXPECT_EQ(page.ok("setChequeStatus", {groupOf(a), "cleared", "2025-06-05"}), true);
  EXPECT_EQ(sale(a)["payments"][0]["bankDate"], "2025-06-05");
  EXPECT_EQ(sale(a)["collected"], true);
  EXPECT_EQ(newest("cheque.cleared")["outcome"], "success");

  const std::string b = bill("Iyer", "9822222222", 250, "2025-06-02");
  page.ok("receiveFromParty", {id, {{"amount", 250}, {"mode", "cheque"}, {"cheque", {{"no", "777777"}}}}});
  // The other way round: markBanked is given a bank date and sets the cheque itself to cleared on
  // that day. Both ways must leave the status and the bank date in agreement.
  EXPECT_EQ(page.ok("markBanked", {Json::array({{{"key", groupOf(b)}, {"bankDate", "2025-06-07"}}})}), 1);
  EXPECT_EQ(sale(b)["payments"][0]["cheque"]["status"], "cleared");
  EXPECT_EQ(sale(b)["payments"][0]["cheque"]["on"], "2025-06-07");
  EXPECT_EQ(sale(b)["payments"][0]["bankDate"], "2025-06-07");
}

TEST_F(Khata, ABadChequeNumberIsRefusedWithTheSentenceAndRecordsNothing) {
  const std::string id = party({{"name", "Khan"}, {"phone", "9833333333"}});
  bill("Khan", "9833333333", 500, "2025-06-01");
  // Keeps the state from before the refusal. The lists are compared by handle afterwards, so even
  // a rewrite with equal contents would fail the test.
  const State before = store.getState();
  EXPECT_EQ(page.refused("receiveFromParty", {id, {{"amount", 500}, {"mode", "cheque"}, {"cheque", {{"no", "12345"}}}}}),
            "Cheque number is the 6 digits at the bottom left of the cheque.");
  EXPECT_EQ(store.getState().list("sales"), before.list("sales"));
  EXPECT_EQ(store.getState().list("auditLogs"), before.list("auditLogs"));

  // The number is reduced to its digits and cut to six before its length is checked, so 12-34-56
  // and 1234567 both give 123456, while 12345 is refused. A date must be in year-month-day form,
  // and one after 2025-06-15 makes the cheque post-dated; that day itself does not.
  const struct {
    const char* no;
    const char* date;
    const char* kept;  // null when refused
    bool postDated;
  } cases[] = {
      {"12345", "", nullptr, false},
      {"", "", nullptr, false},
      {"123456", "", "123456", false},
      {"12-34-56", "2025-06-15", "123456", false},  // digits only
      {"1234567", "", "123456", false},              // at most six are kept
      {"123456", "2025-07-01", "123456", true},
      {"123456", "15/06/2025", nullptr, false},
  };
  for (const auto& c : cases) {
    const Json read = page.ok("chequeOf", {{{"no", c.no}, {"date", c.date}, {"bank", ""}}});
    SCOPED_TRACE(std::string(c.no) + " " + c.date);
    EXPECT_EQ(read["postDated"], c.postDated);
    if (!c.kept) {
      // The answer carries either a cheque or an error, so a refused case has no cheque to look at
      // and the loop moves on.
      EXPECT_FALSE(read.contains("cheque"));
      EXPECT_TRUE(read.contains("error"));
      continue;
    }
    EXPECT_EQ(read["cheque"]["no"], c.kept);
    EXPECT_EQ(read["cheque"]["status"], "pending");
    // A case with an empty date expects the clock's day. The test on the first character tells an
    // empty string from a filled one.
    EXPECT_EQ(read["cheque"]["date"], *c.date ? c.date : "2025-06-15");
    EXPECT_FALSE(read["cheque"].contains("bank"));
  }
}

TEST_F(Khata, MergingSumsOpeningBalancesAndMovesEverySalePaymentAndNote) {
  const std::string kept = party({{"name", "Sharma Kirana"}, {"phone", "9876543210"}, {"openingBalance", 200},
                                  {"tags", "retail, old"}, {"createdDate", "2025-01-01"}});
  const std::string gone = party({{"name", "Sharma Kirana Store"}, {"phone", "9123456789"}, {"openingBalance", 150.5},
                                  {"gstin", "27AAPFU0939F1ZV"}, {"tags", "old , wholesale"}, {"notes", "Back gate"},
                                  {"createdDate", "2025-02-01"}});
  const std::string s = bill("Sharma Kirana Store", "9123456789", 400, "2025-05-01");
  page.ok("receiveFromParty", {gone, {{"amount", 250}, {"mode", "upi"}}});  // 150.5 opening, 99.5 the bill
  // A return against the bill, as the returns' store writes it.
  const Json note = {{"id", "cn_1"}, {"no", "CN-0001"}, {"date", "2025-05-05"}, {"saleId", s},
                     {"customer", "Sharma Kirana Store"}, {"custPhone", "9123456789"}, {"total", 50}, {"refund", 0}};
  Json returned = sale(s);
  returned["returned"] = 50;
  // replaceById gives back something to dereference, so the sale must exist at this point. The
  // return of 50 is written in two places, on the sale and as a credit note, and both have to be
  // set for the due and the ledger to agree.
  store.setState({{"creditNotes", Field::of(makeList({makeRecord(note)}))},
                  {"sales", Field::of(*replaceById(store.getState().list("sales"), s, [&](const Value&) { return returned; }))}});
  // 200 for the kept party, and 150.5 + 400 - 250 - 50 = 250.5 for the other, so 450.5 together.
  // Merging must neither create nor lose any of it.
  const double dueBefore = khata(kept)["due"].get<double>() + khata(gone)["due"].get<double>();

  EXPECT_EQ(page.ok("mergeContacts", {kept, gone}), true);
  EXPECT_EQ(contact(gone), nullptr);
  const Json merged = contact(kept);
  EXPECT_EQ(merged["openingBalance"], 350.5);
  EXPECT_EQ(merged["openingPayments"].size(), 1u);
  // The kept party had no GSTIN or notes, so it takes them from the other one. Where both have a
  // value, as with the phone, its own stays.
  EXPECT_EQ(merged["gstin"], "27AAPFU0939F1ZV");
  EXPECT_EQ(merged["phone"], "9876543210");
  // The two tag lists are joined after trimming, and "old", which is in both, appears once.
  EXPECT_EQ(merged["tags"], "retail, old, wholesale");
  EXPECT_EQ(merged["notes"], "Back gate");
  // Bills are matched to a party by phone or name, so the merge has to rewrite both on the sale
  // and on the credit note, or they would no longer belong to anyone.
  EXPECT_EQ(sale(s)["customer"], "Sharma Kirana");
  EXPECT_EQ(sale(s)["custPhone"], "9876543210");
  EXPECT_EQ(sale(s)["payments"].size(), 1u);
  EXPECT_EQ(toJson(*(*store.getState().list("creditNotes"))[0])["custPhone"], "9876543210");

  const Json k = khata(kept);
  EXPECT_EQ(k["due"], dueBefore);
  EXPECT_EQ(k["due"], 200 + 400 - 99.5 - 50);
  EXPECT_EQ(closing(k), k["due"]);
  bool returnShown = false;
  for (const auto& e : k["ledger"]) returnShown |= e["ref"] == "Return CN-0001";
  EXPECT_TRUE(returnShown);
  EXPECT_EQ(newest("crm.contacts_merge")["summary"], "Merged duplicate party \"Sharma Kirana Store\" into \"Sharma Kirana\"");
}

TEST_F(Khata, PartiesMatchByTheLastTenDigitsElseByName) {
  const struct {
    const char* partyName;
    const char* partyPhone;
    const char* customer;
    const char* custPhone;
    bool matches;
  } cases[] = {
      {"Ravi", "+91 98765-43210", "Someone else", "9876543210", true},
      {"Ravi", "9876543210", "Ravi", "9876543211", false},  // phones decide when both have one
      {" ravi ", "", "RAVI", "9876543210", true},
      {"Ravi", "9876543210", "ravi", "", true},
      {"", "", "", "", false},
  };
  for (const auto& c : cases) {
    // Phones are compared by their last ten digits, so +91 98765-43210 and 9876543210 are the same
    // number. Names are compared trimmed and without regard to case, and decide when either side
    // has no phone.
    const RecordPtr p = makeRecord(Json{{"name", c.partyName}, {"phone", c.partyPhone}});
    EXPECT_EQ(isPartySale(*p, Json{{"customer", c.customer}, {"custPhone", c.custPhone}}), c.matches)
        << c.partyName << "/" << c.partyPhone << " vs " << c.customer << "/" << c.custPhone;
  }

  const Json parties = Json::array({
      {{"id", "a"}, {"name", "Ravi"}, {"phone", "+91 98765-43210"}, {"createdDate", "2025-01-01"}},
      {{"id", "b"}, {"name", "Anil"}, {"phone", "9876543210"}, {"createdDate", "2024-01-01"}, {"gstin", "X"}},
      {{"id", "c"}, {"name", "Sita"}, {"phone", "9000000001"}},
      {{"id", "d"}, {"name", "sita "}, {"phone", "9000000002"}},  // same name, other phone: two people
      {{"id", "e"}, {"name", "Mohan"}, {"phone", ""}, {"createdDate", "2025-03-01"}},
      {{"id", "f"}, {"name", "mohan"}, {"phone", "9000000003"}, {"createdDate", "2025-02-01"}},
  });
  // a and b share a phone although their names differ. e and f share a name and one of them has no
  // phone. In both pairs the party created earlier comes first: b from 2024 before a, and f from
  // February before e.
  EXPECT_EQ(page.ok("duplicateParties", {parties}), Json::parse(R"([["b","a"],["f","e"]])"));
}

TEST_F(Khata, CollectionsCountLateDueTodayAndThisWeek) {
  // The due date is the bill date plus the credit days. 6 May plus 30 days is 5 June, ten days
  // before 15 June, so it is late by 10. 23 May gives 22 June, the last day that still counts as
  // this week, and 24 May gives 23 June, which falls outside.
  const struct {
    const char* billDate;
    double creditDays;
    double overdue, dueToday, dueWeek;
    long lateDays;
  } cases[] = {
      {"2025-05-06", 30, 500, 0, 0, 10},  // 40 days old on 30 days' credit
      {"2025-05-16", 30, 0, 500, 0, 0},   // due today: not also "this week"
      {"2025-05-19", 30, 0, 0, 500, 0},
      {"2025-05-23", 30, 0, 0, 500, 0},  // today + 7
      {"2025-05-24", 30, 0, 0, 0, 0},
      {"2025-06-14", 0, 500, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const Json party = {{"name", "Ravi"}, {"creditDays", c.creditDays}};
    const Json sales = Json::array({{{"customer", "Ravi"}, {"mode", "credit"}, {"amount", 500}, {"date", c.billDate}}});
    const Json got = page.ok("collectionOf", {party, sales, "2025-06-15"});
    SCOPED_TRACE(c.billDate);
    // The whole 500 is due in each case, also when the credit period is still running. The other
    // figures just say how pressing it is.
    EXPECT_EQ(got["due"], 500);
    EXPECT_EQ(got["overdue"], c.overdue);
    EXPECT_EQ(got["dueToday"], c.dueToday);
    EXPECT_EQ(got["dueWeek"], c.dueWeek);
    EXPECT_EQ(got["lateDays"], c.lateDays);
  }
}

TEST_F(Khata, AgeingBucketsByWholeDaysSinceTheBill) {
  // The amounts are powers of two, so a bucket's sum shows exactly which bills went into it. The
  // dates sit on both sides of each limit: 30 and 31 days old, 60 and 61, 90 and 91.
  Json sales = Json::array();
  for (const auto& [date, amount] : std::vector<std::pair<const char*, double>>{
           {"2025-05-16", 1}, {"2025-05-15", 2}, {"2025-04-16", 4}, {"2025-04-15", 8}, {"2025-03-17", 16}, {"2025-03-16", 32}})
    sales.push_back({{"mode", "credit"}, {"amount", amount}, {"date", date}});
  // The last two arguments are an opening due of 64 and its date. It is older than 90 days, so the
  // last bucket holds 32 + 64 = 96, beside 2 + 4 = 6 and 8 + 16 = 24 in the middle ones.
  const Json got = page.ok("ageing", {sales, "2025-06-15", 64, "2024-01-01"});
  EXPECT_EQ(got, Json::parse(R"({"d0_30":1,"d31_60":6,"d61_90":24,"d90p":96})"));
}

TEST_F(Khata, TheReminderSaysWhatIsLateAndHowToPay) {
  const Json business = {{"name", "Sharma Traders"}, {"upiId", "sharma@okaxis"}};
  const Json late = {{"due", 1500}, {"overdue", 500}, {"dueToday", 0}, {"dueWeek", 0}, {"lateDays", 10}};
  EXPECT_EQ(page.ok("reminderText", {"Ramesh", 1500, late, business}),
            "Namaste Ramesh ji,\nPayment reminder from *Sharma Traders*.\n\nBalance due: *₹1,500*\n"
            "₹500 of it is 10 days past due.\n\nPay by UPI: sharma@okaxis\n\nPlease ignore if already paid. Thank you.");
  // This name already ends in Ji, so after trimming no second one is added. The empty business
  // makes the sender "us" and leaves out the UPI line.
  const Json week = {{"due", 200}, {"overdue", 0}, {"dueToday", 0}, {"dueWeek", 200}, {"lateDays", 0}, {"nextDue", "2025-06-20"}};
  EXPECT_EQ(page.ok("reminderText", {" Gupta Ji ", 200, week, Json::object()}),
            "Namaste Gupta Ji,\nPayment reminder from *us*.\n\nBalance due: *₹200*\n₹200 falls due on 20 Jun 2025.\n\n"
            "Please ignore if already paid. Thank you.");
}

TEST_F(Khata, ACollectedSaleWithAReturnEndsAtWhatIsOwed) {
  // 1,000 on credit, 300 came back off the udhar, 700 paid: nothing is owed.
  const std::string id = party({{"name", "Das"}, {"phone", "9844444444"}});
  const std::string s = bill("Das", "9844444444", 1000, "2025-06-01");
  Json returned = sale(s);
  returned["returned"] = 300;
  const Json note = {{"id", "cn_1"}, {"no", "CN-0001"}, {"date", "2025-06-02"}, {"saleId", s},
                     {"customer", "Das"},  {"custPhone", "9844444444"}, {"total", 300}, {"refund", 0}};
  store.setState({{"creditNotes", Field::of(makeList({makeRecord(note)}))},
                  {"sales", Field::of(*replaceById(store.getState().list("sales"), s, [&](const Value&) { return returned; }))}});
  // 700 is enough to collect a bill of 1000 because the 300 returned already came off it.
  page.ok("addSalePayment", {s, {{"amount", 700}, {"mode", "cash"}}});
  EXPECT_EQ(sale(s)["collected"], true);
  Json k = khata(id);
  EXPECT_EQ(k["due"], 0);
  EXPECT_EQ(closing(k), 0);

  // Paid in part, marked collected, then a return paid back in cash.
  const std::string t = bill("Das", "9844444444", 1000, "2025-06-03");
  page.ok("addSalePayment", {t, {{"amount", 700}, {"mode", "upi"}}});
  // Marking the bill collected accounts for the 300 that the UPI payment left open, so the bill is
  // fully settled before the goods come back.
  page.ok("collectCredit", {t, "Cash"});
  Json back = sale(t);
  back["returned"] = 300;
  Records notes = *store.getState().list("creditNotes");
  // The new note goes in front of a copy of the list, which keeps the first note. Replacing the
  // list with this note alone would drop the first return from the party's ledger.
  notes.insert(notes.begin(), makeRecord(Json{{"id", "cn_2"}, {"no", "CN-0002"}, {"date", "2025-06-04"}, {"saleId", t},
                                               {"customer", "Das"}, {"custPhone", "9844444444"}, {"total", 300},
                                               {"refund", 300}, {"refundMode", "cash"}}));
  store.setState({{"creditNotes", Field::of(makeList(std::move(notes)))},
                  {"sales", Field::of(*replaceById(store.getState().list("sales"), t, [&](const Value&) { return back; }))}});
  // The second bill adds 1000, less 700 and 300 received, less 300 returned, plus 300 refunded,
  // which is 0. The refund needs its own debit row, or the party would seem to be 300 in credit.
  k = khata(id);
  EXPECT_EQ(k["due"], 0);
  EXPECT_EQ(closing(k), 0);
  EXPECT_TRUE(std::any_of(k["ledger"].begin(), k["ledger"].end(),
                          [](const Json& e) { return e["ref"] == "Refund CASH · CN-0002" && e["debit"] == 300; }));
}

TEST_F(Khata, APaymentRemovedOrUndoneReopensTheBill) {
  const std::string id = party({{"name", "Roy"}, {"phone", "9855555555"}});
  const std::string s = bill("Roy", "9855555555", 600, "2025-06-01");
  const std::string pay = page.ok("addSalePayment", {s, {{"amount", 600}, {"mode", "bank"}}}).get<std::string>();
  EXPECT_EQ(sale(s)["collected"], true);
  EXPECT_EQ(newest("sale.payment")["summary"], "Received ₹600 (bank) from Roy against sale #" + s.substr(s.size() - 6));

  // The undo is asked for by the id of the log entry, not of the payment. It takes the payment off
  // the bill, reopens it and logs the removal as an entry of its own.
  page.ok("undoActivity", {newest("sale.payment")["id"]});
  EXPECT_EQ(sale(s)["payments"].size(), 0u);
  EXPECT_EQ(sale(s)["collected"], false);
  EXPECT_EQ(entries("sale.payment_remove"), 1u);
  EXPECT_EQ(khata(id)["due"], 600);

  EXPECT_EQ(page.ok("addSalePayment", {"sale_none", {{"amount", 5}}}), "");  // an unknown bill is ignored
  EXPECT_EQ(page.ok("removeSalePayment", {s, pay}), false);                    // gone already
}

TEST_F(Khata, TheListShowsUnsavedCreditBuyersWhichRemindSavesFirst) {
  const std::string saved = party({{"name", "Saved Party"}, {"phone", "9866666666"}, {"creditDays", 7}});
  bill("Saved Party", "9866666666", 300, "2025-06-01");
  // A credit sale of older data whose buyer was never saved as a party.
  Records sales = *store.getState().list("sales");
  // Put straight into the list instead of through addSale, so the buyer has a debt but no contact
  // record.
  sales.insert(sales.begin(), makeRecord(Json{{"id", "sale_old"}, {"customer", "Lal Babu"}, {"custPhone", "9877777777"},
                                              {"amount", 900}, {"mode", "credit"}, {"date", "2025-04-01"}}));
  store.setState({{"sales", Field::of(makeList(std::move(sales)))}});

  Json v = page.ok("khataView", {""});
  ASSERT_EQ(v["parties"].size(), 2u);
  // With no contact id to use, the row is keyed by "buyer:" and the name in lower case.
  // remindParty accepts this key further down.
  EXPECT_EQ(v["parties"][0]["key"], "buyer:lal babu");
  EXPECT_EQ(v["parties"][0]["saved"], false);
  EXPECT_EQ(v["parties"][0]["due"], 900);
  EXPECT_EQ(v["totalDue"], 1200);
  // Both debts are late. The 300 bill had 7 days' credit and fell due on 8 June, 7 days ago; the
  // 900 bill is 75 days old with no credit days, so its row leads.
  EXPECT_EQ(v["collections"]["late"], 1200);
  EXPECT_EQ(v["collections"]["rows"][0]["key"], "buyer:lal babu");  // most days late first
  EXPECT_EQ(v["collections"]["rows"][1]["id"], saved);
  EXPECT_EQ(page.ok("khataView", {"98666"})["parties"].size(), 1u);

  // A reminder is noted on the contact, so the unsaved buyer has to become a party first. The
  // answer carries the new id along with the link and the text.
  const Json sent = page.ok("remindParty", {"buyer:lal babu"});
  EXPECT_NE(contact(sent["id"]), nullptr);
  EXPECT_EQ(contact(sent["id"])["remindedAt"], "2025-06-15");
  // The ten-digit phone gets the country code 91 in front. rfind with position 0 checks the start
  // of the link alone, leaving the encoded text to the next check.
  EXPECT_EQ(sent["link"].get<std::string>().rfind("https://wa.me/919877777777?text=", 0), 0u) << sent["link"];
  EXPECT_NE(sent["text"].get<std::string>().find("₹900 of it is 75 days past due."), std::string::npos);
  v = page.ok("khataView", {""});
  EXPECT_EQ(v["parties"][0]["saved"], true);
  EXPECT_EQ(v["collections"]["rows"][0]["remindedToday"], true);
  // An id that is already a saved party comes back unchanged.
  EXPECT_EQ(page.ok("saveUnsavedParty", {sent["id"]}), sent["id"]);
}

TEST_F(Khata, PartyFieldsAreCheckedAndASalesmanSeesOnlyHisOwnParties) {
  const std::string a = party({{"name", "Arora"}, {"salesmanId", "stf_1"}, {"extraDiscount", 5}});
  const std::string b = party({{"name", "Bose"}});
  // 98765 4321 has nine digits. The next call has ten and is accepted, and the phone is kept with
  // its space, as typed.
  EXPECT_EQ(page.refused("crmUpdate", {a, {{"phone", "98765 4321"}}}), "A WhatsApp number needs at least 10 digits.");
  EXPECT_EQ(page.ok("crmUpdate", {a, {{"phone", "98765 43210"}, {"extraDiscount", 100}, {"creditLimit", ""}}}), true);
  EXPECT_EQ(contact(a)["phone"], "98765 43210");
  EXPECT_FALSE(contact(a).contains("extraDiscount"));  // 100% off is no discount to keep
  EXPECT_EQ(newest("crm.contacts_update")["diff"]["phone"]["new"], "98765 43210");
  EXPECT_FALSE(page.refused("crmAdd", {{{"name", " "}}}).empty());

  // With the crm right and a staff id, the list is narrowed to parties whose salesmanId is that
  // id: Arora stays and Bose, who has no salesman, drops out. Opening Bose directly is refused
  // too, so knowing the id does not help.
  store.setState({{"session", Field::of(Json{{"kind", "staff"}, {"staffId", "stf_1"}, {"name", "Ravi"}, {"perms", {"crm"}}})}});
  const Json v = page.ok("khataView", {""});
  EXPECT_EQ(v["canSeeAll"], false);
  ASSERT_EQ(v["parties"].size(), 1u);
  EXPECT_EQ(v["parties"][0]["id"], a);
  EXPECT_FALSE(page.refused("partyKhata", {b}).empty());
  EXPECT_EQ(khata(a)["canChangeSalesman"], false);
  EXPECT_EQ(page.refused("crmUpdate", {a, {{"salesmanId", "stf_2"}}}), "A salesman's login cannot change the party's salesman.");

  store.setState({{"session", Field::of(Json{{"kind", "staff"}, {"staffId", "stf_1"}, {"name", "Ravi"}, {"perms", {"sales"}}})}});
  EXPECT_FALSE(page.refused("khataView", {""}).empty());  // the khata needs the crm right
}

TEST_F(Khata, TheLedgerSpeaksTheSessionsLanguage) {
  const std::string id = party({{"name", "Patil"}, {"phone", "9888888888"}, {"openingBalance", 100}});
  store.setState({{"lang", Field::of(Json("hi"))}});
  const Json k = khata(id);
  // ref stays in English whatever the language and refText carries the translation, so code that
  // compares ref keeps working. The statement sent to the party uses the translated text.
  EXPECT_EQ(k["ledger"][0]["ref"], "Opening balance");
  EXPECT_EQ(k["ledger"][0]["refText"], "पुराना बाकी");
  EXPECT_NE(k["statementText"].get<std::string>().find("पुराना बाकी"), std::string::npos);
}

TEST_F(Khata, TheSupplierLedgerShowsBillsPaymentsBouncesAndDebitNotes) {
  const Json supplier = {{"id", "sup_1"}, {"name", "Hindustan Wholesale"}, {"openingBalance", 1000}, {"createdDate", "2025-01-01"}};
  const Json bills = Json::array({
      {{"id", "pur_abc123"}, {"supplierId", "sup_1"}, {"billNo", ""}, {"date", "2025-02-01"}, {"total", 5000},
       {"paidNow", 1000}, {"paidMode", "upi"}},
      {{"id", "pur_2"}, {"supplierId", "sup_1"}, {"billNo", "B-7"}, {"date", "2025-03-01"}, {"total", 2000}},
      {{"id", "pur_3"}, {"supplierId", "sup_other"}, {"billNo", "X"}, {"date", "2025-03-01"}, {"total", 99}},
  });
  const Json payments = Json::array({
      {{"id", "spay_1"}, {"supplierId", "sup_1"}, {"date", "2025-03-05"}, {"amount", 3000}, {"mode", "cheque"},
       {"cheque", {{"no", "222222"}, {"status", "bounced"}, {"on", "2025-03-10"}}}},
      {{"id", "spay_2"}, {"supplierId", "sup_1"}, {"date", "2025-03-06"}, {"amount", 500}, {"mode", "tds"}, {"section", "194Q"}},
  });
  const Json notes = Json::array({{{"id", "dn_1"}, {"no", "DN-0001"}, {"supplierId", "sup_1"}, {"date", "2025-03-07"},
                                   {"total", 400}, {"refund", 100}, {"refundMode", "bank"}}});
  // Takes its records as arguments and keeps those of this supplier, so the bill of sup_other must
  // not appear.
  const Json ledger = page.ok("supplierLedger", {supplier, bills, payments, notes});
  // The balance is what the shop owes: 1000 + 5000 - 1000 + 2000 - 3000 - 500 - 400 + 100 + 3000 =
  // 6200. The bounce is placed by its own date, 10 March, and so comes after the debit note
  // instead of next to its cheque.
  const std::vector<std::tuple<std::string, std::string, double>> expected = {
      {"opening", "Opening balance", 1000},
      {"bill", "Bill abc123", 6000},
      {"payment", "Paid with bill (UPI)", 5000},
      {"bill", "Bill B-7", 7000},
      {"payment", "CHEQUE · Chq 222222", 4000},
      {"payment", "TDS u/s 194Q", 3500},
      {"return", "Return DN-0001", 3100},
      {"return", "Refund received BANK · DN-0001", 3200},
      {"bounce", "Cheque 222222 bounced", 6200},
  };
  // Stops the test when the counts differ, since the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(ledger.size(), expected.size()) << ledger.dump(1);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(ledger[i]["kind"], std::get<0>(expected[i])) << i;
    EXPECT_EQ(ledger[i]["ref"], std::get<1>(expected[i])) << i;
    EXPECT_EQ(ledger[i]["balance"], std::get<2>(expected[i])) << i;
  }
}

TEST_F(Khata, BuyersOfBillsBecomePartiesOnceAndCanBeDeleted) {
  const Json sales = Json::array({
      {{"customer", "Walk-in"}, {"custPhone", "9111111111"}, {"date", "2025-06-01"}},
      {{"customer", " Neha "}, {"custPhone", " 9111111111 "}, {"custEmail", "neha@example.in"}, {"date", "2025-06-02"}},
      {{"customer", "neha"}, {"custPhone", "+91 91111 11111"}, {"date", "2025-06-03"}},
      {{"customer", ""}, {"date", "2025-06-03"}},
  });
  // Walk-in is skipped even with a phone, and so is the blank name. Neha's two bills have the same
  // last ten digits and make one party, with the trimmed spelling and date of the 2 June bill. The
  // second run finds her saved and adds nothing.
  EXPECT_EQ(page.ok("saveBuyers", {sales}), 1);
  EXPECT_EQ(page.ok("saveBuyers", {sales}), 0);
  const Json neha = toJson(*(*store.getState().list("contacts"))[0]);
  EXPECT_EQ(neha["name"], "Neha");
  EXPECT_EQ(neha["phone"], "9111111111");
  EXPECT_EQ(neha["email"], "neha@example.in");
  EXPECT_EQ(neha["createdDate"], "2025-06-02");
  EXPECT_EQ(newest("crm.contacts_create")["summary"], "Saved buyer \"Neha\" from a bill");

  EXPECT_EQ(page.ok("crmDelete", {neha["id"]}), true);
  EXPECT_EQ(store.getState().list("contacts")->size(), 0u);
  EXPECT_EQ(newest("crm.contacts_delete")["summary"], "Deleted party \"Neha\"");
  EXPECT_EQ(page.ok("crmDelete", {neha["id"]}), false);
}

TEST_F(Khata, ThePickerFindsByNamePhoneGstinOrAddressAndMarksSameNames) {
  party({{"name", "Ravi Traders"}, {"phone", "98765 43210"}, {"gstin", "27AAPFU0939F1ZV"}});
  const std::string other = party({{"name", "ravi traders"}, {"phone", "9000000001"}, {"address", "Station Road, Pune"}});
  party({{"name", "Sita Stores"}});
  // Matching ignores case and looks inside the fields. 876543 is found in 98765 43210 across the
  // space, so the phone is searched by its digits. Names are listed in the order expected from the
  // picker.
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"RAVI", {"ravi traders", "Ravi Traders"}},
      {"876543", {"Ravi Traders"}},
      {"aapfu", {"Ravi Traders"}},
      {"station", {"ravi traders"}},
      {"nobody", {}},
  };
  for (const auto& c : cases) {
    const Json rows = page.ok("partyPicker", {c.text, other});
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r["name"]);
    EXPECT_EQ(names, c.names) << c.text;
  }
  const Json rows = page.ok("partyPicker", {"", other});
  ASSERT_EQ(rows.size(), 3u);  // newest first, as the list holds them
  EXPECT_EQ(rows[0]["name"], "Sita Stores");
  // Sita Stores has a name of its own. The two Ravi Traders differ just in case and count as the
  // same name, so the picker marks them for the user to tell apart.
  EXPECT_EQ(rows[0]["duplicateName"], false);
  EXPECT_EQ(rows[1]["current"], true);
  EXPECT_EQ(rows[1]["duplicateName"], true);
  EXPECT_EQ(rows[2]["current"], false);
  for (int i = 0; i < 20; ++i) party({{"name", "Party " + std::to_string(i)}});
  // 23 parties are stored by now and the picker stops at 15. The second argument, the party
  // currently chosen, may be left out.
  EXPECT_EQ(page.ok("partyPicker", {""}).size(), 15u);
}

}  // namespace
}  // namespace brisko
