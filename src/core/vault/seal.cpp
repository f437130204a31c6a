#include "core/vault/seal.hpp"

namespace brisko {

const std::vector<SealRule>& sealRules() {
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

namespace {

std::optional<std::string> sealBox(VaultCrypto& crypto, const std::string& ownerKey, const Json& box) {
  auto c = crypto.encryptWithKey(ownerKey, toJsonText(box));
  if (!c) return std::nullopt;
  return c->iv + "." + c->data;
}

std::optional<Json> openBox(VaultCrypto& crypto, const std::string& ownerKey, const std::string& sealed) {
  const auto dot = sealed.find('.');
  if (dot == std::string::npos) return std::nullopt;
  auto text = crypto.decryptWithKey(ownerKey, {sealed.substr(0, dot), sealed.substr(dot + 1)});
  if (!text) return std::nullopt;
  auto box = parseJson(*text);
  if (!box.ok() || !box.value().is_object()) return std::nullopt;
  return std::move(box).value();
}

// Seals `fields` (and line costs) of one record. Nothing when sealing
// failed; a null when the record holds nothing to seal.
std::optional<Json> sealFields(VaultCrypto& crypto, const std::string& ownerKey, const Value& record,
                               const std::vector<const char*>& fields, bool lineCosts) {
  Json open = toJson(record);
  Json v = Json::object();
  for (const char* f : fields)
    if (auto it = open.find(f); it != open.end()) {
      v[f] = std::move(*it);
      open.erase(f);
    }
  Json box = {{"v", std::move(v)}};
  if (lineCosts && open.contains("lines") && open["lines"].is_array() && !open["lines"].empty()) {
    Json lc = Json::array();
    for (auto& line : open["lines"]) {
      const Json* cost = field(line, "cost");
      lc.push_back(cost && cost->is_number() ? *cost : Json(nullptr));
      if (line.is_object()) line.erase("cost");
    }
    box["lc"] = std::move(lc);
  }
  if (box["v"].empty() && !box.contains("lc")) return Json(nullptr);
  auto sealed = sealBox(crypto, ownerKey, box);
  if (!sealed) return std::nullopt;
  open["_o"] = *sealed;
  return open;
}

}  // namespace

RecordPtr Sealer::sealOne(VaultCrypto& crypto, const std::string& ownerKey, const SealRule& rule,
                          const RecordPtr& record, Cache& next) {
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
  if (out) next.emplace(record.get(), Entry{record, out});
  return out;
}

State Sealer::seal(VaultCrypto& crypto, const std::string& ownerKey, const State& state) {
  FieldChanges changes;
  Cache next;
  for (const SealRule& rule : sealRules()) {
    const Field& f = state.get(rule.list);
    if (!f.list || f.list->empty()) continue;
    Records sealed;
    sealed.reserve(f.list->size());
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

Json openRecord(VaultCrypto& crypto, const std::optional<std::string>& ownerKey, const SealRule* rule, Json record,
                bool& withhold) {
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
        const std::string_view name = f;
        if (name == "cost" || name == "salary") record[f] = 0;
        else if (name == "summary") record[f] = "";
      }
    if (rule && rule->lineCosts && record.contains("lines") && record["lines"].is_array())
      for (auto& line : record["lines"])
        if (line.is_object() && !line.contains("cost")) line["cost"] = 0;
    return record;
  }
  record.erase("_o");
  if (box->contains("v") && (*box)["v"].is_object())
    for (auto& [k, v] : (*box)["v"].items()) record[k] = v;
  if (box->contains("lc") && (*box)["lc"].is_array() && record.contains("lines") && record["lines"].is_array() &&
      record["lines"].size() == (*box)["lc"].size()) {
    for (size_t i = 0; i < record["lines"].size(); ++i)
      if (!(*box)["lc"][i].is_null() && record["lines"][i].is_object()) record["lines"][i]["cost"] = (*box)["lc"][i];
  }
  return record;
}

}  // namespace

OpenedStaffCopy openSealed(VaultCrypto& crypto, const std::optional<std::string>& ownerKey, FieldChanges fields) {
  OpenedStaffCopy out;
  for (auto& [name, field] : fields) {
    const SealRule* rule = nullptr;
    for (const auto& r : sealRules())
      if (name == r.list) rule = &r;
    if (name == "business" && field.value) {
      bool withhold = false;
      static const SealRule profileRule{"business", false, profileSecretFields()};
      field = Field::of(openRecord(crypto, ownerKey, ownerKey ? &profileRule : nullptr, toJson(*field.value), withhold));
      continue;
    }
    if (!rule || !field.list) continue;
    Records opened;
    opened.reserve(field.list->size());
    for (const auto& r : *field.list) {
      if (!r->contains("_o")) {
        opened.push_back(r);
        continue;
      }
      bool withhold = false;
      Json rec = openRecord(crypto, ownerKey, rule, toJson(*r), withhold);
      if (withhold) out.withheld[name].push_back(r);
      else opened.push_back(makeRecord(std::move(rec)));
    }
    field = Field::of(makeList(std::move(opened)));
  }
  out.fields = std::move(fields);
  return out;
}

}  // namespace brisko
