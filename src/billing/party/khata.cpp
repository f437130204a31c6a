/*
 * Builds what the khata screens show about parties and runs the actions taken from them: saving an
 * unsaved buyer, receiving money and sending a reminder. The views read a State and give Json.
 * visibleParties pairs the parties the session may see with their sales and dues, and the rows,
 * collections and duplicate groups are all built from that one list. The actions take the Store,
 * check their input first, and gather changes to commit. References and raw record pointers taken
 * from the state are kept only while that state is being read, so code that needs the state after
 * a commit fetches it again.
 */
#include "billing/party/khata.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "audit/audit.hpp"
#include "billing/party/cheques.hpp"
#include "billing/party/collection.hpp"
#include "billing/party/contacts.hpp"
#include "billing/party/ledger.hpp"
#include "billing/party/parties.hpp"
#include "billing/party/payments.hpp"
#include "billing/party/words.hpp"
#include "billing/sales_links.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/state.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Marks the key of a buyer who is not saved as a party. unsavedKey writes it and saveUnsavedParty
// looks for it, so both must keep using this constant.
constexpr std::string_view kBuyerPrefix = "buyer:";
constexpr size_t kPickerRows = 15;

// The sales by the two things a party is matched on, so a list of
// thousands of parties reads each sale a few times instead of once a party.
class SaleIndex {
 public:
  // Stores positions in the list, not records, so that a lookup joining two groups can still be
  // put back in list order.
  explicit SaleIndex(const Records& sales) : sales_(sales) {
    for (size_t i = 0; i < sales.size(); ++i) {
      const Value& s = *sales[i];
      const std::string tail = phoneTail(textField(s, "custPhone"));
      const std::string name = nameKey(textField(s, "customer"));
      // A sale goes into one of these two groups, never both. That is why a party with a phone can
      // take from both without counting a sale twice.
      if (!tail.empty()) byPhone_[tail].push_back(i);
      else byNameNoPhone_[name].push_back(i);
      // Holds every sale whether or not it has a phone, for parties that have none. Sales without
      // a name land under the empty key, which lookups never ask for.
      byName_[name].push_back(i);
    }
  }
  // The party's sales (isPartySale), in list order: a party with a phone
  // has the sales with that phone and those without a phone in its name;
  // a party without one every sale in its name.
  Refs of(const Value& party) const {
    const std::string tail = phoneTail(textField(party, "phone"));
    const std::string name = nameKey(textField(party, "name"));
    std::vector<size_t> at;
    auto take = [&](const std::unordered_map<std::string, std::vector<size_t>>& from, const std::string& key) {
      if (auto it = from.find(key); it != from.end()) at.insert(at.end(), it->second.begin(), it->second.end());
    };
    // For a party Ravi with phone A, a sale to Ravi with no phone is his, a sale to anyone with
    // phone A is his, but a sale to Ravi with phone B is not. Without a phone on the party, all
    // three of the sales named Ravi would count.
    if (!tail.empty()) {
      take(byPhone_, tail);
      if (!name.empty()) take(byNameNoPhone_, name);
    } else if (!name.empty()) {
      take(byName_, name);
    }
    // Each group is in ascending order, but two joined groups are not: positions 2, 7 and 4 become
    // 2, 4, 7.
    std::sort(at.begin(), at.end());
    Refs out;
    out.reserve(at.size());
    for (size_t i : at) out.push_back(sales_[i].get());
    return out;
  }

 private:
  // A reference, not a copy: the sales list must outlive both the index and the pointers handed
  // out by lookups.
  const Records& sales_;
  std::unordered_map<std::string, std::vector<size_t>> byPhone_, byNameNoPhone_, byName_;
};

// A row of the khata with the figures the views share. The record is held by its own pointer,
// since an unsaved buyer's record is in no list, while the sales point into the state's list and
// are valid only as long as it is.
struct KhataParty {
  std::string key;
  RecordPtr record;  // the party, or {name, phone, createdDate} of an unsaved buyer
  bool saved = false;
  Refs sales;
  double due = 0;
};

