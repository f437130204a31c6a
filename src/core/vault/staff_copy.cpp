#include "core/vault/staff_copy.hpp"

#include <unordered_set>

#include "platform/crypto/crypto.hpp"

namespace brisko {

namespace {

constexpr const char* kProfile = "business";

// The rule of a list whose records are sealed in part, or null.
const SealRule* partRule(std::string_view list) {
  for (const SealRule& r : sealRules())
    if (!r.whole && list == r.list) return &r;
  return nullptr;
}

const SealRule& profileRule() {
  static const SealRule rule{kProfile, false, profileSecretFields()};
  return rule;
}

// The record's `_o` box, or nothing.
std::optional<std::string_view> boxOf(const Value& record) {
  const Value* o = field(record, "_o");
  if (!o || !o->is_string()) return std::nullopt;
  return o->string();
}

bool hasSealedValues(const Value& record, const SealRule& rule) {
  for (const char* f : rule.fields)
    if (record.contains(f)) return true;
  if (rule.lineCosts)
    if (const Value* lines = field(record, "lines"); lines && lines->is_array())
      for (const Value& line : *lines)
        if (line.is_object() && line.contains("cost")) return true;
  return false;
}

// The record without the values its box holds. What the staff view showed in
// their place were defaults; writing them would give the owner a 0 where the
// sealed record had no value at all.
Json withoutSealed(const Value& record, const SealRule& rule) {
  Json out = toJson(record);
  for (const char* f : rule.fields) out.erase(f);
  if (rule.lineCosts)
    if (auto it = out.find("lines"); it != out.end() && it->is_array())
      for (auto& line : *it)
        if (line.is_object()) line.erase("cost");
  return out;
}

}  // namespace

void StaffCopy::forget() {
  crypto::wipe(businessKey_);
  businessKey_.clear();
  if (ownerKey_) crypto::wipe(*ownerKey_);
  ownerKey_.reset();
  withheld_.clear();
  boxes_.clear();
  stripped_.clear();
  sealer_.forget();
}

Result<FieldChanges> StaffCopy::open(VaultCrypto& crypto, const Json& record, const std::string& businessKeyB64,
                                     const std::optional<std::string>& ownerKeyB64) {
  // A failed open leaves nothing behind that a later save could write into
  // the wrong record.
  forget();
  if (!record.is_object()) return Error{"The stored record of this business could not be read."};
  const Json* staff = field(record, "staff");
  const std::optional<CipherText> sealed = staff && staff->is_object() ? CipherText::from(*staff) : std::nullopt;
  if (!sealed) return Error{"This business has no staff copy on this device."};
  if (businessKeyB64.empty()) return Error{"The staff copy cannot be opened without the business key."};
  // An owner key that cannot encrypt would make every later save leave out
  // the records it fails to seal.
  if (ownerKeyB64 && !crypto.encryptWithKey(*ownerKeyB64, ""))
    return Error{"The owner key given for the staff copy is not a usable key."};
  auto text = crypto.decryptWithKey(businessKeyB64, *sealed);
  if (!text) return Error{"The staff copy could not be opened: the key does not fit or the copy is damaged."};
  auto data = readBusinessSnapshot(*text);
  crypto::wipe(*text);
  if (!data.ok()) return Error{"The staff copy is damaged and could not be read."};

  OpenedStaffCopy opened = openSealed(crypto, ownerKeyB64, std::move(data).value());
  businessKey_ = businessKeyB64;
  ownerKey_ = ownerKeyB64;
  withheld_ = std::move(opened.withheld);
  for (const auto& [name, f] : opened.fields) {
    if (name == kProfile) {
      if (f.value)
        if (auto box = boxOf(*f.value)) boxes_[kProfile][""] = std::string(*box);
      continue;
    }
    if (!f.list || !partRule(name)) continue;
    for (const auto& r : *f.list)
      if (auto box = boxOf(*r); box && !textField(*r, "id").empty())
        boxes_[name][textField(*r, "id")] = std::string(*box);
  }
  return std::move(opened.fields);
}

State StaffCopy::prepare(const State& state) {
  decltype(stripped_) stripped;
  FieldChanges changes;
  for (const SealRule& rule : sealRules()) {
    if (rule.whole) continue;
    auto& known = boxes_[rule.list];
    const List& list = state.list(rule.list);
    Records out;
    out.reserve(list->size());
    bool changed = false;
    for (const RecordPtr& r : *list) {
      const std::string id = textField(*r, "id");
      RecordPtr next = r;
      if (auto box = boxOf(*r)) {
        // A box that arrived later (a merged copy) is the one to keep from now on.
        if (!id.empty()) known[id] = std::string(*box);
        if (auto c = stripped_.find(r.get()); c != stripped_.end() && c->second.first == r) {
          next = c->second.second;
          stripped.emplace(r.get(), c->second);
        } else if (hasSealedValues(*r, rule)) {
          next = makeRecord(withoutSealed(*r, rule));
          stripped.emplace(r.get(), std::pair{r, next});
        }
      } else if (auto it = id.empty() ? known.end() : known.find(id); it != known.end()) {
        // An edit rebuilt the record without its box: the sealed values are
        // still only in the box, so it goes back with the record.
        Json rec = withoutSealed(*r, rule);
        rec["_o"] = it->second;
        next = makeRecord(std::move(rec));
      }
      changed = changed || next != r;
      out.push_back(std::move(next));
    }
    if (changed) changes.emplace_back(rule.list, Field::of(makeList(std::move(out))));
  }

  stripped_.swap(stripped);

  const Value& profile = state.value(kProfile);
  if (profile.is_object()) {
    auto& known = boxes_[kProfile];
    if (auto box = boxOf(profile)) {
      known[""] = std::string(*box);
      if (hasSealedValues(profile, profileRule()))
        changes.emplace_back(kProfile, Field::of(withoutSealed(profile, profileRule())));
    } else if (auto it = known.find(""); it != known.end()) {
      Json rec = withoutSealed(profile, profileRule());
      rec["_o"] = it->second;
      changes.emplace_back(kProfile, Field::of(std::move(rec)));
    }
  }
  return changes.empty() ? state : state.with(changes);
}

namespace {

// The state sealed under the owner key, except records that still carry a
// box (one even the owner key did not open): sealing them again would bury
// that box inside a new one, or replace it and the values only it holds with
// the staff view's defaults.
std::optional<State> sealKeepingUnopened(Sealer& sealer, VaultCrypto& crypto, const std::string& ownerKey, const State& state) {
  std::unordered_map<std::string, std::unordered_map<std::string, RecordPtr>> unopened;
  for (const SealRule& rule : sealRules()) {
    for (const auto& r : *state.list(rule.list))
      if (boxOf(*r) && !textField(*r, "id").empty()) unopened[rule.list][textField(*r, "id")] = r;
  }
  State sealed = sealer.seal(crypto, ownerKey, state);
  // The sealer leaves out a record it cannot seal; a save must not lose it.
  for (const SealRule& rule : sealRules())
    if (sealed.list(rule.list)->size() != state.list(rule.list)->size()) return std::nullopt;
  FieldChanges keep;
  for (const auto& [list, byId] : unopened) {
    Records out = *sealed.list(list);
    for (auto& r : out)
      if (auto it = byId.find(textField(*r, "id")); it != byId.end()) r = it->second;
    keep.emplace_back(list, Field::of(makeList(std::move(out))));
  }
  return keep.empty() ? sealed : sealed.with(keep);
}

}  // namespace

Result<std::string> StaffCopy::recordText(VaultCrypto& crypto, const Json& existingRecord, const State& state,
                                          const Json& journalMarks) {
  if (!isOpen()) return Error{"No staff copy is open, so there is nothing to save."};
  if (!existingRecord.is_object()) return Error{"This business has no stored record to save the staff copy into."};
  if (!journalMarks.is_object()) return Error{"The journal marks must be a record with seq and srv."};

  State out = prepare(state);
  if (ownerKey_) {
    std::optional<State> sealed = sealKeepingUnopened(sealer_, crypto, *ownerKey_, out);
    if (!sealed) return Error{"The owner-only values could not be sealed, so the staff copy was not saved."};
    out = std::move(*sealed);
  }
  // Records set aside at open go back unless the list holds their id again.
  FieldChanges appended;
  for (const auto& [list, records] : withheld_) {
    const List& current = out.list(list);
    std::unordered_set<std::string> ids;
    for (const auto& r : *current) ids.insert(textField(*r, "id"));
    Records merged = *current;
    for (const auto& r : records)
      if (const std::string id = textField(*r, "id"); id.empty() || !ids.count(id)) merged.push_back(r);
    if (merged.size() != current->size()) appended.emplace_back(list, Field::of(makeList(std::move(merged))));
  }
  if (!appended.empty()) out = out.with(appended);

  std::optional<CipherText> staff = crypto.encryptWithKey(businessKey_, businessSnapshot(out));
  if (!staff) return Error{"The staff copy could not be encrypted."};

  // The record is written member by member, so the owner copy (as large as
  // the staff copy) is written from the stored record without a copy.
  const Json* owner = field(existingRecord, "owner");
  std::optional<CipherText> versionOne;
  if (!owner) versionOne = CipherText::from(existingRecord);  // a version 1 record's owner copy
  const Json* ownerMarks = nullptr;
  if (const Json* jw = field(existingRecord, "jw"); jw && jw->is_object()) ownerMarks = field(*jw, "owner");
  const Json* salt = field(existingRecord, "salt");
  const Json* wraps = field(existingRecord, "wraps");
  const Json* ownerWrap = field(existingRecord, "ownerWrap");

  std::string text;
  text.reserve(staff->data.size() * 2 + 1024);
  auto member = [&text](const char* name, const Json& value) {
    text += text.empty() ? "{" : ",";
    appendJsonString(text, name);
    text += ':';
    writeJson(text, value);
  };
  // The small members first, as the owner's saves write them.
  member("v", 2);
  member("salt", salt ? *salt : Json(nullptr));
  member("wraps", wraps ? *wraps : Json::object());
  member("ownerWrap", ownerWrap ? *ownerWrap : Json(nullptr));
  member("jw", Json{{"owner", ownerMarks ? *ownerMarks : Json{{"seq", 0}, {"srv", 0}}}, {"staff", journalMarks}});
  if (owner) member("owner", *owner);  // a conditional expression here would copy it
  else member("owner", versionOne ? versionOne->toJson() : Json(nullptr));
  member("staff", Json{{"iv", std::move(staff->iv)}, {"data", std::move(staff->data)}});
  text += '}';
  return text;
}

}  // namespace brisko
