/*
 * Adds, changes, deletes and merges parties in the contacts list, with an audit entry beside each
 * change. Added and edited fields go through patched, which accepts only what kPartyFields names;
 * buyers taken from bills do not, as newPartiesFrom builds them. Results are staged in a
 * FieldChanges and committed as one. The Into functions stop before the commit, so a caller can
 * join them to a larger change. Merging also rewrites sales, orders and credit notes that would no
 * longer match the party.
 */
#include "billing/party/contacts.hpp"

#include <algorithm>

#include "audit/audit.hpp"
#include "billing/party/parties.hpp"
#include "core/dates.hpp"
#include "core/field_rules.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/session.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// The summary goes in twice, as English text and as the Said itself in JSON. crmUpdate adds a diff
// to what this gives.
Json partyEntry(const char* action, std::string_view id, const Said& summary) {
  return {{"action", action}, {"module", "crm"},             {"entityType", "contact"},
          {"entityId", id},   {"summary", summary.english()}, {"said", summary.json()},
          {"outcome", "success"}};
}

// What the page may give a party, one line a field.
enum class Kind { Text, Multiline, Number, Whole, Tier, Date };
struct PartyField {
  const char* key;
  const char* label;
  Kind kind;
  double max;  // characters of a text, or the largest number
};
// This table decides what a patch may touch: a key without a line here is refused, id among them.
// The 0 for Tier and Date is not read.
constexpr PartyField kPartyFields[] = {
    {"name", "Name", Kind::Text, 120},
    {"phone", "Phone", Kind::Text, 20},
    {"email", "Email", Kind::Text, 120},
    {"tags", "Tags", Kind::Text, 200},
    {"notes", "Notes", Kind::Multiline, 2000},
    {"gstin", "GSTIN", Kind::Text, 15},
    {"address", "Address", Kind::Multiline, 300},
    {"priceTier", "Rate list", Kind::Tier, 0},
    {"creditLimit", "Credit limit", Kind::Number, kMaxAmount},
    {"creditDays", "Credit days", Kind::Whole, 3650},
    {"extraDiscount", "Extra discount", Kind::Number, 100},
    {"openingBalance", "Opening balance", Kind::Number, kMaxAmount},
    {"salesmanId", "Salesman", Kind::Text, 60},
    {"beat", "Beat / route", Kind::Text, 60},
    {"visitDay", "Visit day", Kind::Whole, 6},
    {"remindedAt", "Reminded on", Kind::Date, 0},
    {"createdDate", "Saved on", Kind::Date, 0},
};

const PartyField* partyField(std::string_view key) {
  for (const auto& f : kPartyFields)
    if (key == f.key) return &f;
  return nullptr;
}

// The value checked for its field; a null means "remove it".
Result<Json> checkedValue(const PartyField& f, const Json& value) {
  if (value.is_null()) return Json(nullptr);
  switch (f.kind) {
    case Kind::Text:
    case Kind::Multiline:
      // The check sees the text before trimming. It has to turn away a value that is not a string,
      // since get<std::string> below throws on one.
      if (auto e = textValueRefusal(f.label, value, {static_cast<size_t>(f.max), f.kind == Kind::Multiline})) return Error{*e};
      return Json(trimText(value.get<std::string>()));
    case Kind::Number:
    case Kind::Whole: {
      // A field emptied on the form removes the figure ("No limit").
      if (value.is_string() && trimText(value.get<std::string>()).empty()) return Json(nullptr);
      const double x = value.is_number() ? value.get<double>() : toNum(value);
      if (auto e = numberRefusal(f.label, x, {0, f.max, f.kind == Kind::Whole})) return Error{*e};
      return Json(x);
    }
    case Kind::Tier: {
      const std::string tier = value.is_string() ? value.get<std::string>() : "";
      if (tier != "retail" && tier != "wholesale" && tier != "distributor") return keyedError("kh_err_tier");
      return Json(tier);
    }
    case Kind::Date: {
      const std::string date = value.is_string() ? value.get<std::string>() : "";
      int y = 0, m = 0, d = 0;
      if (date.size() != 10 || !parseISODate(date, y, m, d)) return keyedError("kh_err_date", {{"field", f.label}});
      return Json(date);
    }
  }
  return Json(nullptr);
}