// The parties the session may see: a salesman his own; anyone else every
// party and the credit buyers no party matches yet (each name once, from
// its first credit sale: the oldest, since the list holds the newest
// first), when they owe something.
std::vector<KhataParty> visibleParties(const State& state, const SaleIndex& index) {
  const Records& contacts = *state.list("contacts");
  const auto scope = salesmanScope(state.value("session"), refsOf(contacts));
  std::vector<KhataParty> out;
  for (const auto& c : contacts) {
    if (scope && textField(*c, "salesmanId") != *scope) continue;
    // The due starts at 0 and is filled in on the next line, because it is worked out from the
    // sales this entry has just collected.
    KhataParty p{textField(*c, "id"), c, true, index.of(*c), 0};
    p.due = partyDue(*c, p.sales);
    out.push_back(std::move(p));
  }
  // Unsaved buyers carry no salesmanId, so none can belong to a salesman's scope and his list ends
  // here.
  if (scope) return out;
  // Who the parties are, by phone and by name, so each credit buyer is
  // looked up once instead of against every party.
  std::set<std::string> phones, names, namesWithoutPhone;
  for (const auto& c : contacts) {
    const std::string tail = phoneTail(textField(*c, "phone")), name = nameKey(textField(*c, "name"));
    if (!tail.empty()) phones.insert(tail);
    // A party without a name can still be matched by its phone, which has already been added
    // above.
    if (name.empty()) continue;
    names.insert(name);
    if (tail.empty()) namesWithoutPhone.insert(name);
  }
  // Follows the matching rule of SaleIndex from the sale's side. A sale without a phone is known
  // if any party has the name; one with a phone needs a party with that phone, or a party of that
  // name that has no phone.
  auto known = [&](const std::string& key, const std::string& tail) {
    return tail.empty() ? names.count(key) > 0 : phones.count(tail) > 0 || namesWithoutPhone.count(key) > 0;
  };
  std::set<std::string> seen;
  const Records& sales = *state.list("sales");
  for (auto it = sales.rbegin(); it != sales.rend(); ++it) {
    const Value& s = **it;
    if (textField(s, "mode") != "credit") continue;
    const std::string name = trimText(textField(s, "customer"));
    const std::string key = nameKey(name);
    // The name is marked as seen before the check against the parties, so the oldest credit sale
    // alone decides for that name and later ones are skipped.
    if (key.empty() || key == "walk-in" || !seen.insert(key).second) continue;
    if (known(key, phoneTail(textField(s, "custPhone")))) continue;
    // Given the same fields as a party record, so the sale lookup, partyDue and the row builders
    // treat a buyer and a saved party alike.
    RecordPtr buyer = makeRecord(Json{{"name", name},
                                      {"phone", trimText(textField(s, "custPhone"))},
                                      {"createdDate", textField(s, "date")}});
    KhataParty p{unsavedKey(name), buyer, false, index.of(*buyer), 0};
    p.due = partyDue(*buyer, p.sales);
    // A buyer who owes nothing is dropped here, while a saved party stays in the list with a due
    // of 0.
    if (p.due > 0) out.push_back(std::move(p));
  }
  return out;
}

// An empty search matches every party. Otherwise the name is tried first, then the digits of the
// search against the digits of the phone, so "5432" finds "98765 43210" despite the space.
bool searched(const Value& party, std::string_view search) {
  const std::string text = nameKey(search);
  if (text.empty()) return true;
  if (nameKey(textField(party, "name")).find(text) != std::string::npos) return true;
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits.push_back(c);
  // Without this, a search with no digits would find the empty string in every phone and match
  // every party.
  if (digits.empty()) return false;
  std::string phone;
  for (char c : textField(party, "phone"))
    if (c >= '0' && c <= '9') phone.push_back(c);
  return phone.find(digits) != std::string::npos;
}

std::string tierOf(const Value& party) {
  const std::string tier = textField(party, "priceTier");
  return tier.empty() ? "retail" : tier;
}

// Falls back to the id itself when the staff record is gone, so the detail still shows something.
std::string staffName(const State& state, std::string_view id) {
  const RecordPtr s = findById(state.list("staff"), id);
  return s ? textField(*s, "name") : std::string(id);
}

