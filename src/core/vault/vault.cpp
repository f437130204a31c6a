/*
 * Keeps each business encrypted on the device under the owner secret and moves it between storage
 * and the store. Opening decrypts a record, takes the key pair from its owner wrap, replays the
 * journal over the decrypted fields, loads the result into the store and then starts recording.
 * From there a store subscription sends changes to the journal, while whole saves run as jobs
 * whose new wraps and marks come back through `saved`. The owner secret, its salt, the key pairs
 * and the remembered record parts are shared by these paths, so they must be set before a save and
 * are wiped together at lock. Unsaved changes are flushed before a business is left, and a failed
 * flush stops the move.
 */
#include "core/vault/vault.hpp"

#include <algorithm>

#include "core/records.hpp"
#include "core/vault/vault_format.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/device_storage.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Only a full storage is told apart from other failures. Breaking out of the switch sends both
// `Other` and a value outside the enum to the final Failed.
BusinessVault::WriteOutcome outcomeOf(WriteFailure failure) {
  switch (failure) {
    case WriteFailure::None: return BusinessVault::WriteOutcome::Written;
    case WriteFailure::Full: return BusinessVault::WriteOutcome::QuotaExceeded;
    case WriteFailure::Other: break;
  }
  return BusinessVault::WriteOutcome::Failed;
}

// An empty text counts as all digits, because `all_of` is true for an empty range. Callers that
// must refuse an empty secret check the length as well.
bool allDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Length as JavaScript counts it (UTF-16 code units).
size_t jsLength(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Continuation bytes (10xxxxxx) belong to a character already counted at its first byte.
    if ((c & 0xC0) == 0x80) continue;
    // A four-byte UTF-8 character is a surrogate pair in UTF-16 and counts as two. "é" (C3 A9)
    // gives 1, and an emoji such as F0 9F 98 80 gives 2.
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}


// An empty name is replaced here, so a registry entry made by this function has something to show
// even while the profile's own name is still empty.
Json entryFor(const std::string& id, const std::string& name, const std::string& at) {
  return Json{{"id", id}, {"name", name.empty() ? "My Business" : name}, {"updatedAt", at}};
}

// Removes each entry with this id, duplicates included, and keeps the order of the others.
// Anything that is not an array gives an empty array, so the result can be stored as a list
// without a further check.
Json withoutEntry(const Json& businesses, const std::string& id) {
  Json out = Json::array();
  if (businesses.is_array())
    for (const auto& e : businesses)
      if (textField(e, "id") != id) out.push_back(e);
  return out;
}

}  // namespace

// The rule for a new PIN. Counting bytes is enough, since a text that passes holds ASCII digits
// only.
bool pinRule(const std::string& s) { return s.size() >= 6 && s.size() <= 12 && allDigits(s); }

// The rule for a new password. A text of digits alone is refused at any length: "12345678" is a
// PIN by `pinRule` and never a password here.
bool passRule(const std::string& s) {
  const size_t n = jsLength(s);
  return n >= 8 && n <= 64 && !allDigits(s);
}

// The looser rule for opening: a PIN of four or five digits still opens a vault, although
// `pinRule` would not accept it as a new one. "1234" passes here and fails there. `unlock` uses
// this to turn away texts of an impossible length before any key is derived.
bool pinOpen(const std::string& s) {
  if (allDigits(s) && s.size() >= 4 && s.size() <= 12) return true;
  const size_t n = jsLength(s);
  return n >= 8 && n <= 64;
}

// For a PIN, other characters are dropped and digits after the twelfth are ignored, so "12-34 56"
// becomes "123456". A password keeps its characters and is only cut at 64 UTF-16 units, the upper
// limit of `passRule`.
std::string cleanPin(const std::string& input, bool isPassword) {
  if (isPassword) return sliceUtf16(input, 64);
  std::string digits;
  for (char c : input)
    if (c >= '0' && c <= '9' && digits.size() < 12) digits.push_back(c);
  return digits;
}

Vault::Vault(Store& store, DeviceStorage& storage)
    : store_(store), storage_(storage), guard_(store.timers(), storage), journal_(storage, store.clock()) {
  // The callback captures `this`, so the subscription must end before the vault does; the
  // destructor sees to that.
  unsubscribe_ = store_.subscribe([this](const State& next, const State& prev) { recordChange(next, prev); });
}

Vault::~Vault() { unsubscribe_(); }

// ---- Registry and records --------------------------------------------------

