/*
 * Checks what the page sends for a sale, a change to a sale or a credit collection, then hands it
 * to the sales store. counterSale only reads until its refusals are passed: fields first, then
 * stock, then a restaurant's recipes. The buyer's party and the sale then gather in one
 * FieldChanges and are stored by a single commit. The check helpers answer with the first refusal
 * found, or nothing when the value passes. Sales and patches are copied member by member from
 * fixed key lists, so other members sent along do not reach the store.
 */
#include "billing/sales_counter.hpp"

#include <algorithm>
#include <cctype>

#include "audit/audit.hpp"
#include "billing/party/ledger.hpp"
#include "billing/sales.hpp"
#include "billing/sales_bill.hpp"
#include "billing/sales_links.hpp"
#include "core/dates.hpp"
#include "core/field_rules.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/session.hpp"
#include "core/store.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// A counter bill longer than this is a slip or an attack, not a sale.
constexpr size_t kMostLines = 1000;

struct TextRule {
  const char* key;
  size_t maxChars;
  const char* refusal;  // catalogue key
};
constexpr TextRule kSaleTexts[] = {
    {"customer", 120, "sl_err_customer"}, {"custPhone", 20, "sl_err_phone"}, {"custEmail", 120, "sl_err_email"},
    {"note", 200, "sl_err_note"},         {"productId", 60, "sl_err_product"}, {"godownId", 60, "sl_err_godown"},
};
constexpr TextRule kLineTexts[] = {
    {"name", 120, "sl_err_line_name"}, {"productId", 60, "sl_err_product"}, {"batch", 40, "sl_err_batch"}};

// The top of a number's range and the refusal shown outside it; numberRefusalOf sets the bottom at
// 0 for each rule.
struct NumberRule {
  const char* key;
  double max;
  const char* refusal;
};
constexpr NumberRule kLineNumbers[] = {
    {"qty", kMaxQuantity, "sl_err_qty"}, {"price", kMaxAmount, "sl_err_price"}, {"cost", kMaxAmount, "sl_err_cost"}};

// Tries the rules in table order and stops at the first broken one. A member that is absent
// passes, so these tables limit texts but do not require them.
std::optional<Error> textsRefusal(const Json& record, const TextRule* rules, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Json* v = field(record, rules[i].key);
    if (v && textValueRefusal(rules[i].key, *v, {rules[i].maxChars, false})) return keyedError(rules[i].refusal);
  }
  return std::nullopt;
}

// An absent number passes too. Where one is needed, the caller must ask for it separately, as
// saleRefusal does for the amount.
std::optional<Error> numberRefusalOf(const Json& record, const char* key, double max, const char* refusal) {
  const Json* v = field(record, key);
  if (v && numberValueRefusal(key, *v, {0, max})) return keyedError(refusal);
  return std::nullopt;
}

bool knownId(const Records& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(), [&](const RecordPtr& r) { return textField(*r, "id") == id; });
}

// Takes exactly HH:MM. The digits are tested before std::stoi runs, because stoi throws on text
// that is no number. "23:59" passes; "24:00" and "9:30" do not.
bool isClockTime(const std::string& t) {
  return t.size() == 5 && std::isdigit(static_cast<unsigned char>(t[0])) && std::isdigit(static_cast<unsigned char>(t[1])) &&
         t[2] == ':' && std::isdigit(static_cast<unsigned char>(t[3])) && std::isdigit(static_cast<unsigned char>(t[4])) &&
         std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(3)) < 60;
}

// An absent date passes, and anything but a string becomes "" and fails the length test. Dates
// written year first with ten characters sort as text, so comparing strings finds a future day:
// with today at 2024-03-09, 2024-03-10 is refused.
std::optional<Error> dateRefusal(const Json* date, const std::string& today) {
  if (!date) return std::nullopt;
  int y = 0, m = 0, d = 0;
  const std::string text = date->is_string() ? date->get<std::string>() : "";
  if (text.size() != 10 || !parseISODate(text, y, m, d) || text > today) return keyedError("sl_err_date");
  return std::nullopt;
}