Json partyRow(const KhataParty& p) {
  const Value& r = *p.record;
  Json row = {{"key", p.key}};
  if (p.saved) row["id"] = p.key;
  row["name"] = textField(r, "name");
  row["phone"] = textField(r, "phone");
  row["tier"] = tierOf(r);
  // Left out when missing or not a number, so a limit of 0 is still sent and stays distinct from
  // no limit.
  if (const Value* limit = field(r, "creditLimit"); limit && limit->is_number()) row["creditLimit"] = limit->number();
  row["saved"] = p.saved;
  row["due"] = p.due;
  return row;
}

// Lists who to collect from now. A party that owes money gets no row if nothing is overdue, due
// today or due within the week.
Json collectionsOf(const std::vector<KhataParty>& parties, std::string_view today) {
  // Keeps the figures next to the finished Json so the sort compares them directly instead of
  // reading them back out of it.
  struct Row {
    Collection c;
    Json json;
  };
  std::vector<Row> rows;
  double late = 0, dueToday = 0;
  for (const auto& p : parties) {
    if (!(p.due > 0)) continue;
    const Collection c = collectionOf(*p.record, p.sales, today);
    if (!(c.overdue > 0 || c.dueToday > 0 || c.dueWeek > 0)) continue;
    late += c.overdue;
    dueToday += c.dueToday;
    const Value& r = *p.record;
    Json row = {{"key", p.key}};
    if (p.saved) row["id"] = p.key;
    const std::string reminded = textField(r, "remindedAt");
    row.update({{"name", textField(r, "name")},
                {"phone", textField(r, "phone")},
                {"due", p.due},
                {"late", c.overdue},
                {"lateDays", c.lateDays},
                {"dueToday", c.dueToday}});
    if (!c.nextDue.empty()) row["nextDue"] = c.nextDue;
    // What "{amount} due {date}" says: the money falling due this week.
    row["nextDueAmount"] = c.dueWeek;
    if (!reminded.empty()) row["remindedAt"] = reminded;
    row["remindedToday"] = reminded == today;
    rows.push_back({c, std::move(row)});
  }
  // Longest overdue first: 12 late days come before 3. Equal late days go by nextDue, where an
  // empty one sorts ahead of any date, then by the larger due; full ties keep the order of the
  // parties.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.c.lateDays != b.c.lateDays) return a.c.lateDays > b.c.lateDays;
    if (a.c.nextDue != b.c.nextDue) return a.c.nextDue < b.c.nextDue;
    return a.c.due > b.c.due;
  });
  Json list = Json::array();
  for (auto& r : rows) list.push_back(std::move(r.json));
  return {{"late", roundPlain(late)}, {"dueToday", roundPlain(dueToday)}, {"rows", std::move(list)}};
}

// The details a copy of a party shows beside its name, raw; the salesman
// by name, since the screen has no staff list to find it in.
Json detailsOf(const State& state, const Value& party) {
  Json out = Json::array();
  auto add = [&](const char* kind, Json value) { out.push_back({{"kind", kind}, {"value", std::move(value)}}); };
  for (const char* text : {"gstin", "address"})
    if (const std::string v = trimText(textField(party, text)); !v.empty()) add(text, v);
  // Retail is what tierOf gives for a party with no tier, so it is not worth showing as a detail.
  if (tierOf(party) != "retail") add("tier", tierOf(party));
  for (const char* figure : {"extraDiscount", "creditDays", "openingBalance"})
    if (const Value* v = field(party, figure); v && v->is_number() && v->number() > 0) add(figure, v->number());
  if (const std::string s = textField(party, "salesmanId"); !s.empty()) add("salesman", staffName(state, s));
  if (const std::string b = trimText(textField(party, "beat")); !b.empty()) add("beat", b);
  return out;
}

// Looks only among the saved parties the session may see, since an unsaved buyer has no id to
// merge by.
Json duplicatesOf(const State& state, const std::vector<KhataParty>& parties) {
  Refs saved;
  for (const auto& p : parties)
    if (p.saved) saved.push_back(p.record.get());
  Json groups = Json::array();
  for (const Refs& g : duplicateParties(saved)) {
    Json copies = Json::array();
    // Reads the second copy, so every group must hold at least two. The first is flagged only when
    // it has strictly more detail: 4 against 2 flags it, 3 against 3 flags none.
    const bool most = partyDetail(*g[0]) > partyDetail(*g[1]);
    for (size_t i = 0; i < g.size(); ++i)
      copies.push_back({{"id", textField(*g[i], "id")},
                        {"name", textField(*g[i], "name")},
                        {"phone", textField(*g[i], "phone")},
                        {"createdDate", textField(*g[i], "createdDate")},
                        {"details", detailsOf(state, *g[i])},
                        {"mostDetails", i == 0 && most}});
    groups.push_back({{"name", textField(*g[0], "name")}, {"copies", std::move(copies)}});
  }
  return groups;
}