// A phone the khata can reach: empty, or at least ten digits.
bool reachable(const std::string& phone) {
  if (phone.empty()) return true;
  return std::count_if(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; }) >= 10;
}

// `patch` laid over `party` field by field, each checked; unknown fields refused.
Result<Json> patched(Json party, const Json& patch) {
  // party is a copy, so a refusal halfway through leaves the caller's record as it was.
  if (!patch.is_object()) return keyedError("kh_err_party");
  for (const auto& [key, value] : patch.items()) {
    const PartyField* f = partyField(key);
    if (!f) return keyedError("kh_err_party_field", {{"field", key}});
    auto checked = checkedValue(*f, value);
    if (!checked.ok()) return checked.failure();
    Json v = checked.value();
    // Only a discount between 0 and 100 takes anything off; 0 and 100 mean none.
    if (key == std::string("extraDiscount") && v.is_number() && !(v.get<double>() > 0 && v.get<double>() < 100))
      v = nullptr;
    // Removed rather than stored as null, so a cleared field is absent from the record.
    if (v.is_null()) party.erase(key);
    else party[key] = v;
  }
  // Checked on the finished record, not on the patch: a patch that clears the name is caught, and
  // so is a short phone that was there before, whichever field is being changed.
  if (trimText(textField(party, "name")).empty()) return keyedError("kh_err_party_name");
  if (!reachable(textField(party, "phone"))) return keyedError("kh_err_phone_short");
  return party;
}

}  // namespace

// Stages new parties ahead of the existing ones, in bill order. With nobody new it returns 0 and
// leaves changes untouched, without an audit entry.
size_t saveBuyersInto(Store& store, FieldChanges& changes, const Json& sales) {
  const Json fresh = newPartiesFrom(refsOf(*pendingList(store, changes, "contacts")), sales);
  if (fresh.empty()) return 0;
  Records next;
  next.reserve(fresh.size() + pendingList(store, changes, "contacts")->size());
  for (const auto& party : fresh) next.push_back(makeRecord(withNewId(store.newId("con"), party)));
  for (const auto& old : *pendingList(store, changes, "contacts")) next.push_back(old);
  const Said summary = fresh.size() == 1
                           ? Said{"sl_aud_buyer_saved", {{"name", textField(fresh[0], "name")}}}
                           : Said{"sl_aud_buyers_saved", {{"n", std::to_string(fresh.size())}}};
  // Read before the move below empties next.
  const std::string firstId = textField(*next[0], "id");
  setChange(changes, "contacts", Field::of(makeList(std::move(next))));
  appendAuditEntry(store, changes, partyEntry("crm.contacts_create", fresh.size() == 1 ? firstId : "", summary));
  return fresh.size();
}

size_t saveBuyers(Store& store, const Json& sales) {
  FieldChanges changes;
  const size_t n = saveBuyersInto(store, changes, sales);
  if (n) store.commit(changes);
  return n;
}

Result<std::string> crmAddInto(Store& store, FieldChanges& changes, const Json& party) {
  // Defaults for a new party. The patch may override them, createdDate included, and a null in it
  // removes the field.
  Json start = {{"name", ""}, {"phone", ""}, {"email", ""}, {"tags", ""}, {"notes", ""}, {"createdDate", store.today()}};
  auto made = patched(std::move(start), party);
  if (!made.ok()) return made.failure();
  const std::string id = store.newId("con");
  setChange(changes, "contacts",
            Field::of(prepend(pendingList(store, changes, "contacts"), makeRecord(withNewId(id, made.value())))));
  appendAuditEntry(store, changes,
                   partyEntry("crm.contacts_create", id, {"kh_aud_party_added", {{"name", textField(made.value(), "name")}}}));
  return id;
}

Result<std::string> crmAdd(Store& store, const Json& party) {
  FieldChanges changes;
  auto id = crmAddInto(store, changes, party);
  if (id.ok()) store.commit(changes);
  return id;
}

