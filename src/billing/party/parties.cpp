/*
 * Keeps the party list in order: it drafts parties for buyers known only from sales, groups likely
 * duplicates and merges two parties into one. The functions hand back new values and leave the
 * records they are given unchanged, so the caller has to store the results. Matching rests on
 * phoneTail, nameKey and isPartySale, with KnownBuyers as a set-based form of the same rule for
 * long lists. Separately, salesmanScope tells whether a session is tied to one salesman's parties.
 */
#include "billing/party/parties.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/money.hpp"
#include "core/records.hpp"

namespace brisko {

namespace {

// A buyer called "walk-in", in any case, is treated like one without a name and never becomes a
// party.
bool isBuyer(const std::string& name) { return !name.empty() && nameKey(name) != "walk-in"; }

// Only absence, null and text of nothing but white space are blank; 0 and false count as filled
// in.
bool blank(const Value* v) {
  if (!v || v->is_null()) return true;
  if (v->is_string()) return trimText(v->string()).empty();
  return false;
}
bool blank(const Json* v) {
  if (!v || v->is_null()) return true;
  if (v->is_string()) return trimText(v->get<std::string>()).empty();
  return false;
}

bool positive(const Value* v) { return v && v->is_number() && v->number() > 0; }

// "vip, rural,,vip" gives vip and rural: pieces are trimmed, empty ones and repeats dropped, and
// the first order kept.
std::vector<std::string> tagList(std::string_view tags) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= tags.size()) {
    const size_t comma = tags.find(',', start);
    const std::string tag = trimText(tags.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(tag);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

namespace {

// The buyers already known, looked up the way isPartySale matches: by the
// phone's last ten digits where both sides have a phone, else by the name.
// One pass over the parties instead of a comparison with each of them per
// bill (saving the buyers of a large business's old bills at once).
class KnownBuyers {
 public:
  void add(std::string_view phone, std::string_view name) {
    std::string tail = phoneTail(phone), key = nameKey(name);
    // Names of parties without a phone are kept apart because a buyer with a phone may match by
    // name only those. A buyer without one may match any party's name, hence the full set as well.
    if (tail.empty()) phoneless_.insert(key);
    else tails_.insert(std::move(tail));
    names_.insert(std::move(key));
  }
  bool knows(std::string_view phone, std::string_view name) const {
    const std::string tail = phoneTail(phone), key = nameKey(name);
    if (tail.empty()) return !key.empty() && names_.count(key);
    return tails_.count(tail) || (!key.empty() && phoneless_.count(key));
  }

 private:
  std::unordered_set<std::string> tails_;      // of parties with a phone
  std::unordered_set<std::string> phoneless_;  // names of parties without one
  std::unordered_set<std::string> names_;      // every party's name
};

}  // namespace

Json newPartiesFrom(const Refs& parties, const Json& sales) {
  Json fresh = Json::array();
  if (!sales.is_array()) return fresh;
  KnownBuyers known;
  for (const Value* p : parties) known.add(textField(*p, "phone"), textField(*p, "name"));
  for (const auto& sale : sales) {
    const std::string name = trimText(textField(sale, "customer"));
    if (!isBuyer(name)) continue;
    const std::string phone = trimText(textField(sale, "custPhone"));
    if (known.knows(phone, name)) continue;
    // Recorded at once, so a later bill of the same buyer does not make a second party. The
    // details therefore come from the buyer's first sale in the list.
    known.add(phone, name);
    fresh.push_back({{"name", name},
                     {"phone", phone},
                     {"email", trimText(textField(sale, "custEmail"))},
                     {"tags", ""},
                     {"notes", ""},
                     {"createdDate", textField(sale, "date")}});
  }
  return fresh;
}

int partyDetail(const Value& party) {
  int n = 0;
  for (const char* text : {"phone", "email", "gstin", "address", "salesmanId", "beat"}) n += !blank(field(party, text));
  const std::string tier = trimText(textField(party, "priceTier"));
  // The "retail" tier earns no point, the same as having no tier.
  n += !tier.empty() && tier != "retail";
  for (const char* more : {"creditDays", "extraDiscount", "openingBalance"}) n += positive(field(party, more));
  // For these two any finite number counts as an answer, 0 included, unlike the fields above that
  // must be positive.
  for (const char* answer : {"creditLimit", "visitDay"}) {
    const Value* v = field(party, answer);
    n += v && v->is_number() && std::isfinite(v->number());
  }
  return n;
}

std::vector<Refs> duplicateParties(const Refs& parties) {
  // The two keys of each party, worked out once: the groups compare every
  // party with the members before it.
  struct Keys {
    std::string tail, name;
  };
  auto duplicate = [](const Keys& a, const Keys& b) {
    // A full ten-digit tail is enough whatever the names are. Otherwise the names must be equal,
    // and two different phones still keep them apart.
    if (a.tail.size() == 10 && a.tail == b.tail) return true;
    return !a.name.empty() && a.name == b.name && (a.tail.empty() || b.tail.empty() || a.tail == b.tail);
  };
  std::vector<std::vector<size_t>> groups;
  std::vector<Keys> keys;
  keys.reserve(parties.size());
  for (const Value* p : parties) keys.push_back({phoneTail(textField(*p, "phone")), nameKey(textField(*p, "name"))});
  for (size_t i = 0; i < parties.size(); ++i) {
    // One matching member is enough to join, so a group can hold two parties linked only through a
    // third: A and B by phone, B and C by name.
    auto home = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) {
      return std::any_of(g.begin(), g.end(), [&](size_t j) { return duplicate(keys[i], keys[j]); });
    });
    if (home == groups.end()) groups.push_back({i});
    else home->push_back(i);
  }
  std::vector<Refs> out;
  for (const auto& g : groups) {
    if (g.size() < 2) continue;
    Refs members;
    for (size_t i : g) members.push_back(parties[i]);
    // The party with the most detail comes first, then the one created earlier; remaining ties
    // keep list order.
    std::stable_sort(members.begin(), members.end(), [](const Value* a, const Value* b) {
      const int da = partyDetail(*a), db = partyDetail(*b);
      if (da != db) return da > db;
      return textField(*a, "createdDate") < textField(*b, "createdDate");
    });
    out.push_back(std::move(members));
  }
  return out;
}

Json pointedAt(const Json& merged, const Value& record) {
  Json moved = toJson(record);
  moved["customer"] = textField(merged, "name");
  const std::string phone = textField(merged, "phone");
  // With no phone on the merged party the record keeps its own, and the name set above makes the
  // match.
  if (!trimText(phone).empty()) moved["custPhone"] = phone;
  return moved;
}

Merged mergeParty(const Value& kept, const Value& absorbed, const Refs& sales) {
  Json a = toJson(kept);
  const Json b = toJson(absorbed);
  // Fills only the gaps, so the kept party's value wins wherever both have one. The members
  // skipped here either stay as the kept party has them or are combined below.
  for (const auto& [key, value] : b.items()) {
    if (key == "id" || key == "createdDate" || key == "openingBalance" || key == "openingPayments" ||
        key == "remindedAt" || key == "tags" || key == "notes")
      continue;
    if (blank(field(a, key)) && !blank(&value)) a[key] = value;
  }
  // Openings add up, so 500 and 200 give 700. Both payment lists are joined below to match, so
  // that openingDue sets all the payments against the summed opening.
  if (a.contains("openingBalance") || b.contains("openingBalance"))
    a["openingBalance"] = roundPlain(figureOf(a, "openingBalance") + figureOf(b, "openingBalance"));
  Json payments = a.contains("openingPayments") && a["openingPayments"].is_array() ? a["openingPayments"] : Json::array();
  if (b.contains("openingPayments") && b["openingPayments"].is_array())
    for (const auto& p : b["openingPayments"]) payments.push_back(p);
  if (!payments.empty()) a["openingPayments"] = std::move(payments);
  // Compared as text, which for year-first dates keeps the later reminder.
  const std::string ra = textField(a, "remindedAt"), rb = textField(b, "remindedAt");
  if (rb > ra) a["remindedAt"] = rb;
  std::vector<std::string> tags = tagList(textField(a, "tags"));
  for (auto& t : tagList(textField(b, "tags")))
    if (std::find(tags.begin(), tags.end(), t) == tags.end()) tags.push_back(t);
  std::string joined;
  for (const auto& t : tags) joined += (joined.empty() ? "" : ", ") + t;
  if (a.contains("tags") || b.contains("tags")) a["tags"] = joined;
  const std::string na = textField(a, "notes"), nb = textField(b, "notes");
  // Equal notes are not written twice; different ones are joined with the kept party's first.
  if (!trimText(nb).empty() && nb != na) a["notes"] = trimText(na).empty() ? nb : na + "\n" + nb;

  // This must follow the merging, because the test needs the final name and phone. Only sales that
  // matched the absorbed party and would not match the merged one are rewritten; if the kept party
  // took over the absorbed one's phone, sales with that phone already match.
  Merged out{a, {}};
  for (const Value* s : sales)
    if (isPartySale(absorbed, *s) && !isPartySale(a, toJson(*s))) out.moved.emplace_back(s, pointedAt(a, *s));
  return out;
}

// A scope is given only when the staff id stands as salesman on at least one party; a staff login
// with no parties gets none, like any other session.
std::optional<std::string> salesmanScope(const Value& session, const Refs& parties) {
  if (!session.is_object() || textField(session, "kind") != "staff") return std::nullopt;
  const std::string staffId = textField(session, "staffId");
  if (staffId.empty()) return std::nullopt;
  for (const Value* p : parties)
    if (textField(*p, "salesmanId") == staffId) return staffId;
  return std::nullopt;
}

}  // namespace brisko