// An empty result means the session is not limited to one salesman's parties; callers use that
// both to filter and to set what the page may do.
std::optional<std::string> scopeOf(const State& state) {
  return salesmanScope(state.value("session"), refsOf(*state.list("contacts")));
}

Json numberOr(const Value& party, const char* key, Json fallback) {
  const Value* v = field(party, key);
  return v && v->is_number() ? Json(v->number()) : fallback;
}

// Every field is present, with defaults for missing ones. A missing creditLimit or visitDay
// becomes null rather than 0, so the page can tell unset from zero.
Json partyFields(const Value& p) {
  return {{"id", textField(p, "id")},
          {"name", textField(p, "name")},
          {"phone", textField(p, "phone")},
          {"email", textField(p, "email")},
          {"gstin", textField(p, "gstin")},
          {"address", textField(p, "address")},
          {"priceTier", tierOf(p)},
          {"creditLimit", numberOr(p, "creditLimit", nullptr)},
          {"creditDays", numberOr(p, "creditDays", 0)},
          {"extraDiscount", numberOr(p, "extraDiscount", 0)},
          {"openingBalance", numberOr(p, "openingBalance", 0)},
          {"salesmanId", textField(p, "salesmanId")},
          {"beat", textField(p, "beat")},
          {"visitDay", numberOr(p, "visitDay", nullptr)},
          {"remindedAt", textField(p, "remindedAt").empty() ? Json(nullptr) : Json(textField(p, "remindedAt"))}};
}

// Only the status "inactive" excludes someone; a record without a status counts as active.
Json activeStaff(const State& state) {
  Json out = Json::array();
  for (const auto& s : *state.list("staff"))
    if (textField(*s, "status") != "inactive") out.push_back({{"id", textField(*s, "id")}, {"name", textField(*s, "name")}});
  return out;
}

// The set drops repeats and sorts the names. Beats that differ only in letter case stay separate.
Json beatsOf(const State& state) {
  std::set<std::string> beats;
  for (const auto& c : *state.list("contacts"))
    if (const std::string b = trimText(textField(*c, "beat")); !b.empty()) beats.insert(b);
  return Json(std::vector<std::string>(beats.begin(), beats.end()));
}

}  // namespace

std::string unsavedKey(std::string_view buyerName) { return std::string(kBuyerPrefix) + nameKey(buyerName); }

// The search narrows only the party rows and totalDue. Collections and duplicate groups are built
// from every visible party, so they do not change while someone types.
Json khataView(const State& state, std::string_view search, std::string_view today) {
  const SaleIndex index(*state.list("sales"));
  std::vector<KhataParty> parties = visibleParties(state, index);
  std::vector<const KhataParty*> shown;
  double total = 0;
  for (const auto& p : parties)
    if (searched(*p.record, search)) {
      // Points into the parties vector, which must not grow or be reordered while these pointers
      // are in use.
      shown.push_back(&p);
      total += p.due;
    }
  std::stable_sort(shown.begin(), shown.end(), [](const KhataParty* a, const KhataParty* b) { return a->due > b->due; });
  Json rows = Json::array();
  for (const KhataParty* p : shown) rows.push_back(partyRow(*p));
  return {{"parties", std::move(rows)},
          {"totalDue", roundPlain(total)},
          {"collections", collectionsOf(parties, today)},
          {"duplicateGroups", duplicatesOf(state, parties)},
          {"canSeeAll", !scopeOf(state).has_value()}};
}