std::optional<Json> Vault::readRegistry() const {
  // An absent registry and an unreadable one both give nullopt. `checkVault` reads the raw text
  // again to tell them apart, because a damaged one is to be kept and rebuilt.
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

// The ids are the records' keys. Names are sealed inside the businesses, so
// the entries are named in order until an unlock reads the real names; the
// salt is the one the records were written with.
std::optional<Json> Vault::rebuildRegistry(const std::optional<std::string>& damagedText) {
  // Works only from what the records' keys and their small members show, so no secret is needed.
  // With no record at all there is nothing to list and the result is nullopt.
  std::vector<std::string> ids;
  for (const auto& key : storage_.vaultKeysWithPrefix(vaultkeys::kVaultPrefix))
    ids.push_back(key.substr(std::char_traits<char>::length(vaultkeys::kVaultPrefix)));
  if (ids.empty()) return std::nullopt;
  std::string salt;
  Json businesses = Json::array();
  for (const auto& id : ids) {
    // Records are read only until one gives a text salt; after that the loop just lists ids. A
    // record that cannot be parsed is still listed, without adding a salt.
    if (salt.empty())
      if (auto stored = readRecord(id)) salt = textField(stored->small(), "salt");
    // The number comes from the entries listed so far, so the first record becomes "Recovered
    // business 1" and the third "Recovered business 3".
    businesses.push_back(entryFor(id, "Recovered business " + std::to_string(businesses.size() + 1), store_.now()));
  }
  // Without any salt the records cannot open with the owner secret anyway;
  // a registry still lists them, so set-up never writes over them.
  if (salt.empty()) salt = newSalt();
  // `unnamed` starts with the full list of ids; `completeRegistry` works it down after an unlock,
  // when the names can be decrypted.
  Json registry = {{"salt", salt}, {"activeId", ids.front()}, {"businesses", businesses}, {"unnamed", ids}};
  WriteBatch batch;
  // The damaged text goes into the same batch as its replacement, so the registry is not
  // overwritten without the old text being kept.
  if (damagedText) batch.put(StorageTable::Kv, vaultkeys::kDamagedRegistry, *damagedText);
  batch.put(StorageTable::Kv, vaultkeys::kRegistry, toJsonText(registry));
  (void)storage_.apply(batch);  // unwritten, it is rebuilt again at the next start
  return registry;
}

// Any one of three signs is enough: a listed business, a check value, or a record in storage. The
// check value matters after the last business was deleted: the vault still belongs to its owner
// secret, so `setupPin` must refuse and `unlock` must lead to `openEmptyVault`.
bool Vault::holdsBusinesses(const std::optional<Json>& registry) {
  if (registry) {
    const Json& listed = registry->value("businesses", Json::array());
    if ((listed.is_array() && !listed.empty()) || registry->contains("check")) return true;
  }
  return !storage_.vaultKeysWithPrefix(vaultkeys::kVaultPrefix).empty();
}

// ---- The owner secret's check value ---------------------------------------------

std::optional<Json> Vault::ownerCheck(const std::string& secret) {
  // The check value is a known text encrypted under the secret, with a salt of its own stored
  // beside it. It can therefore be tested without a business record and does not depend on the
  // registry's salt.
  const std::string salt = newSalt();
  auto sealed = crypto_.encryptVault(secret, salt, vaultkeys::kOwnerCheckText);
  if (!sealed) return std::nullopt;
  Json check = sealed->toJson();
  check["salt"] = salt;
  return check;
}

// Unknown means that there is no usable check value, which says nothing about the secret. Callers
// must keep it apart from Wrong, or an older registry would make each attempt count as a bad
// guess.
Vault::SecretCheck Vault::checkSecret(const Json& registry, const std::string& secret) {
  const Json* check = field(registry, "check");
  if (!check || !check->is_object() || !field(*check, "salt") || !(*check)["salt"].is_string())
    return SecretCheck::Unknown;
  auto c = CipherText::from(*check);
  if (!c) return SecretCheck::Unknown;
  auto text = crypto_.decryptVault(secret, (*check)["salt"].get<std::string>(), *c);
  // A failed decryption and a text other than the expected one both mean Wrong.
  return text && *text == vaultkeys::kOwnerCheckText ? SecretCheck::Right : SecretCheck::Wrong;
}

// Gives nullopt both for a record that is not there and for text that is not a JSON object.
std::optional<StoredRecord> Vault::readRecord(const std::string& bizId) const {
  auto text = storage_.getVault(vaultkeys::vaultKey(bizId));
  if (!text) return std::nullopt;
  return StoredRecord::parse(std::move(*text));
}

// Decrypts the pair of business key and owner key. Nullopt covers an absent wrap, a malformed one
// and one that this secret and salt do not open, so a caller that needs the difference must look
// at the record itself, as `openStreamed` does.
std::optional<KeyPair> Vault::openOwnerWrap(const Json& record, const std::string& secret, const std::string& salt,
                                            uint32_t* iterationsUsed) {
  const Json* wrap = field(record, "ownerWrap");
  if (!wrap || !wrap->is_object()) return std::nullopt;
  auto c = CipherText::from(*wrap);
  if (!c) return std::nullopt;
  auto joined = crypto_.decryptVault(secret, salt, *c, iterationsUsed);
  if (!joined) return std::nullopt;
  KeyPair pair = splitKeys(*joined);
  // A wrap may hold the business key alone. An owner key is made here so that `recordSetup`, which
  // dereferences it, has one to seal with and to put in the next wrap.
  if (!pair.ok) pair.ok = randomKeyB64();
  return pair;
}

// Decrypts one business without loading it into the store, so it also serves `completeRegistry`
// and `changeOwnerPin` for businesses that are not on screen. On success it replaces the
// remembered key pair and record parts of that business. The fields are those of the record alone;
// journal entries are added later by `withJournal`. `why` may be null.
std::optional<Vault::Opened> Vault::openWithSecret(const std::string& bizId, const std::string& secret,
                                                   const std::string& registrySalt, OpenFailure* why,
                                                   bool secretKnownRight) {
  if (auto stream = OwnerCopyStream::open(storage_, vaultkeys::vaultKey(bizId)))
    return openStreamed(bizId, secret, registrySalt, *stream, why, secretKnownRight);
  const auto failed = [why](OpenFailure failure) {
    if (why) *why = failure;
    return std::nullopt;
  };
  // A record in another layout (an older one, or written elsewhere) is read whole.
  auto stored = readRecord(bizId);
  if (!stored) return failed(OpenFailure::Missing);
  Json record = stored->small();
  // The record's own salt wins over the registry's, because the record was encrypted with it.
  const std::string salt = record.value("salt", Json()).is_string() ? record["salt"].get<std::string>() : registrySalt;
  // The `owner` part is tried first, then the version 1 layout with its ciphertext at the top of
  // the record.
  std::optional<CipherView> sealed = stored->cipher("owner");
  if (!sealed) sealed = stored->topLevelCipher();
  if (!sealed) return failed(OpenFailure::Missing);
  auto text = crypto_.decryptVault(secret, salt, *sealed);
  // `sealed` is a view into the text freed here and must not be used below. `record` is a copy of
  // the small members and stays valid.
  stored.reset();  // the encrypted text is not needed any more
  if (!text) return failed(OpenFailure::NotOpened);
  auto fields = readBusinessSnapshot(*text);
  // Wiped before the result is checked, so the plain text is also cleared when the snapshot could
  // not be read.
  crypto::wipe(*text);
  if (!fields.ok()) return failed(OpenFailure::Unreadable);

  // The owner wrap gives the business key and the owner key; a failure here
  // only means the keys are made afresh at the next save.
  keys_.erase(bizId);
  if (auto pair = openOwnerWrap(record, secret, salt)) {
    keys_[bizId] = *pair;
    // Marks that this pair can be read back from storage after a restart. `startJournal` refuses
    // to record without the mark.
    keysOnDisk_.insert(bizId);
  }
  // Later saves take the wraps and marks from here, without reading the large record again.
  rememberParts(bizId, record);
  return Opened{std::move(fields).value(), salt, std::move(record)};
}

std::optional<Vault::Opened> Vault::openStreamed(const std::string& bizId, const std::string& secret,
                                                 const std::string& registrySalt, OwnerCopyStream& stream,
                                                 OpenFailure* why, bool secretKnownRight) {
  const auto failed = [why](OpenFailure failure) {
    if (why) *why = failure;
    return std::nullopt;
  };
  Json record = stream.small();
  const std::string salt = record.value("salt", Json()).is_string() ? record["salt"].get<std::string>() : registrySalt;
  // This count stands for a record without an owner wrap; a wrap that opens reports the count that
  // worked for it.
  uint32_t iterations = kVaultIterations;
  const std::optional<KeyPair> keys = openOwnerWrap(record, secret, salt, &iterations);
  // The small wrap is tried before the large copy, so a wrong secret is noticed without reading
  // the ciphertext. When the check value has already proved the secret, a wrap that does not open
  // must not end the attempt, because the copy itself may still decrypt.
  if (!keys && record.contains("ownerWrap") && !secretKnownRight) return failed(OpenFailure::NotOpened);
  const auto iv = crypto::base64Decode(stream.iv());
  if (!iv) return failed(OpenFailure::Missing);
  // The copy is tried with the wrap's iteration count first; an older copy
  // (or one without a wrap) may need the other count, and a second reading.
  const uint32_t counts[] = {iterations, iterations == kVaultIterations ? kLegacyVaultIterations : kVaultIterations};
  // Sized by the upper bound of the decoded length. The same buffer serves both tries, each with a
  // decryptor of its own.
  crypto::SecretBuffer plain(stream.maxBytes());
  bool opened = false;
  for (uint32_t count : counts) {
    const auto* key = crypto_.vaultKey(secret, salt, count);
    if (!key) return failed(OpenFailure::Missing);
    crypto::GcmBase64Decryptor decryptor(*key, *iv, plain);
    // The plain text is used only after the whole copy has been streamed and `finish` has accepted
    // it, since GCM can vouch for the data only at the end. Either step failing moves on to the
    // other iteration count.
    if (stream.stream([&decryptor](std::string_view slice) { return decryptor.update(slice); }) &&
        decryptor.finish()) {
      opened = true;
      break;
    }
  }
  if (!opened) return failed(OpenFailure::NotOpened);
  auto fields = readBusinessSnapshot(plain.view());
  plain = crypto::SecretBuffer();  // the plain text is wiped and given back as soon as it is read
  if (!fields.ok()) return failed(OpenFailure::Unreadable);
  // The remembered pair is replaced only now, so an attempt that failed above leaves the earlier
  // one in place. A copy that opened without its wrap leaves no pair, and `businessKeys` makes one
  // at the next save.
  keys_.erase(bizId);
  if (keys) {
    keys_[bizId] = *keys;
    keysOnDisk_.insert(bizId);
  }
  rememberParts(bizId, record);
  return Opened{std::move(fields).value(), salt, std::move(record)};
}

// The order matters: the remembered pair, then the stored wrap, then a new pair. When the owner
// secret changes, `secret` and `salt` are already the new ones and could not open the old wrap, so
// the pair remembered by `openWithSecret` must win.
KeyPair Vault::businessKeys(const std::string& bizId, const Json& record, const std::string& secret,
                            const std::string& salt) {
  if (auto it = keys_.find(bizId); it != keys_.end()) return it->second;
  if (auto pair = openOwnerWrap(record, secret, salt)) return keys_[bizId] = *pair;
  // The new pair is remembered at once, so later saves and the journal use the same keys as this
  // one.
  return keys_[bizId] = KeyPair{randomKeyB64(), randomKeyB64()};
}

std::optional<std::pair<RecordMembers, OwnerSaveJob::Keys>> Vault::recordSetup(const std::string& bizId,
                                                                                const Json& existing,
                                                                                const std::string& secret,
                                                                                const std::string& salt,
                                                                                const Json& marks) {
  const KeyPair keys = businessKeys(bizId, existing, secret, salt);
  // The wrap is encrypted afresh for each save, under the secret and salt passed in. That lets the
  // same key pair move to a new owner secret.
  auto wrap = crypto_.encryptVault(secret, salt, joinKeys(keys.sk, *keys.ok));
  const auto* vaultKey = crypto_.vaultKey(secret, salt, kVaultIterations);
  auto businessKey = crypto::base64Decode(keys.sk);
  // Without any one of the three the record could not be opened again as a whole, so nothing is
  // set up.
  if (!wrap || !vaultKey || !businessKey) return std::nullopt;
  // The staff wraps are carried over as they were; a record without them gets an empty object.
  // Both copies receive the same marks because both are written from the same state.
  RecordMembers members{salt, existing.value("wraps", Json::object()), wrap->toJson(),
                        Json{{"owner", marks}, {"staff", marks}}};
  return std::pair{std::move(members), OwnerSaveJob::Keys{*vaultKey, std::move(*businessKey), *keys.ok}};
}

// Builds a whole record in memory for `changeOwnerPin`, which needs the texts together for one
// transaction; ordinary owner saves go through `OwnerSaveJob`. On false, `text` may hold part of a
// record and must not be stored.
bool Vault::buildRecord(const std::string& bizId, const State& state, const Json& existing,
                        const std::string& secret, const std::string& salt, std::string& text) {
  // A business rewritten without being open holds the same entries it held.
  const Json* jw = field(existing, "jw");
  const Json marks = jw && jw->contains("owner") ? (*jw)["owner"] : journal_.marks().toJson();
  auto setup = recordSetup(bizId, existing, secret, salt, marks);
  if (!setup) return false;
  const auto& [members, keys] = *setup;
  text.clear();
  const auto owner = [&state](const PlainSink& sink) { return writeBusinessSnapshot(state, sink); };
  // Owner-only values are sealed under the owner key before this text is encrypted with the
  // business key, so a staff device does not get them readable.
  const auto staff = [&](const PlainSink& sink) { return sealer_.writeSealed(crypto_, keys.ownerB64, state, sink); };
  if (!writeOwnerRecord(members, owner, keys.vault, staff, keys.business, [&text](std::string_view piece) {
        text.append(piece);
        return true;
      }))
    return false;
  // The new wraps are remembered before the text is on disk. A caller whose write fails must put
  // the old `parts_` back, as `changeOwnerPin` does.
  parts_[bizId] = Json{{"wraps", members.wraps}, {"ownerWrap", members.ownerWrap}, {"jw", members.jw}};
  return true;
}

// ---- The save path -----------------------------------------------------------

bool Vault::staffSession() const {
  const Value& session = store_.getState().value("session");
  return session.is_object() && textField(session, "kind") == "staff";
}

// A staff session saves through its open staff copy and has no use for the owner secret. Any other
// session needs both the secret and its salt to encrypt.
bool Vault::canSave(const State&) {
  return staffSession() ? staffCopy_.isOpen() : !secret_.empty() && !salt_.empty();
}

// Reads the record at most once for each business and then answers from memory. A record that is
// absent or damaged is remembered as an empty object, which `recordSetup` turns into empty wraps.
Json Vault::recordParts(const std::string& bizId) {
  if (auto it = parts_.find(bizId); it != parts_.end()) return it->second;
  const auto stored = readRecord(bizId);
  rememberParts(bizId, stored ? stored->small() : Json::object());
  return parts_[bizId];
}

// Members the record lacks are left out instead of being stored as null, so the defaults and
// `contains` checks of later readers work.
void Vault::rememberParts(const std::string& bizId, const Json& record) {
  Json parts = Json::object();
  for (const char* key : {"wraps", "ownerWrap", "jw"})
    if (record.contains(key)) parts[key] = record[key];
  parts_[bizId] = std::move(parts);
}

std::unique_ptr<SaveJob> Vault::saveJob(const std::string& bizId, const State& state) {
  // The staff job holds its own copy of the state and reads the stored record only when it runs,
  // because it must carry over the parts it cannot decrypt.
  if (staffSession())
    return std::make_unique<SaveHere>(
        [this, bizId, state](std::string& failure) { return writeStaffCopy(bizId, state, failure); });
  // The marks are taken together with the state being saved. `saved` prunes the journal by these
  // same marks, so a change recorded while the job runs is not mistaken for one that the record
  // already holds.
  auto setup = recordSetup(bizId, recordParts(bizId), secret_, salt_, journal_.marks().toJson());
  // A failed set-up is returned as a job that fails, so the store sees it through the same outcome
  // and reason as a failed write.
  if (!setup)
    return std::make_unique<SaveHere>([](std::string& failure) {
      failure = "the business could not be encrypted";
      return SaveJob::Outcome::Failed;
    });
  return std::make_unique<OwnerSaveJob>(storage_, vaultkeys::vaultKey(bizId), state, std::move(setup->first),
                                        std::move(setup->second), sealer_);
}

void Vault::forgetSealedBoxes() {
  store_.waitForSave();  // the save in flight uses the sealer
  sealer_.forget();
}

void Vault::saved(const std::string& bizId, SaveJob& job, SaveJob::Outcome outcome) {
  // After a failed write the record on disk is still the old one: its parts stay remembered and
  // the journal keeps its entries, which may be the only copy of the changes.
  if (outcome != SaveJob::Outcome::Written) return;
  // Staff saves run as `SaveHere` and make no new wraps, so there is nothing to take over from
  // them.
  auto* owner = dynamic_cast<OwnerSaveJob*>(&job);
  if (!owner) return;
  const RecordMembers& m = owner->members();
  parts_[bizId] = Json{{"wraps", m.wraps}, {"ownerWrap", m.ownerWrap}, {"jw", m.jw}};
  keysOnDisk_.insert(bizId);
  if (auto marks = JournalMarks::from(field(m.jw, "owner"))) journal_.prune(bizId, *marks, joinedLiveSync(bizId));
  startJournal(bizId);  // a new business: its keys are on disk from now on
}

// ---- The journal ----------------------------------------------------------------

bool Vault::joinedLiveSync(const std::string& bizId) {
  return storage_.getKv(vaultkeys::kLiveJoinedPrefix + bizId).value_or("") == "1";
}

// Lays the journal entries over the decrypted fields. `copy` names the marks to use, "owner" or
// "staff", and must match the copy that was opened, since the marks tell which entries that copy
// already holds. A record without `jw` passes no marks, and `keys` is null when no owner wrap
// opened.
FieldChanges Vault::withJournal(const std::string& bizId, FieldChanges fields, const Json& record, const char* copy,
                                const KeyPair* keys, bool ownerSession) {
  const Json* jw = field(record, "jw");
  const auto marks = JournalMarks::from(jw ? field(*jw, copy) : nullptr);
  auto replayed = journal_.replay(bizId, keys, std::move(fields), marks, ownerSession);
  // What could not be read goes into the state with the business's fields, so it reaches the store
  // in the same load.
  replayed.fields.emplace_back("journalUnread", Field::of(Json(replayed.unreadable)));
  return std::move(replayed.fields);
}

void Vault::openedForRecording(const std::string& bizId) {
  // A record without an owner wrap (an older release wrote none) gets its
  // keys at this save, before any entry is written under them.
  if (!keysOnDisk_.count(bizId)) (void)store_.flushSave();
  startJournal(bizId);
}

void Vault::startJournal(const std::string& bizId) {
  // Entries written under keys that are not yet on disk could not be read after a restart. Since a
  // running journal is left alone, a caller that changes the business must end it first.
  if (journal_.recording() || !keysOnDisk_.count(bizId)) return;
  const Value& active = store_.getState().value("activeBizId");
  // Only the business that is active in an owner session is recorded here; `openStaffCopy` begins
  // the journal for staff itself.
  if (!(active == bizId) || staffSession()) return;
  auto it = keys_.find(bizId);
  if (it == keys_.end()) return;
  journal_.begin(bizId, it->second, "owner");
}

void Vault::recordChange(const State& next, const State& prev) {
  if (!journal_.recording()) return;
  // Opening, locking and switching are no changes of a business.
  if (next.value("locked") != false || prev.value("locked") != false) return;
  // The session is compared by identity: a change that also replaces the session comes from
  // opening or leaving, not from an edit.
  if (next.value("session").is_null() || !next.get("session").sameAs(prev.get("session"))) return;
  const Value& active = next.value("activeBizId");
  // When the active business changed, `prev` and `next` describe two different businesses, and
  // their difference must not be recorded as an edit.
  if (!(active == prev.value("activeBizId")) || !active.is_string()) return;
  const auto recorded = journal_.record(prev, next);
  if (recorded == Journal::Recorded::Failed) {
    // The change is kept by saving the whole business at once; if that
    // fails too, the save says so (the banner, the log).
    if (!journalFailing_)
      store_.logLine("business " + std::string(active.string()) +
                     ": a change could not be written to the journal; saving the business now");
    // The log line appears once for a run of failures, while the save is asked for at each one.
    // The next entry that is written ends the run.
    journalFailing_ = true;
    store_.saveNow([](bool) {});
  } else if (recorded == Journal::Recorded::Written) {
    journalFailing_ = false;
  }
}

// The stored record is read again for each staff save, since the owner part, wraps and salt must
// be copied from it. With no readable record a null is passed on, `recordText` gives an Error and
// nothing is written.
BusinessVault::WriteOutcome Vault::writeStaffCopy(const std::string& bizId, const State& state, std::string& failure) {
  const auto stored = readRecord(bizId);
  auto text = staffCopy_.recordText(crypto_, stored ? stored->toJson() : Json(nullptr), state,
                                      journal_.marks().toJson());
  if (!text.ok()) {
    failure = text.error();
    return WriteOutcome::Failed;
  }
  const WriteFailure written = storage_.setVault(vaultkeys::vaultKey(bizId), text.value());
  if (written != WriteFailure::None) failure = storage_.lastError();
  return outcomeOf(written);
}

bool Vault::openStaffCopy(const std::string& bizId, const std::string& businessKeyB64, const Json& session) {
  const auto stored = readRecord(bizId);
  if (!stored) return false;
  // Changes still in memory belong to the business that is about to be replaced. Only whether
  // there is a refusal counts here, so its text is left empty.
  if (unsavedRefusal("")) return false;
  // No owner key is given, so values the owner sealed stay closed in this session.
  auto fields = staffCopy_.open(crypto_, stored->toJson(), businessKeyB64, std::nullopt);
  if (!fields.ok()) return false;
  const auto registry = readRegistry();
  const Json businesses = registry ? registry->value("businesses", Json::array()) : Json::array();
  // The previous journal ends before the new business is loaded, and the new one begins after it,
  // so the load is not recorded as a change.
  journal_.end();
  // The pair has no owner key and is not put in `keys_`, which serves owner sessions.
  const KeyPair keys{businessKeyB64, std::nullopt};
  FieldChanges replayed = withJournal(bizId, std::move(fields).value(), stored->small(), "staff", &keys, false);
  loadBusiness(bizId, std::move(replayed), businesses, false, session);
  // The staff copy is there, so its key is on disk.
  journal_.begin(bizId, keys, textField(session, "staffId"));
  return true;
}

// Starts from the stored registry, so members not handled here, such as the check value and
// `unnamed`, survive. The salt is set to the one in use now.
void Vault::storeRegistry(const Json& businesses) {
  Json registry = readRegistry().value_or(Json{{"salt", salt_}, {"activeId", nullptr}});
  registry["salt"] = salt_;
  registry["businesses"] = businesses;
  if (!registry.contains("activeId")) registry["activeId"] = toJson(store_.getState().value("activeBizId"));
  writeRegistry(registry);
}

// ---- Start-up ----------------------------------------------------------------

void Vault::checkVault() {
  // A page that loads while another caller is unlocking may ask late; the
  // open business stays open (reading the registry again would mark it
  // locked while its data, and any unsaved change, are still in memory).
  const State& now = store_.getState();
  if (now.value("hydrated") == true && now.value("locked") == false) return;
  auto registry = readRegistry();
  const auto registryText = storage_.getKv(vaultkeys::kRegistry);
  // Text that is present but unreadable is handed over to be kept. With no text at all, the old
  // layout is tried before anything is rebuilt.
  if (!registry && registryText) registry = rebuildRegistry(registryText);
  if (!registry) {
    // The old single-business layout becomes a registry with one business.
    auto oldMeta = storage_.getKv(vaultkeys::kOldMeta);
    auto oldVault = storage_.getKv(vaultkeys::kOldVault);
    // An absent text becomes an Error, so the `ok()` checks below cover absent and damaged texts
    // alike.
    auto meta = oldMeta ? parseJson(*oldMeta) : Result<Json>(Error{""});
    auto vault = oldVault ? parseJson(*oldVault) : Result<Json>(Error{""});
    if (meta.ok() && vault.ok() && meta.value().value("salt", Json()).is_string() &&
        vault.value().contains("data")) {
      const Json businesses = Json::array({entryFor(vaultkeys::kMigratedId, "My Business", store_.now())});
      Json reg = {{"salt", meta.value()["salt"]}, {"activeId", vaultkeys::kMigratedId}, {"businesses", businesses}};
      // The record is written first, then the registry, and the old keys are removed last. If this
      // stops before the registry is written, the next start finds the old layout and does it
      // again.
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
    // Reached without a registry text or a usable old layout. Records may still be there, and they
    // are listed again; without any, the result stays empty.
    registry = rebuildRegistry(std::nullopt);
  }
  Json businesses = registry ? registry->value("businesses", Json::array()) : Json::array();
  if (!businesses.is_array()) businesses = Json::array();
  Json active = registry ? registry->value("activeId", Json(nullptr)) : Json(nullptr);
  // Without a text id the first business is taken, so the lock screen has one to open.
  if (!active.is_string()) active = businesses.empty() ? Json(nullptr) : businesses[0].value("id", Json(nullptr));
  // A registry with no business, no record and nothing to check the owner
  // secret against holds nothing to open: the device starts with set-up.
  store_.setState({{"hasVault", Field::of(Json(holdsBusinesses(registry)))},
                   {"hydrated", Field::of(Json(true))},
                   {"locked", Field::of(Json(true))},
                   {"businesses", Field::of(businesses)},
                   {"activeBizId", Field::of(active)}});
}

// ---- Set-up, unlock, lock -------------------------------------------------------

void Vault::loadBusiness(const std::string& bizId, FieldChanges fields, const Json& businesses, bool pickBiz,
                         const Json& session) {
  // The empty defaults go in first and the opened fields after them. Nothing of the business shown
  // before can then remain where the record has no value.
  FieldChanges state = emptyBusinessFields();
  for (auto& f : fields) state.push_back(std::move(f));
  // Fields a business never had (an older business without assets) stay absent.
  for (const auto& def : businessFields()) {
    // A field that neither the defaults nor the record gave is set absent explicitly; leaving it
    // out of the change would keep the previous business's value in the store.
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
  // Fields, active id, session and `locked` change in one step. Subscribers never see one
  // business's data under another's id, and `recordChange` can recognise the load.
  store_.setState(state);
  store_.businessOpened();
}

Result<std::string> Vault::setupPin(const std::string& secret, const Json& options) {
  // Never over businesses already on the device, listed or not.
  if (holdsBusinesses(readRegistry())) return keyedError("lock_err_vault_exists");
  // Digits alone decide which rule applies and which message is given. An empty secret counts as a
  // PIN and fails `pinRule`.
  const bool password = !allDigits(secret);
  if (password ? !passRule(secret) : !pinRule(secret)) return keyedError(password ? "lock_rule_pass" : "lock_rule_pin");
  const std::string salt = newSalt();
  const std::string id = store_.newId("biz");
  const std::string name = trimText(textField(options, "name"));
  Json profile = emptyBusinessProfile();
  profile["name"] = name;
  const Json businesses = Json::array({entryFor(id, name, store_.now())});
  const auto check = ownerCheck(secret);
  if (!check) return Error{"The vault could not be stored (the owner secret could not be sealed)."};
  // Written before anything is loaded, so a failed write leaves the store and the vault's own
  // secret as they were.
  if (!writeRegistry({{"salt", salt}, {"activeId", id}, {"businesses", businesses}, {"check", *check}}))
    return Error{"The vault could not be stored (" + storage_.lastError() + ")."};
  // Remembers that this business was made without a name; `createBusiness` then replaces it
  // instead of listing it beside the first real one.
  if (name.empty()) storage_.setKv(vaultkeys::kSetupPlaceholder, id);
  if (password) storage_.setKv(vaultkeys::kUsesPassword, "1");
  else storage_.removeKv(vaultkeys::kUsesPassword);
  // Secret and salt must be set before the flush below, since `canSave` refuses without them.
  secret_ = secret;
  salt_ = salt;
  loadBusiness(id, {{"business", Field::of(profile)}}, businesses, false);
  store_.flushSave();
  return id;
}

namespace {

UnlockOutcome wrongSecret() { return {UnlockOutcome::Kind::WrongSecret, ""}; }

// The sentence depends on two things: whether the business has a name to show, and whether the
// secret is proved right, in which case the owner need not doubt it.
UnlockOutcome damaged(const std::string& name, bool secretKnownRight) {
  Error said = name.empty() ? keyedError(secretKnownRight ? "lock_err_damaged_right_this" : "lock_err_damaged_this")
                            : keyedError(secretKnownRight ? "lock_err_damaged_right" : "lock_err_damaged", {{"name", name}});
  // Copied out before `said` is moved into the result.
  std::string sentence = said.message;
  return {UnlockOutcome::Kind::Damaged, std::move(sentence), std::move(said)};
}

// Gives an empty name for an id that is not listed, which makes `damaged` choose its sentence
// without a name.
std::string entryName(const Json& businesses, const std::string& id) {
  if (businesses.is_array())
    for (const auto& e : businesses)
      if (textField(e, "id") == id) return textField(e, "name");
  return "";
}

}  // namespace

FieldChanges Vault::unlockedSessionFields() {
  FieldChanges fields;
  auto kv = [&](const char* key) { return storage_.getKv(key); };
  fields.emplace_back("syncUrl", Field::of(Json(kv("tandora.syncUrl").value_or(""))));
  fields.emplace_back("syncToken", Field::of(Json(kv("tandora.syncToken").value_or(""))));
  // A device without a stored id gets a new one for the state; this function does not write it to
  // storage.
  fields.emplace_back("deviceId", Field::of(Json(kv("tandora.deviceId").value_or(store_.newId("dev")))));
  auto lastSync = kv("tandora.lastSync");
  fields.emplace_back("lastSync", Field::of(lastSync ? Json(*lastSync) : Json(nullptr)));
  return fields;
}

// Every business was deleted: the vault opens on the check value alone, so
// the owner can add a business under the same secret.
UnlockOutcome Vault::openEmptyVault(const std::string& secret, const Json& registry) {
  // The caller must already have had the secret confirmed by `checkSecret`, as no record is opened
  // here to prove it. Keeping the secret and salt is what lets `createBusiness` go on from this
  // state.
  secret_ = secret;
  salt_ = registry["salt"].get<std::string>();
  forgetSealedBoxes();
  FieldChanges state = emptyBusinessFields();
  for (auto& f : unlockedSessionFields()) state.push_back(std::move(f));
  state.emplace_back("activeBizId", Field::of(nullRecord()));
  state.emplace_back("businesses", Field::of(Json::array()));
  state.emplace_back("locked", Field::of(Json(false)));
  state.emplace_back("hasVault", Field::of(Json(true)));
  state.emplace_back("pickBiz", Field::of(Json(false)));
  state.emplace_back("session", Field::of(Json{{"kind", "owner"}}));
  store_.setState(state);
  return {UnlockOutcome::Kind::Opened, ""};
}

UnlockOutcome Vault::unlock(const std::string& secret) {
  // A text that could not be a secret, and a device without a registry, are answered without
  // adding to the guard's count.
  if (!pinOpen(secret)) return wrongSecret();
  auto registry = readRegistry();
  if (!registry) return wrongSecret();
  const std::string registrySalt = (*registry)["salt"].get<std::string>();
  const Json businesses = registry->value("businesses", Json::array());
  std::string bizId = textField(*registry, "activeId");
  if (bizId.empty() && businesses.is_array() && !businesses.empty()) bizId = textField(businesses[0], "id");
  // With no business to decrypt, only the check value can decide. Unknown is refused too, but not
  // counted, because nothing showed the secret to be wrong.
  if (bizId.empty()) {
    const SecretCheck check = checkSecret(*registry, secret);
    if (check == SecretCheck::Wrong) guard_.wrongSecret(store_.now());
    if (check != SecretCheck::Right) return wrongSecret();
    guard_.rightSecret();
    return openEmptyVault(secret, *registry);
  }
  // The business itself tells a right secret (its owner wrap opens), so the
  // registry's check value, a key derivation of its own, is asked only when
  // it does not open: to tell a wrong secret from a damaged record.
  OpenFailure why = OpenFailure::Missing;
  auto opened = openWithSecret(bizId, secret, registrySalt, &why, false);
  SecretCheck check = SecretCheck::Unknown;
  if (!opened) {
    check = checkSecret(*registry, secret);
    // The secret is right but the wrap did not open: the copy may still.
    if (why == OpenFailure::NotOpened && check == SecretCheck::Right)
      opened = openWithSecret(bizId, secret, registrySalt, &why, true);
  }
  if (!opened) {
    // The check value refusing the secret settles it; without one, only a
    // record that is there and does not open may mean a wrong secret.
    if (check == SecretCheck::Wrong || (why == OpenFailure::NotOpened && check != SecretCheck::Right)) {
      // Only this branch and the one for an empty vault count a wrong attempt. A record that is
      // absent, on a registry without a check value, goes on to the damaged answer and leaves the
      // count alone.
      guard_.wrongSecret(store_.now());
      return wrongSecret();
    }
    // Unreadable means that the copy did decrypt and only its content failed, which proves the
    // secret even without a check value.
    const bool secretRight = check == SecretCheck::Right || why == OpenFailure::Unreadable;
    if (secretRight) guard_.rightSecret();
    return damaged(entryName(businesses, bizId), secretRight);
  }
  guard_.rightSecret();
  secret_ = secret;
  // Taken from the opened record, whose salt may differ from the registry's; saves of this
  // business go on using it.
  salt_ = opened->salt;
  forgetSealedBoxes();
  // There is no pair when the copy opened but its wrap did not. The journal is then replayed
  // without keys.
  const auto keys = keys_.find(bizId);
  FieldChanges extra = withJournal(bizId, std::move(opened->fields), opened->record, "owner",
                                   keys == keys_.end() ? nullptr : &keys->second, true);
  for (auto& f : unlockedSessionFields()) extra.push_back(std::move(f));
  loadBusiness(bizId, std::move(extra), businesses, businesses.is_array() && businesses.size() > 1);
  openedForRecording(bizId);
  completeRegistry(bizId, store_.getState().value("business"));
  return {UnlockOutcome::Kind::Opened, ""};
}

void Vault::unlockInTurn(const std::string& secret, std::function<void(UnlockOutcome)> answer) {
  // The attempt holds its own copy of the secret, since it may run later on a timer. The wait lies
  // in the guard: calling `unlock` directly counts wrong secrets but does not wait.
  guard_.inTurn([this, secret, answer = std::move(answer)] { answer(unlock(secret)); });
}

void Vault::completeRegistry(const std::string& openedId, const Value& openedProfile) {
  auto registry = readRegistry();
  if (!registry) return;
  Json reg = *registry;
  bool changed = false;
  // Adds the check value to a registry made without one, now that the secret has been proved by
  // opening a business.
  if (!reg.contains("check"))
    if (auto check = ownerCheck(secret_)) {
      reg["check"] = *check;
      changed = true;
    }
  // Names recovered businesses by decrypting their profiles. The one just opened uses its loaded
  // profile; each other one is opened with the same secret, only to read its name.
  if (const Json* unnamed = field(reg, "unnamed"); unnamed && unnamed->is_array()) {
    Json stillUnnamed = Json::array();
    for (const auto& id : *unnamed) {
      if (!id.is_string()) continue;
      std::optional<std::string> name;
      if (id == openedId) {
        name = businessDisplayName(openedProfile);
      } else if (auto other = openWithSecret(id.get<std::string>(), secret_, reg["salt"].get<std::string>())) {
        const State otherState = initialState().with(other->fields);
        name = businessDisplayName(otherState.value("business"));
      }
      // A business that does not open keeps its provisional name and stays in the list, so the
      // next unlock tries it again.
      if (!name) {
        stillUnnamed.push_back(id);
        continue;
      }
      for (auto& e : reg["businesses"])
        if (textField(e, "id") == id.get<std::string>()) e["name"] = *name;
    }
    // Once each id has its name the member goes away, and later unlocks skip this work.
    if (stillUnnamed.empty()) reg.erase("unnamed");
    else reg["unnamed"] = stillUnnamed;
    changed = true;
    store_.setState({{"businesses", Field::of(reg["businesses"])}});
  }
  if (changed) writeRegistry(reg);
}

void Vault::forgetKeys() {
  journal_.end();
  keysOnDisk_.clear();
  crypto::wipe(secret_);
  crypto::wipe(salt_);
  // The key texts are overwritten before the map is cleared, because clearing alone would free the
  // memory with the keys still in it.
  for (auto& [id, pair] : keys_) {
    crypto::wipe(pair.sk);
    if (pair.ok) crypto::wipe(*pair.ok);
  }
  keys_.clear();
  parts_.clear();
  forgetSealedBoxes();
  staffCopy_.forget();
  crypto_.clearKeyCache();
}

// Tries a save first and gives nullopt when nothing is left unsaved. Otherwise the result is a
// sentence for the user, with `whatWaits` as its ending; the caller must then stop before it
// replaces or forgets the open business.
std::optional<std::string> Vault::unsavedRefusal(const std::string& whatWaits) {
  store_.flushSave();
  if (!store_.unsavedAfterFailure()) return std::nullopt;
  return "Your latest changes could not be saved (" + store_.saveFailureReason() + "). " + whatWaits;
}

Result<std::nullptr_t> Vault::lock(bool discardUnsaved) {
  // Unless the caller chose to discard them, unsaved changes must reach storage while the keys
  // still exist. A refusal returns before anything is wiped, so the business stays open and
  // usable.
  if (discardUnsaved) {
    store_.discardUnsaved();
  } else if (auto refused = unsavedRefusal(kLockKeepsUnsaved)) {
    return Error{*refused};
  }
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
  return nullptr;
}

// Compares with the secret held in memory, so no key is derived. Without an unlocked owner secret
// the answer is false, even for an empty text, and a staff session cannot confirm the owner's PIN.
bool Vault::verifyOwnerPin(const std::string& secret) const {
  const Value& session = store_.getState().value("session");
  const bool owner = session.is_null() || textField(session, "kind") == "owner";
  return owner && !secret_.empty() && secret == secret_;
}

bool Vault::usesPassword() const { return storage_.getKv(vaultkeys::kUsesPassword).value_or("") == "1"; }

// ---- Changing the owner secret ------------------------------------------------

bool Vault::changeOwnerPin(const std::string& next) {
  const Value& session = store_.getState().value("session");
  const bool owner = session.is_null() || textField(session, "kind") == "owner";
  if (secret_.empty() || salt_.empty() || !owner || !(pinRule(next) || passRule(next))) return false;
  // A failed save matters only while a business is open; an empty vault has nothing to lose and
  // may still change its secret.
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
  // `buildRecord` has already put wraps for the new secret into `parts_`. If they stayed after a
  // failure, later saves would build on parts that never reached the disk.
  const auto failed = [&] {
    parts_ = partsBefore;
    return false;
  };
  WriteBatch batch;
  for (const auto& entry : registry->value("businesses", Json::array())) {
    const std::string id = textField(entry, "id");
    // An entry without a record has nothing to encrypt again and does not stop the change. A
    // record that is there but does not open does, because it would be left on the old secret.
    if (!storage_.getVault(vaultkeys::vaultKey(id))) continue;
    auto opened = openWithSecret(id, secret_, registrySalt);
    if (!opened) return failed();
    const State state = initialState().with(opened->fields);
    std::string text;
    // The key pair itself stays the same and only its owner wrap is made anew, so the staff wraps
    // and the journal written under those keys remain usable.
    if (!buildRecord(id, state, opened->record, next, newSaltB64, text)) return failed();
    batch.put(StorageTable::Vault, vaultkeys::vaultKey(id), std::move(text));
  }
  Json reg = *registry;
  reg["salt"] = newSaltB64;
  const auto check = ownerCheck(next);
  if (!check) return failed();
  reg["check"] = *check;
  batch.put(StorageTable::Kv, vaultkeys::kRegistry, toJsonText(reg));
  if (allDigits(next)) batch.remove(StorageTable::Kv, vaultkeys::kUsesPassword);
  else batch.put(StorageTable::Kv, vaultkeys::kUsesPassword, "1");
  if (storage_.apply(batch) != WriteFailure::None) return failed();
  // Taken over only after the transaction succeeded; until then the old secret still matches what
  // is on disk.
  secret_ = next;
  salt_ = newSaltB64;
  return true;
}

Result<bool> Vault::changeOwnerPinWithCurrent(const std::string& current, const std::string& next) {
  const Value& session = store_.getState().value("session");
  // Checked before the PIN, because `verifyOwnerPin` is also false for a staff session or a locked
  // vault and the user would be told that the PIN was wrong.
  if (!(session.is_null() || textField(session, "kind") == "owner") || secret_.empty())
    return keyedError("sec_err_owner_session");
  if (!verifyOwnerPin(current)) return keyedError("sec_err_current_wrong");
  if (!(pinRule(next) || passRule(next))) return keyedError("lock_rule_pin");
  if (next == current) return keyedError("sec_err_same");
  if (!changeOwnerPin(next)) return keyedError("sec_err_reencrypt");
  return true;
}

// ---- Businesses ----------------------------------------------------------------

Result<std::string> Vault::createBusiness(const Json& profile, bool demo) {
  (void)demo;  // the sample shop belongs to the other brand; this build starts empty
  if (secret_.empty()) return Error{"Unlock the vault before adding a business."};
  // The business being left keeps its last edits.
  if (auto refused = unsavedRefusal("Free some space and try again before adding a business.")) return Error{*refused};
  const std::string id = store_.newId("biz");
  std::string name = trimText(textField(profile, "name"));
  if (name.empty()) name = "My Business";
  Json merged = mergePatch(emptyBusinessProfile(), profile);
  merged["name"] = name;

  const std::string placeholder = storage_.getKv(vaultkeys::kSetupPlaceholder).value_or("");
  // The new business comes first in the list. The loop then adds the others, leaving out the
  // placeholder from set-up.
  Json businesses = Json::array({entryFor(id, name, store_.now())});
  for (const Value& e : store_.getState().value("businesses")) {
    const std::string eid = textField(e, "id");
    if (eid != id && eid != placeholder) businesses.push_back(toJson(e));
  }
  if (!placeholder.empty()) {
    // The unnamed business of set-up never held anything; its record goes with its entry.
    storage_.removeVault(vaultkeys::vaultKey(placeholder));
    keys_.erase(placeholder);
    parts_.erase(placeholder);
    storage_.removeKv(vaultkeys::kSetupPlaceholder);
  }
  // Starts from the stored registry so that its salt and check value are kept.
  Json reg = readRegistry().value_or(Json{{"salt", salt_}});
  reg["activeId"] = id;
  reg["businesses"] = businesses;
  writeRegistry(reg);
  loadBusiness(id, {{"business", Field::of(merged)}}, businesses, false);
  // Writes the first record of the new business; until then only the registry and the store know
  // it.
  store_.flushSave();
  return id;
}

Result<bool> Vault::switchBusiness(const std::string& id) {
  const Value& active = store_.getState().value("activeBizId");
  // Choosing the business that is already open only closes the picker; opening it again would
  // replace what is in memory for no gain.
  if (active.is_string() && active.get<std::string>() == id) {
    setPickBiz(false);
    return true;
  }
  if (secret_.empty()) return false;
  if (auto refused = unsavedRefusal("Free some space and try again before switching.")) return Error{*refused};
  auto registry = readRegistry();
  if (!registry) return false;
  // Opened before the registry, the journal or the store is touched, so a failure leaves the
  // present business open as it was.
  auto opened = openWithSecret(id, secret_, (*registry)["salt"].get<std::string>());
  if (!opened) return false;
  Json reg = *registry;
  reg["activeId"] = id;
  writeRegistry(reg);
  forgetSealedBoxes();
  // `startJournal` does nothing while a journal is recording, so the old one must end before the
  // new business can have its own.
  journal_.end();
  const auto keys = keys_.find(id);
  FieldChanges fields = withJournal(id, std::move(opened->fields), opened->record, "owner",
                                    keys == keys_.end() ? nullptr : &keys->second, true);
  loadBusiness(id, std::move(fields), toJson(store_.getState().value("businesses")), false);
  openedForRecording(id);
  return true;
}

void Vault::selectLockBusiness(const std::string& id) {
  auto registry = readRegistry();
  if (!registry) return;
  bool known = false;
  // Ids that are not listed are ignored, so the registry's active id is not pointed at a business
  // it does not hold. Only the choice changes here; the business is opened by the next `unlock`.
  for (const auto& e : registry->value("businesses", Json::array())) known = known || textField(e, "id") == id;
  if (!known) return;
  (*registry)["activeId"] = id;
  writeRegistry(*registry);
  store_.setState({{"activeBizId", Field::of(Json(id))}});
}

void Vault::setPickBiz(bool flag) { store_.setState({{"pickBiz", Field::of(Json(flag))}}); }

void Vault::deleteBusiness(const std::string& id) {
  const Value& active = store_.getState().value("activeBizId");
  const bool wasActive = active.is_string() && active.get<std::string>() == id;
  if (wasActive) {
    store_.discardUnsaved();  // never write the business being deleted back
    journal_.end();
  }
  storage_.removeVault(vaultkeys::vaultKey(id));
  journal_.remove(id);
  keys_.erase(id);
  parts_.erase(id);
  keysOnDisk_.erase(id);

  const Json before = toJson(store_.getState().value("businesses"));
  const Json businesses = withoutEntry(before, id);
  // The list is shorter only if the id was in it. An id that was not listed gets no entry among
  // the deleted businesses.
  const bool listed = businesses.size() != (before.is_array() ? before.size() : 0);
  if (auto registry = readRegistry()) {
    Json reg = *registry;
    // The registry's own list is filtered instead of being replaced by the store's, so entries
    // known only to the registry stay.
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
    // The newest deletion comes first, and an earlier entry for the same id is left out below, so
    // each id appears once however often it was deleted. A stored list that cannot be read is
    // replaced by a new one.
    Json tombstones = Json::array({{{"id", id}, {"name", name}, {"updatedAt", updatedAt}, {"deletedAt", store_.now()}}});
    if (parsed.ok() && parsed.value().is_array())
      for (const auto& t : parsed.value())
        if (textField(t, "id") != id) tombstones.push_back(t);
    storage_.setKv(vaultkeys::kDeletedBusinesses, toJsonText(tombstones));
  }
  store_.setState({{"businesses", Field::of(businesses)}});
  // When another business was open it simply stays open; the rest is for finding a successor to
  // the one deleted.
  if (!wasActive) return;
  if (!businesses.empty()) {
    const std::string next = textField(businesses[0], "id");
    auto registry = readRegistry();
    // The first remaining business is opened, which needs the owner secret. Without it, or if that
    // business does not open, the code falls through to the picker below.
    if (registry && !secret_.empty())
      if (auto opened = openWithSecret(next, secret_, (*registry)["salt"].get<std::string>())) {
        Json reg = *registry;
        reg["activeId"] = next;
        writeRegistry(reg);
        forgetSealedBoxes();
        const auto keys = keys_.find(next);
        FieldChanges fields = withJournal(next, std::move(opened->fields), opened->record, "owner",
                                          keys == keys_.end() ? nullptr : &keys->second, true);
        loadBusiness(next, std::move(fields), businesses, false);
        openedForRecording(next);
        return;
      }
  }
  // Nothing is open from here on: the deleted business's fields are cleared from memory and the
  // picker is shown.
  FieldChanges state = emptyBusinessFields();
  state.emplace_back("activeBizId", Field::of(nullRecord()));
  state.emplace_back("pickBiz", Field::of(Json(true)));
  store_.setState(state);
}

}  // namespace brisko