// False means there is no such party; true means saved, or already as the patch asks; a refusal is
// an error. The change is built on the store's current state and committed here.
Result<bool> crmUpdate(Store& store, std::string_view id, const Json& patch) {
  const RecordPtr found = findById(store.getState().list("contacts"), id);
  if (!found) return false;
  const Json before = toJson(*found);
  // A non-owner session that salesmanScope applies to may not send salesmanId at all, even with
  // the value the party already has.
  if (patch.is_object() && patch.contains("salesmanId") && !isOwnerSession(store.getState()) &&
      salesmanScope(store.getState().value("session"), refsOf(*store.getState().list("contacts"))))
    return keyedError("kh_err_salesman_own");
  if (patch.is_object() && patch.contains("id")) return keyedError("kh_err_party_field", {{"field", "id"}});
  auto after = patched(before, patch);
  if (!after.ok()) return after.failure();
  // Nothing changed, for instance when a limit that was never set is cleared: no audit entry and
  // no commit.
  if (after.value() == before) return true;
  FieldChanges changes;
  setChange(changes, "contacts",
            Field::of(*replaceById(store.getState().list("contacts"), id, [&](const Value&) { return after.value(); })));
  Json entry = partyEntry("crm.contacts_update", id, {"kh_aud_party_updated", {{"name", textField(after.value(), "name")}}});
  if (Json diff = computeAuditDiff(before, after.value()); !diff.is_null()) entry["diff"] = std::move(diff);
  appendAuditEntry(store, changes, entry);
  store.commit(changes);
  return true;
}

// Only contacts changes; the party's sales stay as they are. found is taken before the removal, so
// its name is still at hand for the audit entry.
bool crmDelete(Store& store, std::string_view id) {
  const RecordPtr found = findById(store.getState().list("contacts"), id);
  if (!found) return false;
  FieldChanges changes;
  setChange(changes, "contacts", Field::of(*removeById(store.getState().list("contacts"), id)));
  appendAuditEntry(store, changes,
                   partyEntry("crm.contacts_delete", id, {"kh_aud_party_deleted", {{"name", textField(*found, "name")}}}));
  store.commit(changes);
  return true;
}

// Everything is staged first and committed once, so the merged party, the moved records and the
// removal take effect together. An unknown id gives false before the self-merge test is reached.
Result<bool> mergeContacts(Store& store, std::string_view keptId, std::string_view absorbedId) {
  const State& state = store.getState();
  const RecordPtr kept = findById(state.list("contacts"), keptId);
  const RecordPtr absorbed = findById(state.list("contacts"), absorbedId);
  if (!kept || !absorbed) return false;
  if (keptId == absorbedId) return keyedError("kh_err_merge_self");
  FieldChanges changes;
  const Merged merged = mergeParty(*kept, *absorbed, refsOf(*state.list("sales")));
  // Every list whose records name a buyer follows the party, so the kept
  // khata shows the absorbed party's bills, orders and returns.
  for (const char* list : {"sales", "salesOrders", "creditNotes"}) {
    // A copy of the list: records are replaced in it, not altered, so the store's own list stays
    // as it was until the commit.
    Records records = *state.list(list);
    bool moved = false;
    // Records the merged party already matches are left alone. If the absorbed phone ends in
    // 1111111111 and the merged one in 2222222222, a sale with the first matches only the absorbed
    // party and is pointed at the merged one.
    for (auto& r : records)
      if (isPartySale(*absorbed, *r) && !isPartySale(merged.party, toJson(*r))) {
        r = makeRecord(pointedAt(merged.party, *r));
        moved = true;
      }
    if (moved) setChange(changes, list, Field::of(makeList(std::move(records))));
  }
  // The removal works on the list that already holds the merged party; starting again from the
  // store's list would lose the replacement.
  List contacts = *replaceById(state.list("contacts"), keptId, [&](const Value&) { return merged.party; });
  setChange(changes, "contacts", Field::of(*removeById(contacts, absorbedId)));
  appendAuditEntry(store, changes,
                   partyEntry("crm.contacts_merge", keptId,
                              {"kh_aud_party_merged",
                               {{"absorbed", textField(*absorbed, "name")}, {"kept", textField(*kept, "name")}}}));
  store.commit(changes);
  return true;
}

}  // namespace brisko