// Every field of a sale from the page, checked before anything is stored.
std::optional<Error> saleRefusal(Store& store, const Json& sale) {
  if (!sale.is_object()) return keyedError("sl_err_empty");
  if (auto e = textsRefusal(sale, kSaleTexts, std::size(kSaleTexts))) return e;
  if (auto e = dateRefusal(field(sale, "date"), store.today())) return e;
  if (const Json* t = field(sale, "time"); t && !(t->is_string() && isClockTime(t->get<std::string>())))
    return keyedError("sl_err_time");
  if (auto e = numberRefusalOf(sale, "amount", kMaxAmount, "sl_err_amount")) return e;
  if (auto e = numberRefusalOf(sale, "cost", kMaxAmount, "sl_err_cost")) return e;
  if (auto e = numberRefusalOf(sale, "qty", kMaxQuantity, "sl_err_qty")) return e;
  // The range check above lets an absent amount through, so this is the test that makes an amount
  // above 0 compulsory.
  if (!(numOr0(sale, "amount") > 0)) return keyedError("sl_err_empty");
  if (const std::string mode = textField(sale, "mode"); mode != "cash" && mode != "upi" && mode != "credit")
    return keyedError("sl_err_mode");
  if (const Json* c = field(sale, "collected"); c && !c->is_boolean()) return keyedError("sl_err_collected");
  const Records& products = *store.getState().list("products");
  // An empty product id is allowed, as for an amount typed by hand; an id that is given must be in
  // the list.
  if (const std::string pid = textField(sale, "productId"); !pid.empty() && !knownId(products, pid))
    return keyedError("sl_err_product");
  if (const std::string g = textField(sale, "godownId"); !g.empty() && !knownId(*store.getState().list("godowns"), g))
    return keyedError("sl_err_godown");
  const Json* lines = field(sale, "lines");
  // A sale may come without lines, with its product and quantity on the sale itself. When lines
  // are present they must be a filled array, and one bad line refuses the whole sale.
  if (!lines) return std::nullopt;
  if (!lines->is_array() || lines->empty()) return keyedError("sl_err_empty");
  if (lines->size() > kMostLines) return keyedError("sl_err_many_lines", {{"n", std::to_string(kMostLines)}});
  for (const auto& line : *lines) {
    if (!line.is_object()) return keyedError("sl_err_empty");
    if (auto e = textsRefusal(line, kLineTexts, std::size(kLineTexts))) return e;
    for (const auto& rule : kLineNumbers)
      if (auto e = numberRefusalOf(line, rule.key, rule.max, rule.refusal)) return e;
    if (const std::string pid = textField(line, "productId"); !pid.empty() && !knownId(products, pid))
      return keyedError("sl_err_product");
  }
  return std::nullopt;
}

// Only the members a sale from the page may carry: the id, tax, line GST,
// batches taken and an invoice link are the core's to set.
Json pageSale(const Json& sale) {
  Json out = Json::object();
  for (const char* key : {"date", "time", "customer", "custPhone", "custEmail", "productId", "qty", "amount", "cost",
                          "mode", "collected", "note", "godownId"})
    if (const Json* v = field(sale, key)) out[key] = *v;
  // The lines are walked without testing their type, so saleRefusal must have accepted the sale
  // before this runs.
  if (const Json* lines = field(sale, "lines")) {
    out["lines"] = Json::array();
    for (const auto& l : *lines) {
      Json line = Json::object();
      for (const char* key : {"productId", "name", "qty", "price", "cost", "batch"})
        if (const Json* v = field(l, key)) line[key] = *v;
      out["lines"].push_back(std::move(line));
    }
  }
  return out;
}

// What the sale asks of each item, as overStock and checkRecipes read it.
Json demandOf(const Json& sale) {
  // Lines win over the sale's own product. A sale without them becomes a single line, so the stock
  // and recipe checks read one shape; without a product id the demand is empty and neither check
  // has anything to weigh.
  if (const Json* lines = field(sale, "lines"); lines && lines->is_array()) return *lines;
  if (textField(sale, "productId").empty()) return Json::array();
  return Json::array({{{"productId", textField(sale, "productId")}, {"qty", numOr0(sale, "qty")}}});
}

