/*
 * Moves owner-only values of a business into encrypted boxes and brings them back. A table of
 * rules says what each list hides. The sealed form is made either as a new record, or, for a
 * streaming save, as a box plus text written straight from the original record. The Sealer keeps
 * the results of its last call by record identity and does not compare owner keys, so `forget()`
 * has to run before the key changes. Opening puts the boxed values back; if the box does not open,
 * the record is withheld or shown with defaults, depending on its rule.
 */
#include "core/vault/seal.hpp"

#include <algorithm>

namespace brisko {

const std::vector<SealRule>& sealRules() {
  // A list with no rule here is written in clear. Wholly sealed lists name no fields, because
  // everything except `id` goes into their box. sealRuleFor hands out pointers into this table, so
  // it is built once and stays const.
  static const std::vector<SealRule> rules = {
      {"salaries", true, {}},
      {"advances", true, {}},
      {"purchaseBills", true, {}},
      {"supplierPayments", true, {}},
      {"debitNotes", true, {}},
      {"aiChats", true, {}},
      {"assets", true, {}},
      {"products", false, {"cost", "costHistory"}},
      {"sales", false, {"cost"}, true},
      {"staff", false, {"salary"}},
      {"creditNotes", false, {"cost"}},
      {"auditLogs", false, {"summary", "said", "diff", "diffJson", "reason", "failureReason"}},
  };
  return rules;
}

const SealRule* sealRuleFor(std::string_view name) {
  for (const auto& r : sealRules())
    if (name == r.list) return &r;
  return nullptr;
}

const SealRule& profileSealRule() {
  // The profile is one value and not a list, so its rule stays out of the table, whose entries are
  // walked as lists of records.
  static const SealRule rule{"business", false, profileSecretFields()};
  return rule;
}

namespace {

std::optional<std::string> sealBox(VaultCrypto& crypto, const std::string& ownerKey, const Json& box) {
  auto c = crypto.encryptWithKey(ownerKey, toJsonText(box));
  if (!c) return std::nullopt;
  return c->iv + "." + c->data;
}

std::optional<Json> openBox(VaultCrypto& crypto, const std::string& ownerKey, const std::string& sealed) {
  // Base64 has no dot, so the first one found is the separator sealBox wrote. A missing dot, a
  // failed decryption and text that is not a JSON object all give the same empty result, which
  // callers treat as a box that does not open.
  const auto dot = sealed.find('.');
  if (dot == std::string::npos) return std::nullopt;
  auto text = crypto.decryptWithKey(ownerKey, {sealed.substr(0, dot), sealed.substr(dot + 1)});
  if (!text) return std::nullopt;
  auto box = parseJson(*text);
  if (!box.ok() || !box.value().is_object()) return std::nullopt;
  return std::move(box).value();
}

// The place of member `name` in an object, or -1.
int64_t placeOf(const Json& object, std::string_view name) {
  if (!object.is_object()) return -1;
  int64_t i = 0;
  for (auto it = object.begin(); it != object.end(); ++it, ++i)
    if (it.key() == name) return i;
  return -1;
}

// Seals `fields` (and line costs) of one record. Nothing when sealing
// failed; a null when the record holds nothing to seal. With `keepPlaces`
// the box also says where each sealed value stood ("p", and "lp" for the
// line costs), so opening it gives back the record exactly, members in
// their order (the journal replays records it must not reorder).
std::optional<Json> sealFields(VaultCrypto& crypto, const std::string& ownerKey, const Value& record,
                               const std::vector<const char*>& fields, bool lineCosts, bool keepPlaces = false) {
  Json open = toJson(record);
  Json v = Json::object(), places = Json::object();
  if (keepPlaces)  // every place in the whole record, before any member leaves it
    for (const char* f : fields)
      if (const int64_t at = placeOf(open, f); at >= 0) places[f] = at;
  for (const char* f : fields)
    if (auto it = open.find(f); it != open.end()) {
      v[f] = std::move(*it);
      open.erase(f);
    }
  Json box = {{"v", std::move(v)}};
  if (keepPlaces && !places.empty()) box["p"] = std::move(places);
  if (lineCosts && open.contains("lines") && open["lines"].is_array() && !open["lines"].empty()) {
    // One entry per line, so that index i always means line i: costs of 5, none and 7 give [5,
    // null, 7]. The place has to be read before the erase below, and a line without a cost gets
    // -1.
    Json lc = Json::array(), lp = Json::array();
    for (auto& line : open["lines"]) {
      const Json* cost = field(line, "cost");
      lc.push_back(cost && cost->is_number() ? *cost : Json(nullptr));
      lp.push_back(placeOf(line, "cost"));
      if (line.is_object()) line.erase("cost");
    }
    box["lc"] = std::move(lc);
    if (keepPlaces) box["lp"] = std::move(lp);
  }
  // Callers must tell three results apart: no value is a failure, null means nothing to seal, and
  // an object is the sealed record. Non-empty lines under `lineCosts` count as something to seal
  // even when no line has a cost, because "lc" is then present.
  if (box["v"].empty() && !box.contains("lc")) return Json(nullptr);
  auto sealed = sealBox(crypto, ownerKey, box);
  if (!sealed) return std::nullopt;
  open["_o"] = *sealed;
  return open;
}

}  // namespace

std::optional<Json> sealRecord(VaultCrypto& crypto, const std::string& ownerKey, const SealRule& rule,
                               const Json& record) {
  if (rule.whole) {
    Json v = record;
    Json id = v.contains("id") ? v["id"] : Json(nullptr);
    v.erase("id");
    auto box = sealBox(crypto, ownerKey, {{"v", std::move(v)}});
    if (!box) return std::nullopt;
    return Json{{"id", id}, {"_o", *box}};
  }
  const RecordPtr asRecord = makeRecord(record);
  auto sealed = sealFields(crypto, ownerKey, *asRecord, rule.fields, rule.lineCosts, true);
  // The null is only a signal between these functions; the caller gets its record back unchanged.
  if (sealed && sealed->is_null()) return record;
  return sealed;
}

RecordPtr Sealer::sealOne(VaultCrypto& crypto, const std::string& ownerKey, const SealRule& rule,
                          const RecordPtr& record, Cache& next) {
  // The entry holds the source record as well as being keyed by its address, so that address
  // cannot be reused for another record while the entry lives. A hit is copied into `next`;
  // whatever is not copied drops out when the caller swaps the caches.
  if (auto it = cache_.find(record.get()); it != cache_.end() && it->second.source == record) {
    next.emplace(record.get(), it->second);
    return it->second.sealed;
  }
  std::optional<Json> sealed;
  if (rule.whole) {
    Json v = toJson(*record);
    Json id = v.contains("id") ? v["id"] : Json(nullptr);
    v.erase("id");
    if (auto box = sealBox(crypto, ownerKey, {{"v", std::move(v)}})) sealed = Json{{"id", id}, {"_o", *box}};
  } else {
    sealed = sealFields(crypto, ownerKey, *record, rule.fields, rule.lineCosts);
  }
  // A record that cannot be sealed is left out rather than written in clear;
  // one with nothing to seal is written as it is.
  RecordPtr out = !sealed ? nullptr : sealed->is_null() ? record : makeRecord(*sealed);
  // A failure is not remembered, so the next call tries that record again. A record with nothing
  // to seal is stored as its own sealed form.
  if (out) next.emplace(record.get(), Entry{record, out});
  return out;
}

namespace {

// The box of one record's owner-only values, as sealFields (and the whole
// form) would make it; "" when it has nothing to seal; nothing when sealing failed.
std::optional<std::string> boxOf(VaultCrypto& crypto, const std::string& ownerKey, const SealRule& rule,
                                 const Value& record) {
  if (rule.whole) {
    Json v = toJson(record);
    if (v.is_object()) v.erase("id");
    return sealBox(crypto, ownerKey, {{"v", std::move(v)}});
  }
  // Builds the same "v" and "lc" as sealFields without places, but no stripped record. It has to
  // agree with writeSealedRecord on what is hidden: a value dropped there and not boxed here would
  // be lost.
  Json v = Json::object();
  for (const char* f : rule.fields)
    if (const Value* x = record.find(f)) v[f] = toJson(*x);
  Json box = {{"v", std::move(v)}};
  if (rule.lineCosts)
    if (const Value* lines = record.find("lines"); lines && lines->is_array() && !lines->empty()) {
      Json lc = Json::array();
      for (const Value& line : *lines) {
        const Value* cost = line.find("cost");
        lc.push_back(cost && cost->is_number() ? Json(cost->number()) : Json(nullptr));
      }
      box["lc"] = std::move(lc);
    }
  // The empty string cannot be confused with a real box, which has at least the dot between its
  // two parts.
  if (box["v"].empty() && !box.contains("lc")) return std::string();
  return sealBox(crypto, ownerKey, box);
}

bool isSealedField(const SealRule& rule, std::string_view key) {
  for (const char* f : rule.fields)
    if (key == f) return true;
  return false;
}

// The text of a record sealed with `box`: the record without its owner-only
// values, then its box (a wholly sealed record: its id and the box).
void writeSealedRecord(std::string& out, const Value& record, const SealRule& rule, std::string_view box) {
  if (rule.whole) {
    out += R"({"id":)";
    if (const Value* id = record.find("id")) writeJson(out, *id);
    else out += "null";
    out += R"(,"_o":)";
    appendJsonString(out, box);
    out += '}';
    return;
  }
  out += '{';
  // Tracks whether a comma is due, since skipped members must not leave one behind:
  // {"id":"a","cost":5,"name":"x"} becomes {"id":"a","name":"x","_o":"..."}.
  bool first = true;
  for (size_t i = 0; i < record.size(); ++i) {
    const std::string_view key = keyText(record.keyAt(i));
    if (isSealedField(rule, key)) continue;
    if (!first) out += ',';
    first = false;
    // No colon is added here or for the line members below, so the literal has to bring its own.
    out += keyLiteral(record.keyAt(i));
    const Value& value = record.valueAt(i);
    if (!rule.lineCosts || key != "lines" || !value.is_array() || value.empty()) {
      writeJson(out, value);
      continue;
    }
    out += '[';
    for (size_t l = 0; l < value.size(); ++l) {
      if (l) out += ',';
      const Value& line = value[l];
      if (!line.is_object()) {
        writeJson(out, line);
        continue;
      }
      out += '{';
      bool firstMember = true;
      for (size_t m = 0; m < line.size(); ++m) {
        if (keyText(line.keyAt(m)) == "cost") continue;
        if (!firstMember) out += ',';
        firstMember = false;
        out += keyLiteral(line.keyAt(m));
        writeJson(out, line.valueAt(m));
      }
      out += '}';
    }
    out += ']';
  }
  // `first` is still true when all members were sealed; the box is then the only member and takes
  // no comma.
  if (!first) out += ',';
  out += R"("_o":)";
  appendJsonString(out, box);
  out += '}';
}

}  // namespace

bool Sealer::writeSealed(VaultCrypto& crypto, const std::string& ownerKey, const State& state,
                         const std::function<bool(std::string_view)>& out) {
  std::unordered_map<const Value*, Box> next;
  const bool ok = writeBusinessSnapshot(state, out, [&](std::string_view field, const RecordPtr& r, std::string& text) {
    if (field == "business") {
      bool hasSecret = false;
      for (const char* s : profileSecretFields()) hasSecret = hasSecret || r->contains(s);
      if (!hasSecret) return RecordWritten::AsIs;
      // The profile is not cached, so it is encrypted again on each call. If that fails, it is
      // written with its secrets removed, whereas a list record that fails is left out.
      auto sealedProfile = sealFields(crypto, ownerKey, *r, profileSecretFields(), false);
      Json safe = toJson(*r);
      for (const char* s : profileSecretFields()) safe.erase(s);
      writeJson(text, sealedProfile ? *sealedProfile : safe);
      return RecordWritten::Written;
    }
    const SealRule* rule = sealRuleFor(field);
    if (!rule || !r->is_object()) return RecordWritten::AsIs;
    // A record still carrying a box of its own goes the long way, which
    // replaces that box in its place.
    if (r->contains("_o")) {
      // The entry sealOne adds here is thrown away with this map, so these records never enter
      // `boxes_`.
      Cache ignored;
      const RecordPtr sealed = sealOne(crypto, ownerKey, *rule, r, ignored);
      if (!sealed) return RecordWritten::LeftOut;
      writeJson(text, *sealed);
      return RecordWritten::Written;
    }
    std::string box;
    if (auto it = boxes_.find(r.get()); it != boxes_.end() && it->second.source == r) {
      box = it->second.box;
    } else if (auto made = boxOf(crypto, ownerKey, *rule, *r)) {
      box = std::move(*made);
    } else {
      return RecordWritten::LeftOut;  // a record that cannot be sealed is left out, never written in clear
    }
    // Stored before the empty check, so that a record with nothing to seal is also recognised next
    // time without being examined again.
    next.emplace(r.get(), Box{r, box});
    if (box.empty()) return RecordWritten::AsIs;
    writeSealedRecord(text, *r, *rule, box);
    return RecordWritten::Written;
  });
  // The swap waits until the walk is over because the callback reads `boxes_` throughout. It
  // happens even when `out` refused a slice; records the walk did not reach then lose their box
  // and get a new one next time.
  boxes_.swap(next);
  return ok;
}

State Sealer::seal(VaultCrypto& crypto, const std::string& ownerKey, const State& state) {
  FieldChanges changes;
  Cache next;
  for (const SealRule& rule : sealRules()) {
    const Field& f = state.get(rule.list);
    if (!f.list || f.list->empty()) continue;
    Records sealed;
    sealed.reserve(f.list->size());
    // A record that fails to seal makes the new list shorter than the old one. StaffCopy compares
    // the two sizes to notice this and refuses the save.
    for (const auto& r : *f.list)
      if (RecordPtr s = sealOne(crypto, ownerKey, rule, r, next)) sealed.push_back(std::move(s));
    changes.emplace_back(rule.list, Field::of(makeList(std::move(sealed))));
  }
  const Value& profile = state.value("business");
  bool hasSecret = false;
  for (const char* s : profileSecretFields()) hasSecret = hasSecret || profile.contains(s);
  if (hasSecret) {
    auto sealedProfile = sealFields(crypto, ownerKey, profile, profileSecretFields(), false);
    Json safe = toJson(profile);
    for (const char* s : profileSecretFields()) safe.erase(s);
    changes.emplace_back("business", Field::of(sealedProfile ? *sealedProfile : safe));
  }
  cache_.swap(next);
  return state.with(changes);
}

namespace {

// `record` with the members `places` names moved back to where they stood
// ({name: index}); the other members keep their order around them.
Json inPlaces(Json record, const Json& places) {
  if (!record.is_object() || !places.is_object()) return record;
  std::vector<std::pair<int64_t, std::string>> placed;
  // Only names the record has are accepted: `record[name]` on a missing one would insert a member
  // while the loop below is iterating over the record.
  for (const auto& [name, at] : places.items())
    if (at.is_number_integer() && at.get<int64_t>() >= 0 && record.contains(name)) placed.emplace_back(at.get<int64_t>(), name);
  // Places are indexes in the finished object, so they must be filled from lowest to highest.
  std::sort(placed.begin(), placed.end());
  Json out = Json::object();
  size_t next = 0;
  // Takes each placed member once the output has grown to its index. With {id, name, cost,
  // costHistory} and places cost 1, costHistory 3: id goes in, cost follows at size 1, then name,
  // then costHistory at size 3, giving {id, cost, name, costHistory}.
  auto takePlaced = [&] {
    while (next < placed.size() && placed[next].first <= static_cast<int64_t>(out.size())) {
      out[placed[next].second] = std::move(record[placed[next].second]);
      ++next;
    }
  };
  for (auto& [name, value] : record.items()) {
    takePlaced();
    bool isPlaced = false;
    for (const auto& p : placed) isPlaced = isPlaced || p.second == name;
    if (!isPlaced) out[name] = std::move(value);
  }
  // Places beyond the end of the rebuilt object go last, so no value is dropped.
  for (; next < placed.size(); ++next) out[placed[next].second] = std::move(record[placed[next].second]);
  return out;
}

}  // namespace

Json openSealedRecord(VaultCrypto& crypto, const std::optional<std::string>& ownerKey, const SealRule* rule,
                      Json record, bool& withhold) {
  withhold = false;
  const Json* o = field(record, "_o");
  if (!o || !o->is_string()) return record;
  const std::string sealed = o->get<std::string>();
  std::optional<Json> box = ownerKey ? openBox(crypto, *ownerKey, sealed) : std::nullopt;
  if (!box) {
    if (rule && rule->whole) {
      withhold = true;
      return record;
    }
    // Staff view: sealed fields read as their defaults and keep `_o` for the next save.
    if (rule)
      for (const char* f : rule->fields) {
        // The default is set even if the record never had the field, which is why StaffCopy strips
        // these values before it writes the record back. Other sealed fields, such as
        // `costHistory`, stay absent.
        const std::string_view name = f;
        if (name == "cost" || name == "salary") record[f] = 0;
        else if (name == "summary") record[f] = "";
      }
    if (rule && rule->lineCosts && record.contains("lines") && record["lines"].is_array())
      for (auto& line : record["lines"])
        if (line.is_object() && !line.contains("cost")) line["cost"] = 0;
    return record;
  }
  // Besides freeing its position before places are counted, this marks the record as opened:
  // StaffCopy takes a record that still has `_o` for one whose box did not open, and keeps it as
  // it is.
  record.erase("_o");
  if (box->contains("v") && (*box)["v"].is_object())
    for (auto& [k, v] : (*box)["v"].items()) record[k] = v;
  // Boxes made by the Sealer carry no places; their values stay where they were added, after the
  // open fields.
  const Json* places = field(*box, "p");
  if (places) record = inPlaces(std::move(record), *places);
  // Costs are matched to lines by index alone, so they are applied only when both counts agree.
  if (box->contains("lc") && (*box)["lc"].is_array() && record.contains("lines") && record["lines"].is_array() &&
      record["lines"].size() == (*box)["lc"].size()) {
    const Json* linePlaces = field(*box, "lp");
    for (size_t i = 0; i < record["lines"].size(); ++i) {
      Json& line = record["lines"][i];
      // A null entry means the line had no numeric cost, so it stays without one; the 0 is only
      // for the staff view.
      if ((*box)["lc"][i].is_null() || !line.is_object()) continue;
      line["cost"] = (*box)["lc"][i];
      if (linePlaces && linePlaces->is_array() && i < linePlaces->size())
        line = inPlaces(std::move(line), Json{{"cost", (*linePlaces)[i]}});
    }
  }
  return record;
}

OpenedStaffCopy openSealed(VaultCrypto& crypto, const std::optional<std::string>& ownerKey, FieldChanges fields) {
  OpenedStaffCopy out;
  for (auto& [name, field] : fields) {
    const SealRule* rule = sealRuleFor(name);
    if (name == "business" && field.value) {
      bool withhold = false;
      // Without the owner key no rule is passed, so the profile gets no defaults and simply keeps
      // its `_o`.
      field = Field::of(
          openSealedRecord(crypto, ownerKey, ownerKey ? &profileSealRule() : nullptr, toJson(*field.value), withhold));
      continue;
    }
    if (!rule || !field.list) continue;
    Records opened;
    opened.reserve(field.list->size());
    for (const auto& r : *field.list) {
      // Records without a box are passed on as the same object, while the others are rebuilt and
      // so get a new identity.
      if (!r->contains("_o")) {
        opened.push_back(r);
        continue;
      }
      bool withhold = false;
      Json rec = openSealedRecord(crypto, ownerKey, rule, toJson(*r), withhold);
      // The original record is set aside with its box intact, also when an owner key was given but
      // did not open it. StaffCopy adds it back on saving unless its id is in the list again.
      if (withhold) out.withheld[name].push_back(r);
      else opened.push_back(makeRecord(std::move(rec)));
    }
    field = Field::of(makeList(std::move(opened)));
  }
  out.fields = std::move(fields);
  return out;
}

}  // namespace brisko