// Turns a row's key into a party id. An id of a saved party comes back unchanged; a buyer key is
// looked up by building the visible list again, so it works only while that buyer is unsaved and
// still owes something. Callers must go on with the returned id, not the key.
Result<std::string> saveUnsavedParty(Store& store, std::string_view key) {
  const State& state = store.getState();
  if (findById(state.list("contacts"), key)) return std::string(key);
  if (key.substr(0, kBuyerPrefix.size()) == kBuyerPrefix && !scopeOf(state)) {
    const SaleIndex index(*state.list("sales"));
    for (const auto& p : visibleParties(state, index))
      if (!p.saved && p.key == key) {
        FieldChanges changes;
        auto id = crmAddInto(store, changes,
                             {{"name", textField(*p.record, "name")},
                              {"phone", textField(*p.record, "phone")},
                              {"createdDate", store.today()}});
        // A failed add leaves the store untouched, as its changes are simply dropped.
        if (id.ok()) store.commit(changes);
        return id;
      }
  }
  return keyedError("kh_err_party_unknown");
}

Result<Json> partyKhata(const State& state, std::string_view id, std::string_view today) {
  const RecordPtr party = findById(state.list("contacts"), id);
  const auto scope = scopeOf(state);
  // A party outside the salesman's scope gets the same answer as one that does not exist.
  if (!party || (scope && textField(*party, "salesmanId") != *scope)) return keyedError("kh_err_party_unknown");
  const std::string lang = langOf(state);
  // Only one party is read, so its sales are picked in a single pass without building a SaleIndex.
  const Refs sales = partySales(*party, refsOf(*state.list("sales")));
  const double due = partyDue(*party, sales);
  const Ledger ledger = partyLedger(*party, sales, refsOf(*state.list("creditNotes")), lang);
  const Value& business = state.value("business");
  return Json{{"party", partyFields(*party)},
              {"due", due},
              {"ageing", ageingJson(ageing(sales, today, openingDue(*party), textField(*party, "createdDate")))},
              {"collection", collectionJson(collectionOf(*party, sales, today))},
              {"ledger", ledgerJson(ledger)},
              {"staff", activeStaff(state)},
              {"beats", beatsOf(state)},
              {"canChangeSalesman", !scope.has_value()},
              {"statementText", statementText(textField(*party, "name"), ledger, due, business, lang)}};
}

// Takes one receipt made of money, tds or both. Both parts are checked before anything is
// recorded, and both go into one set of changes, so a bad tds part cannot leave the money half
// saved.
Result<Json> receiveFromParty(Store& store, std::string_view id, const Json& receipt) {
  if (!receipt.is_object()) return keyedError("kh_err_payment");
  const RecordPtr party = findById(store.getState().list("contacts"), id);
  const auto scope = scopeOf(store.getState());
  if (!party || (scope && textField(*party, "salesmanId") != *scope)) return keyedError("kh_err_party_unknown");
  // Shared by the money and the tds payments, which ties them together as one receipt.
  const std::string group = store.newId("rcpt");
  const std::string mode = textField(receipt, "mode").empty() ? "cash" : textField(receipt, "mode");
  // The tds has its own part in the receipt, so it is refused as the mode of the money.
  if (mode == "tds") return keyedError("kh_err_mode");
  // A missing amount counts as 0, which lets a receipt carry tds alone.
  Json money = {{"amount", receipt.contains("amount") ? receipt["amount"] : Json(0)}, {"mode", mode}, {"group", group}};
  if (mode == "cheque") money["cheque"] = receipt.contains("cheque") ? receipt["cheque"] : Json::object();
  auto amount = paymentFromPage(money, store.today());
  if (!amount.ok()) return amount.failure();
  std::optional<Json> tds;
  if (receipt.contains("tds") && receipt["tds"].is_object()) {
    const Json& form = receipt["tds"];
    Json part = {{"amount", form.contains("amount") ? form["amount"] : Json(0)}, {"mode", "tds"}, {"group", group}};
    part["section"] = textField(form, "section").empty() ? "194Q" : textField(form, "section");
    auto checked = paymentFromPage(part, store.today());
    if (!checked.ok()) return checked.failure();
    // A tds part with amount 0 is treated as not given.
    if (figureOf(checked.value(), "amount") > 0) tds = checked.value();
  }
  const double asked = figureOf(amount.value(), "amount");
  // Written as a negated comparison so that an amount that is not a number is refused as well.
  if (!(asked > 0) && !tds) return keyedError("kh_err_receive_nothing");
  FieldChanges changes;
  double left = 0, tdsTaken = 0;
  // The call returns what it could not place, and that is added up as the receipt's leftover.
  if (asked > 0) left += receivePartyPaymentInto(store, changes, id, amount.value());
  if (tds) {
    const double t = figureOf(*tds, "amount");
    const double tdsLeft = receivePartyPaymentInto(store, changes, id, *tds);
    tdsTaken = roundPlain(t - tdsLeft);
    left += tdsLeft;
  }
  // Nothing is committed when neither part could be placed; the answer then reports it all as left
  // over.
  if (!changes.empty()) store.commit(changes);
  // With 1000 in money of which 30 is left, and 50 of tds of which 10 is left: given is 1050, left
  // is 40, recorded is 1010 and tds is 40.
  const double given = asked + (tds ? figureOf(*tds, "amount") : 0);
  Json out = {{"recorded", roundPlain(given - left)}, {"leftOver", roundPlain(left)}};
  if (mode == "cheque") out["chequeNo"] = textField(amount.value()["cheque"], "no");
  out["tds"] = tdsTaken;
  return out;
}