// Keeps the last ten digits, so a number saved with +91 in front equals the same number typed
// without it. Ten digits or fewer are kept whole.
std::string digitsTail(const std::string& phone) {
  std::string d;
  for (char c : phone)
    if (c >= '0' && c <= '9') d.push_back(c);
  return d.size() > 10 ? d.substr(d.size() - 10) : d;
}

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can hold in non-English text.
std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Scan & sell's buyer: a party with the same phone, or the same e-mail, or
// (when neither was typed) the same name gets its blank fields filled;
// otherwise the buyer becomes a new party.
void fillScanBuyer(Store& store, FieldChanges& changes, const Json& sale) {
  const std::string customer = trimText(textField(sale, "customer"));
  const std::string phone = trimText(textField(sale, "custPhone"));
  const std::string email = lowered(trimText(textField(sale, "custEmail")));
  // "Walk-in", or a name that only repeats the phone, counts as no name, so neither is written
  // into a party as one.
  const std::string name = customer == "Walk-in" || customer == phone ? "" : customer;
  if (name.empty() && phone.empty() && email.empty()) return;
  // Works on its own copy of the list. setChange puts that copy into `changes`, and it is stored
  // only when the caller commits.
  Records parties = *pendingList(store, changes, "contacts");
  // The first match in list order wins. A typed phone without digits is not compared, since its
  // empty tail would equal that of every party without a phone. Once a phone or e-mail is typed,
  // an equal name alone is not enough, so two people sharing a name stay apart.
  auto same = std::find_if(parties.begin(), parties.end(), [&](const RecordPtr& p) {
    if (!phone.empty() && !digitsTail(phone).empty() && digitsTail(textField(*p, "phone")) == digitsTail(phone)) return true;
    if (!email.empty() && lowered(trimText(textField(*p, "email"))) == email) return true;
    return phone.empty() && email.empty() && lowered(trimText(textField(*p, "name"))) == lowered(name);
  });
  if (same != parties.end()) {
    Json party = toJson(**same);
    bool filled = false;
    // Only blank fields are filled; a value the party already has is kept even when the typed one
    // differs.
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"name", name}, {"phone", phone}, {"email", email}})
      if (!value.empty() && trimText(textField(party, key)).empty()) {
        party[key] = value;
        filled = true;
      }
    // With nothing filled, the contacts list stays out of the changes.
    if (!filled) return;
    *same = makeRecord(party);
    setChange(changes, "contacts", Field::of(makeList(std::move(parties))));
    return;
  }
  // The early return above leaves at least one of the three filled, so a new party has a name to
  // show: a buyer who gave only a phone is listed under that phone.
  const std::string shown = !name.empty() ? name : !phone.empty() ? phone : email;
  Json party = {{"name", shown}, {"phone", phone},           {"email", email},
                {"tags", ""},    {"notes", ""},              {"createdDate", store.today()}};
  const std::string id = store.newId("con");
  parties.insert(parties.begin(), makeRecord(withNewId(id, party)));
  setChange(changes, "contacts", Field::of(makeList(std::move(parties))));
  const Said summary{"sl_aud_buyer_saved", {{"name", shown}}};
  appendAuditEntry(store, changes,
                   {{"action", "crm.contacts_create"}, {"module", "crm"}, {"entityType", "contact"}, {"entityId", id},
                    {"summary", summary.english()}, {"said", summary.json()}, {"outcome", "success"}});
}

// The message goes out in the language the shop works in on this device.
std::string textIn(const State& state, const Said& said) {
  // A language setting that is not a string falls back to DEFAULT_LANG, and without a loaded
  // catalogue the key itself stands in for the text.
  const auto& cat = builtInTexts();
  const Value& lang = state.value("lang");
  const std::string code = lang.is_string() ? std::string(lang.get<std::string_view>()) : std::string(DEFAULT_LANG);
  const std::string text = cat.ok() ? cat.value().text(code, said.key) : said.key;
  return fillPlaceholders(text, said.json()["params"]);
}

}  // namespace

