#include "core/vault/vault.hpp"

#include <algorithm>

#include "core/records.hpp"
#include "core/vault/vault_format.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko {

namespace {

BusinessVault::WriteOutcome outcomeOf(WriteFailure failure) {
  switch (failure) {
    case WriteFailure::None: return BusinessVault::WriteOutcome::Written;
    case WriteFailure::Full: return BusinessVault::WriteOutcome::QuotaExceeded;
    case WriteFailure::Other: break;
  }
  return BusinessVault::WriteOutcome::Failed;
}

bool allDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Length as JavaScript counts it (UTF-16 code units).
size_t jsLength(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

Json journalMarks() { return Json{{"seq", 0}, {"srv", 0}}; }

Json entryFor(const std::string& id, const std::string& name, const std::string& at) {
  return Json{{"id", id}, {"name", name.empty() ? "My Business" : name}, {"updatedAt", at}};
}

Json withoutEntry(const Json& businesses, const std::string& id) {
  Json out = Json::array();
  if (businesses.is_array())
    for (const auto& e : businesses)
      if (textField(e, "id") != id) out.push_back(e);
  return out;
}

}  // namespace

bool pinRule(const std::string& s) { return s.size() >= 6 && s.size() <= 12 && allDigits(s); }

bool passRule(const std::string& s) {
  const size_t n = jsLength(s);
  return n >= 8 && n <= 64 && !allDigits(s);
}

bool pinOpen(const std::string& s) {
  if (allDigits(s) && s.size() >= 4 && s.size() <= 12) return true;
  const size_t n = jsLength(s);
  return n >= 8 && n <= 64;
}

std::string cleanPin(const std::string& input, bool isPassword) {
  if (isPassword) return sliceUtf16(input, 64);
  std::string digits;
  for (char c : input)
    if (c >= '0' && c <= '9' && digits.size() < 12) digits.push_back(c);
  return digits;
}

Vault::Vault(Store& store, DeviceStorage& storage) : store_(store), storage_(storage) {}

// ---- Registry and records --------------------------------------------------

std::optional<Json> Vault::readRegistry() const {
  auto text = storage_.getKv(vaultkeys::kRegistry);
  if (!text) return std::nullopt;
  auto parsed = parseJson(*text);
  // A registry without a text salt counts as none.
  if (!parsed.ok() || !parsed.value().is_object() || !parsed.value().value("salt", Json()).is_string())
    return std::nullopt;
  return std::move(parsed).value();
}

bool Vault::writeRegistry(const Json& registry) {
  return storage_.setKv(vaultkeys::kRegistry, toJsonText(registry)) == WriteFailure::None;
}

std::optional<StoredRecord> Vault::readRecord(const std::string& bizId) const {
  auto text = storage_.getVault(vaultkeys::vaultKey(bizId));
  if (!text) return std::nullopt;
  return StoredRecord::parse(std::move(*text));
}

std::optional<Vault::Opened> Vault::openWithSecret(const std::string& bizId, const std::string& secret,
                                                   const std::string& registrySalt) {
  auto stored = readRecord(bizId);
  if (!stored) return std::nullopt;
  Json record = stored->small();
  const std::string salt = record.value("salt", Json()).is_string() ? record["salt"].get<std::string>() : registrySalt;
  std::optional<CipherView> sealed = stored->cipher("owner");
  if (!sealed) sealed = stored->topLevelCipher();
  if (!sealed) return std::nullopt;
  auto text = crypto_.decryptVault(secret, salt, *sealed);
  stored.reset();  // the encrypted text is not needed any more
  if (!text) return std::nullopt;
  auto data = parseJson(*text);
  crypto::wipe(*text);
  if (!data.ok() || !data.value().is_object()) return std::nullopt;

  // The owner wrap gives the business key and the owner key; a failure here
  // only means the keys are made afresh at the next save.
  keys_.erase(bizId);
  if (const Json* wrap = field(record, "ownerWrap"); wrap && wrap->is_object()) {
    if (auto c = CipherText::from(*wrap))
      if (auto joined = crypto_.decryptVault(secret, salt, *c)) {
        KeyPair pair = splitKeys(*joined);
        if (!pair.ok) pair.ok = randomKeyB64();
        keys_[bizId] = pair;
      }
  }
  FieldChanges fields = loadBusinessFields(std::move(data).value());
  rememberParts(bizId, record);
  return Opened{std::move(fields), salt, std::move(record)};
}

KeyPair Vault::businessKeys(const std::string& bizId, const Json& record, const std::string& secret,
                            const std::string& salt) {
  if (auto it = keys_.find(bizId); it != keys_.end()) return it->second;
  if (const Json* wrap = field(record, "ownerWrap"); wrap && wrap->is_object())
    if (auto c = CipherText::from(*wrap))
      if (auto joined = crypto_.decryptVault(secret, salt, *c)) {
        KeyPair pair = splitKeys(*joined);
        if (!pair.ok) pair.ok = randomKeyB64();
        return keys_[bizId] = pair;
      }
  return keys_[bizId] = KeyPair{randomKeyB64(), randomKeyB64()};
}

bool Vault::buildRecord(const std::string& bizId, const State& state, const std::string& snapshot,
                        const Json& existing, const std::string& secret, const std::string& salt, std::string& text) {
  const Json marks = journalMarks();
  const KeyPair keys = businessKeys(bizId, existing, secret, salt);
  auto wrap = crypto_.encryptVault(secret, salt, joinKeys(keys.sk, *keys.ok));
  if (!wrap) return false;
  Json parts = {{"wraps", existing.value("wraps", Json::object())},
                {"ownerWrap", wrap->toJson()},
                {"jw", {{"owner", marks}, {"staff", marks}}}};

  // The record is written piece by piece: the two encrypted copies are most
  // of its size, so they are encrypted straight into the text as base64
  // (the text equals the writer's output for the same record).
  text.clear();
  // Both copies are about the snapshot's size, as base64 (4 characters per 3 bytes).
  text.reserve((snapshot.size() + 32) / 3 * 8 + 1024);
  text += R"({"v":2,"salt":)";
  writeJson(text, Json(salt));
  text += R"(,"owner":)";
  if (!crypto_.appendVaultCipher(secret, salt, snapshot, text)) return false;
  text += R"(,"staff":)";
  // The sealed copy's snapshot lives in a buffer kept between saves, wiped
  // as soon as it is encrypted (clear keeps the capacity).
  appendBusinessSnapshot(sealedText_, sealer_.seal(crypto_, *keys.ok, state));
  const bool sealedOk = crypto_.appendKeyCipher(keys.sk, sealedText_, text);
  crypto::wipe(sealedText_);
  if (!sealedOk) return false;
  for (const char* key : {"wraps", "ownerWrap", "jw"}) {
    text += ",\"";
    text += key;
    text += "\":";
    writeJson(text, parts[key]);
  }
  text += '}';
  parts_[bizId] = std::move(parts);
  return true;
}

// ---- The save path -----------------------------------------------------------

bool Vault::staffSession() const {
  const Json& session = store_.getState().value("session");
  return session.is_object() && textField(session, "kind") == "staff";
}

bool Vault::canSave(const State&) {
  return staffSession() ? staffCopy_.isOpen() : !secret_.empty() && !salt_.empty();
}

Json Vault::recordParts(const std::string& bizId) {
  if (auto it = parts_.find(bizId); it != parts_.end()) return it->second;
  const auto stored = readRecord(bizId);
  rememberParts(bizId, stored ? stored->small() : Json::object());
  return parts_[bizId];
}

void Vault::rememberParts(const std::string& bizId, const Json& record) {
  Json parts = Json::object();
  for (const char* key : {"wraps", "ownerWrap", "jw"})
    if (record.contains(key)) parts[key] = record[key];
  parts_[bizId] = std::move(parts);
}

BusinessVault::WriteOutcome Vault::write(const std::string& bizId, const State& state, const std::string& snapshot) {
  if (staffSession()) return writeStaffCopy(bizId, state);
  const Json existing = recordParts(bizId);
  if (!buildRecord(bizId, state, snapshot, existing, secret_, salt_, recordText_)) return WriteOutcome::Failed;
  return outcomeOf(storage_.setVault(vaultkeys::vaultKey(bizId), recordText_));
}

BusinessVault::WriteOutcome Vault::writeStaffCopy(const std::string& bizId, const State& state) {
  const auto stored = readRecord(bizId);
  auto text = staffCopy_.recordText(crypto_, stored ? stored->toJson() : Json(nullptr), state, journalMarks());
  if (!text.ok()) return WriteOutcome::Failed;
  return outcomeOf(storage_.setVault(vaultkeys::vaultKey(bizId), text.value()));
}

bool Vault::openStaffCopy(const std::string& bizId, const std::string& businessKeyB64, const Json& session) {
  const auto stored = readRecord(bizId);
  if (!stored) return false;
  store_.flushSave();
  auto fields = staffCopy_.open(crypto_, stored->toJson(), businessKeyB64, std::nullopt);
  if (!fields.ok()) return false;
  const auto registry = readRegistry();
  const Json businesses = registry ? registry->value("businesses", Json::array()) : Json::array();
  loadBusiness(bizId, std::move(fields).value(), businesses, false, session);
  return true;
}

void Vault::storeRegistry(const Json& businesses) {
  Json registry = readRegistry().value_or(Json{{"salt", salt_}, {"activeId", nullptr}});
  registry["salt"] = salt_;
  registry["businesses"] = businesses;
  if (!registry.contains("activeId")) registry["activeId"] = store_.getState().value("activeBizId");
  writeRegistry(registry);
}

// ---- Start-up ----------------------------------------------------------------

void Vault::checkVault() {
  auto registry = readRegistry();
  if (!registry) {
    // The old single-business layout becomes a registry with one business.
    auto oldMeta = storage_.getKv(vaultkeys::kOldMeta);
    auto oldVault = storage_.getKv(vaultkeys::kOldVault);
    auto meta = oldMeta ? parseJson(*oldMeta) : Result<Json>(Error{""});
    auto vault = oldVault ? parseJson(*oldVault) : Result<Json>(Error{""});
    if (meta.ok() && vault.ok() && meta.value().value("salt", Json()).is_string() &&
        vault.value().contains("data")) {
      const Json businesses = Json::array({entryFor(vaultkeys::kMigratedId, "My Business", store_.now())});
      Json reg = {{"salt", meta.value()["salt"]}, {"activeId", vaultkeys::kMigratedId}, {"businesses", businesses}};
      if (storage_.setVault(vaultkeys::vaultKey(vaultkeys::kMigratedId), *oldVault) == WriteFailure::None &&
          writeRegistry(reg)) {
        storage_.removeKv(vaultkeys::kOldMeta);
        storage_.removeKv(vaultkeys::kOldVault);
        store_.setState({{"hasVault", Field::of(Json(true))},
                         {"hydrated", Field::of(Json(true))},
                         {"locked", Field::of(Json(true))},
                         {"businesses", Field::of(businesses)},
                         {"activeBizId", Field::of(Json(vaultkeys::kMigratedId))}});
        return;
      }
    }
  }
  Json businesses = registry ? registry->value("businesses", Json::array()) : Json::array();
  if (!businesses.is_array()) businesses = Json::array();
  Json active = registry ? registry->value("activeId", Json(nullptr)) : Json(nullptr);
  if (!active.is_string()) active = businesses.empty() ? Json(nullptr) : businesses[0].value("id", Json(nullptr));
  store_.setState({{"hasVault", Field::of(Json(registry.has_value()))},
                   {"hydrated", Field::of(Json(true))},
                   {"locked", Field::of(Json(true))},
                   {"businesses", Field::of(businesses)},
                   {"activeBizId", Field::of(active)}});
}

// ---- Set-up, unlock, lock -------------------------------------------------------

void Vault::loadBusiness(const std::string& bizId, FieldChanges fields, const Json& businesses, bool pickBiz,
                         const Json& session) {
  FieldChanges state = emptyBusinessFields();
  for (auto& f : fields) state.push_back(std::move(f));
  // Fields a business never had (an older business without assets) stay absent.
  for (const auto& def : businessFields()) {
    bool present = false;
    for (const auto& [name, f] : state) present = present || name == def.name;
    if (!present) state.emplace_back(def.name, Field::absent());
  }
  state.emplace_back("activeBizId", Field::of(Json(bizId)));
  state.emplace_back("businesses", Field::of(businesses));
  state.emplace_back("locked", Field::of(Json(false)));
  state.emplace_back("hasVault", Field::of(Json(true)));
  state.emplace_back("pickBiz", Field::of(Json(pickBiz)));
  state.emplace_back("session", Field::of(session));
  store_.setState(state);
}

Result<std::string> Vault::setupPin(const std::string& secret, const Json& options) {
  if (readRegistry()) return Error{"A vault already exists on this device."};
  const bool password = !allDigits(secret);
  if (password ? !passRule(secret) : !pinRule(secret)) return Error{password ? kPassRuleMsg : kPinRuleMsg};
  const std::string salt = newSalt();
  const std::string id = store_.newId("biz");
  const std::string name = trimText(textField(options, "name"));
  Json profile = emptyBusinessProfile();
  profile["name"] = name;
  const Json businesses = Json::array({entryFor(id, name, store_.now())});
  if (!writeRegistry({{"salt", salt}, {"activeId", id}, {"businesses", businesses}}))
    return Error{"The vault could not be stored (" + storage_.lastError() + ")."};
  if (name.empty()) storage_.setKv(vaultkeys::kSetupPlaceholder, id);
  if (password) storage_.setKv(vaultkeys::kUsesPassword, "1");
  else storage_.removeKv(vaultkeys::kUsesPassword);
  secret_ = secret;
  salt_ = salt;
  loadBusiness(id, {{"business", Field::of(profile)}}, businesses, false);
  store_.flushSave();
  return id;
}

bool Vault::unlock(const std::string& secret) {
  if (!pinOpen(secret)) return false;
  auto registry = readRegistry();
  if (!registry) return false;
  const Json businesses = registry->value("businesses", Json::array());
  std::string bizId = textField(*registry, "activeId");
  if (bizId.empty() && businesses.is_array() && !businesses.empty()) bizId = textField(businesses[0], "id");
  if (bizId.empty()) return false;
  auto opened = openWithSecret(bizId, secret, (*registry)["salt"].get<std::string>());
  if (!opened) return false;
  secret_ = secret;
  salt_ = opened->salt;
  sealer_.forget();
  FieldChanges extra = std::move(opened->fields);
  auto kv = [&](const char* key) { return storage_.getKv(key); };
  extra.emplace_back("syncUrl", Field::of(Json(kv("tandora.syncUrl").value_or(""))));
  extra.emplace_back("syncToken", Field::of(Json(kv("tandora.syncToken").value_or(""))));
  extra.emplace_back("deviceId", Field::of(Json(kv("tandora.deviceId").value_or(store_.newId("dev")))));
  auto lastSync = kv("tandora.lastSync");
  extra.emplace_back("lastSync", Field::of(lastSync ? Json(*lastSync) : Json(nullptr)));
  loadBusiness(bizId, std::move(extra), businesses, businesses.is_array() && businesses.size() > 1);
  return true;
}

void Vault::forgetKeys() {
  crypto::wipe(secret_);
  crypto::wipe(salt_);
  for (auto& [id, pair] : keys_) {
    crypto::wipe(pair.sk);
    if (pair.ok) crypto::wipe(*pair.ok);
  }
  keys_.clear();
  parts_.clear();
  sealer_.forget();
  staffCopy_.forget();
  std::string().swap(sealedText_);  // wiped after every save; give the memory back
  std::string().swap(recordText_);
  store_.releaseSaveBuffer();
  crypto_.clearKeyCache();
}

void Vault::lock() {
  store_.flushSave();
  forgetKeys();
  // Nothing decrypted stays in memory behind the lock screen.
  FieldChanges state = emptyBusinessFields();
  state.emplace_back("locked", Field::of(Json(true)));
  state.emplace_back("session", Field::of(nullRecord()));
  state.emplace_back("pickBiz", Field::of(Json(false)));
  state.emplace_back("cloudPending", Field::of(nullRecord()));
  state.emplace_back("chatConversations", Field::of(emptyList()));
  state.emplace_back("chatMessages", Field::of(emptyList()));
  store_.setState(state);
}

bool Vault::verifyOwnerPin(const std::string& secret) const {
  const Json& session = store_.getState().value("session");
  const bool owner = session.is_null() || textField(session, "kind") == "owner";
  return owner && !secret_.empty() && secret == secret_;
}

bool Vault::usesPassword() const { return storage_.getKv(vaultkeys::kUsesPassword).value_or("") == "1"; }

// ---- Changing the owner secret ------------------------------------------------

bool Vault::changeOwnerPin(const std::string& next) {
  const Json& session = store_.getState().value("session");
  const bool owner = session.is_null() || textField(session, "kind") == "owner";
  if (secret_.empty() || salt_.empty() || !owner || !(pinRule(next) || passRule(next))) return false;
  if (!store_.flushSave() && store_.getState().value("activeBizId").is_string()) return false;
  // Read after the save, which updates the open business's entry.
  auto registry = readRegistry();
  if (!registry) return false;
  const std::string registrySalt = (*registry)["salt"].get<std::string>();
  const std::string newSaltB64 = newSalt();

  // Every record is re-encrypted first. Then the records, the registry with
  // the new salt and the password flag go to disk in one transaction: a
  // failed write or a kill leaves the device wholly on the old secret, never
  // some businesses on each.
  const std::map<std::string, Json> partsBefore = parts_;  // buildRecord puts the new wraps there
  const auto failed = [&] {
    parts_ = partsBefore;
    return false;
  };
  WriteBatch batch;
  for (const auto& entry : registry->value("businesses", Json::array())) {
    const std::string id = textField(entry, "id");
    if (!storage_.getVault(vaultkeys::vaultKey(id))) continue;
    auto opened = openWithSecret(id, secret_, registrySalt);
    if (!opened) return failed();
    const State state = initialState().with(opened->fields);
    const std::string snapshot = businessSnapshot(state);
    std::string text;
    if (!buildRecord(id, state, snapshot, opened->record, next, newSaltB64, text)) return failed();
    batch.put(StorageTable::Vault, vaultkeys::vaultKey(id), std::move(text));
  }
  Json reg = *registry;
  reg["salt"] = newSaltB64;
  batch.put(StorageTable::Kv, vaultkeys::kRegistry, toJsonText(reg));
  if (allDigits(next)) batch.remove(StorageTable::Kv, vaultkeys::kUsesPassword);
  else batch.put(StorageTable::Kv, vaultkeys::kUsesPassword, "1");
  if (storage_.apply(batch) != WriteFailure::None) return failed();
  secret_ = next;
  salt_ = newSaltB64;
  return true;
}

Result<bool> Vault::changeOwnerPinWithCurrent(const std::string& current, const std::string& next) {
  const Json& session = store_.getState().value("session");
  if (!(session.is_null() || textField(session, "kind") == "owner") || secret_.empty())
    return Error{"Owner session required."};
  if (!verifyOwnerPin(current)) return Error{"Current PIN is incorrect."};
  if (!(pinRule(next) || passRule(next))) return Error{kPinRuleMsg};
  if (next == current) return Error{"New PIN must be different from current PIN."};
  if (!changeOwnerPin(next)) return Error{"Failed to re-encrypt vault."};
  return true;
}

// ---- Businesses ----------------------------------------------------------------

Result<std::string> Vault::createBusiness(const Json& profile, bool demo) {
  (void)demo;  // the sample shop belongs to the other brand; this build starts empty
  if (secret_.empty()) return Error{"Unlock the vault before adding a business."};
  store_.flushSave();  // the business being left keeps its last edits
  const std::string id = store_.newId("biz");
  std::string name = trimText(textField(profile, "name"));
  if (name.empty()) name = "My Business";
  Json merged = mergePatch(emptyBusinessProfile(), profile);
  merged["name"] = name;

  const std::string placeholder = storage_.getKv(vaultkeys::kSetupPlaceholder).value_or("");
  Json businesses = Json::array({entryFor(id, name, store_.now())});
  for (const auto& e : store_.getState().value("businesses")) {
    const std::string eid = textField(e, "id");
    if (eid != id && eid != placeholder) businesses.push_back(e);
  }
  if (!placeholder.empty()) {
    // The unnamed business of set-up never held anything; its record goes with its entry.
    storage_.removeVault(vaultkeys::vaultKey(placeholder));
    keys_.erase(placeholder);
    parts_.erase(placeholder);
    storage_.removeKv(vaultkeys::kSetupPlaceholder);
  }
  Json reg = readRegistry().value_or(Json{{"salt", salt_}});
  reg["activeId"] = id;
  reg["businesses"] = businesses;
  writeRegistry(reg);
  loadBusiness(id, {{"business", Field::of(merged)}}, businesses, false);
  store_.flushSave();
  return id;
}

bool Vault::switchBusiness(const std::string& id) {
  const Json& active = store_.getState().value("activeBizId");
  if (active.is_string() && active.get<std::string>() == id) {
    setPickBiz(false);
    return true;
  }
  if (secret_.empty()) return false;
  store_.flushSave();
  auto registry = readRegistry();
  if (!registry) return false;
  auto opened = openWithSecret(id, secret_, (*registry)["salt"].get<std::string>());
  if (!opened) return false;
  Json reg = *registry;
  reg["activeId"] = id;
  writeRegistry(reg);
  sealer_.forget();
  loadBusiness(id, std::move(opened->fields), store_.getState().value("businesses"), false);
  return true;
}

void Vault::selectLockBusiness(const std::string& id) {
  auto registry = readRegistry();
  if (!registry) return;
  bool known = false;
  for (const auto& e : registry->value("businesses", Json::array())) known = known || textField(e, "id") == id;
  if (!known) return;
  (*registry)["activeId"] = id;
  writeRegistry(*registry);
  store_.setState({{"activeBizId", Field::of(Json(id))}});
}

void Vault::setPickBiz(bool flag) { store_.setState({{"pickBiz", Field::of(Json(flag))}}); }

void Vault::deleteBusiness(const std::string& id) {
  const Json& active = store_.getState().value("activeBizId");
  const bool wasActive = active.is_string() && active.get<std::string>() == id;
  if (wasActive) store_.cancelSave();  // never write the business being deleted back
  storage_.removeVault(vaultkeys::vaultKey(id));
  keys_.erase(id);
  parts_.erase(id);

  const Json before = store_.getState().value("businesses");
  const Json businesses = withoutEntry(before, id);
  const bool listed = businesses.size() != (before.is_array() ? before.size() : 0);
  if (auto registry = readRegistry()) {
    Json reg = *registry;
    reg["businesses"] = withoutEntry(reg.value("businesses", Json::array()), id);
    if (textField(reg, "activeId") == id) reg["activeId"] = nullptr;
    writeRegistry(reg);
  }
  if (listed) {
    std::string name;
    std::string updatedAt;
    for (const auto& e : before)
      if (textField(e, "id") == id) name = textField(e, "name"), updatedAt = textField(e, "updatedAt");
    auto stored = storage_.getKv(vaultkeys::kDeletedBusinesses);
    auto parsed = stored ? parseJson(*stored) : Result<Json>(Json::array());
    Json tombstones = Json::array({{{"id", id}, {"name", name}, {"updatedAt", updatedAt}, {"deletedAt", store_.now()}}});
    if (parsed.ok() && parsed.value().is_array())
      for (const auto& t : parsed.value())
        if (textField(t, "id") != id) tombstones.push_back(t);
    storage_.setKv(vaultkeys::kDeletedBusinesses, toJsonText(tombstones));
  }
  store_.setState({{"businesses", Field::of(businesses)}});
  if (!wasActive) return;
  if (!businesses.empty()) {
    const std::string next = textField(businesses[0], "id");
    auto registry = readRegistry();
    if (registry && !secret_.empty())
      if (auto opened = openWithSecret(next, secret_, (*registry)["salt"].get<std::string>())) {
        Json reg = *registry;
        reg["activeId"] = next;
        writeRegistry(reg);
        sealer_.forget();
        loadBusiness(next, std::move(opened->fields), businesses, false);
        return;
      }
  }
  FieldChanges state = emptyBusinessFields();
  state.emplace_back("activeBizId", Field::of(nullRecord()));
  state.emplace_back("pickBiz", Field::of(Json(true)));
  store_.setState(state);
}

}  // namespace brisko