// Saves an unsaved buyer first, because remindedAt needs a party record to sit on. The date is set
// when the link is made; nothing here learns whether the message was sent.
Result<Json> remindParty(Store& store, std::string_view key) {
  auto id = saveUnsavedParty(store, key);
  if (!id.ok()) return id.failure();
  const std::string today = store.today();
  auto next = replaceById(store.getState().list("contacts"), id.value(), [&](const Value& p) {
    Json copy = toJson(p);
    copy["remindedAt"] = today;
    return copy;
  });
  // The id has just come from saveUnsavedParty, so the party is in the list and the replaced list
  // can be used without a check.
  store.commit({{"contacts", Field::of(*next)}});
  // Read again after the commit, so the text is built from the party as now stored.
  const State& state = store.getState();
  const RecordPtr party = findById(state.list("contacts"), id.value());
  const Refs sales = partySales(*party, refsOf(*state.list("sales")));
  const std::string text = reminderText(textField(*party, "name"), partyDue(*party, sales),
                                        collectionOf(*party, sales, today), state.value("business"), langOf(state));
  return Json{{"link", waLink(textField(*party, "phone"), text)}, {"text", text}, {"id", id.value()}};
}

Json partyPicker(const State& state, std::string_view text, std::string_view linkedId) {
  const Records& contacts = *state.list("contacts");
  std::map<std::string, int> names;
  // Counts names over all parties, not just the matches, so a row is marked as a duplicate even
  // when its namesake is not shown.
  for (const auto& c : contacts) ++names[nameKey(textField(*c, "name"))];
  const std::string typed = nameKey(text);
  std::string digits;
  for (char c : typed)
    if (c >= '0' && c <= '9') digits.push_back(c);
  auto hit = [&](const Value& p) {
    if (typed.empty()) return true;
    if (nameKey(textField(p, "name")).find(typed) != std::string::npos) return true;
    if (!digits.empty()) {
      std::string phone;
      for (char c : textField(p, "phone"))
        if (c >= '0' && c <= '9') phone.push_back(c);
      if (phone.find(digits) != std::string::npos) return true;
    }
    // The gstin and address go through nameKey like the typed text, so both sides are compared in
    // the same form.
    return nameKey(textField(p, "gstin")).find(typed) != std::string::npos ||
           nameKey(textField(p, "address")).find(typed) != std::string::npos;
  };
  Json out = Json::array();
  for (const auto& c : contacts) {
    // Stops at the first matches in list order; they are not ranked by how well they match.
    if (out.size() >= kPickerRows) break;
    if (!hit(*c)) continue;
    const std::string key = nameKey(textField(*c, "name"));
    out.push_back({{"id", textField(*c, "id")},
                   {"name", textField(*c, "name")},
                   {"phone", textField(*c, "phone")},
                   {"gstin", textField(*c, "gstin")},
                   {"address", textField(*c, "address")},
                   {"duplicateName", !key.empty() && names[key] > 1},
                   {"current", !linkedId.empty() && textField(*c, "id") == linkedId}});
  }
  return out;
}

}  // namespace brisko