Result<std::string> counterSale(Store& store, const Json& sale, const Json& choices) {
  if (auto refusal = saleRefusal(store, sale)) return *refusal;
  const State& state = store.getState();
  const Json demand = demandOf(sale);
  // A choice left out counts as not made, so the first try without it is refused with the sentence
  // to show, and the screen sends the sale again with the choice set.
  if (!truthy(field(choices, "overStock"))) {
    const Json over = overStock(demand, *state.list("products"));
    if (!over.empty()) {
      const Said said = overStockSaid(over);
      return keyedError(said.key, said.params);
    }
  }
  // Two separate gates: without the choice the sale is refused for anyone, and with it the session
  // must still be the owner's. Each has its own key, so the screen can tell a question from a
  // final no.
  if (textField(state.value("business"), "workshop") == "restaurant") {
    const Json shortages = checkRecipes(demand, *state.list("products"),
                                        state.has("recipes") ? &state.value("recipes") : nullptr, *state.list("ingredients"));
    if (!shortages.empty()) {
      if (!truthy(field(choices, "recipesShort"))) return keyedError("sl_err_recipes_short");
      if (!isOwnerSession(state)) return keyedError("sl_err_recipes_owner");
    }
  }
  // The party and the sale share these changes and one commit, so the buyer is not stored without
  // the sale.
  FieldChanges changes;
  if (truthy(field(choices, "buyerFromScan"))) fillScanBuyer(store, changes, sale);
  std::string id = addSaleInto(store, changes, pageSale(sale));
  store.commit(changes);
  return id;
}

// Members outside the key lists below are dropped without a refusal: a patch carrying `amount` and
// `note` changes the note alone.
Result<bool> counterSaleUpdate(Store& store, std::string_view id, const Json& patch) {
  if (!patch.is_object()) return keyedError("sl_err_patch");
  if (auto e = textsRefusal(patch, kSaleTexts, std::size(kSaleTexts))) return *e;
  if (auto e = dateRefusal(field(patch, "collectedDate"), store.today())) return *e;
  Json kept = Json::object();
  for (const char* key : {"customer", "custPhone", "custEmail", "note", "collectedDate"})
    if (const Json* v = field(patch, key)) kept[key] = *v;
  for (const char* key : {"collected", "reminderSent"})
    if (const Json* v = field(patch, key)) {
      if (!v->is_boolean()) return keyedError("sl_err_collected");
      kept[key] = *v;
    }
  // The spelling is exact and differs from a sale's own `mode`: "Cash" is taken here, while a new
  // sale says "cash".
  if (const Json* via = field(patch, "collectedMode")) {
    const std::string mode = via->is_string() ? via->get<std::string>() : "";
    if (mode != "Cash" && mode != "UPI" && mode != "Bank") return keyedError("sl_err_collected_via");
    kept["collectedMode"] = mode;
  }
  return updateSale(store, id, kept);
}

Json remindCredit(Store& store, std::string_view id) {
  const RecordPtr sale = findById(store.getState().list("sales"), id);
  if (!sale) return nullptr;
  const Said text{"sl_remind_text",
                  {{"customer", textField(*sale, "customer")},
                   {"balance", inr(saleBalance(*sale))},
                   {"date", fmtDate(textField(*sale, "date"))}}};
  // Read before the mark is changed, because the answer reports it and because toggling again on a
  // second reminder would take the mark off.
  const bool first = !truthy(field(*sale, "reminderSent"));
  const std::string link = waLink(textField(*sale, "custPhone"), textIn(store.getState(), text));
  if (first) toggleReminder(store, id);
  return {{"link", link}, {"text", text.json()}, {"firstReminder", first}};
}

// Writes the three collection members in one patch. `via` is stored as given; the registered
// operation narrows it to its choices beforehand.
bool collectCredit(Store& store, std::string_view id, const std::string& via) {
  return updateSale(store, id, {{"collected", true}, {"collectedMode", via}, {"collectedDate", store.today()}});
}

}  // namespace brisko
