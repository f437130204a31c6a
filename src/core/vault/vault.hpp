#pragma once
// The encrypted vault: the business registry, unlocking and locking, saving
// each business encrypted under the owner secret, and the business
// lifecycle (create, switch, delete). The owner secret, the salt and the
// business keys live in memory only between unlock and lock.
//
// Thread: the core thread.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/journal/journal.hpp"
#include "core/result.hpp"
#include "core/store.hpp"
#include "core/vault/save_job.hpp"
#include "core/vault/seal.hpp"
#include "core/vault/staff_copy.hpp"
#include "core/vault/stored_record.hpp"
#include "core/vault/unlock_guard.hpp"
#include "core/vault/vault_crypto.hpp"

namespace brisko {

class DeviceStorage;
enum class WriteFailure;

// Owner secret rules.
inline constexpr const char* kPinRuleMsg = "PIN must be 6–12 digits.";
inline constexpr const char* kPassRuleMsg = "Password must be 8–64 characters, with at least one letter or symbol.";
bool pinRule(const std::string& s);   // 6 to 12 digits
bool passRule(const std::string& s);  // 8 to 64 characters, at least one not a digit
bool pinOpen(const std::string& s);   // 4 to 12 digits, or any 8 to 64 characters
// A password is cut to 64 characters; a PIN keeps only its digits, cut to 12.
std::string cleanPin(const std::string& input, bool isPassword);

// How long every check of the owner secret takes, right or wrong, so guessing
// through any operation is as slow as at the lock screen's pad.
inline constexpr int64_t kOwnerSecretPauseMs = 300;

// What an attempt to open the vault with the owner secret came to.
struct UnlockOutcome {
  enum class Kind {
    Opened,
    WrongSecret,
    // The business cannot be read back: its record is missing or damaged, or
    // its contents do not read. `sentence` says so; it never reads as a wrong secret.
    Damaged,
  };
  Kind kind = Kind::WrongSecret;
  std::string sentence;  // Damaged: what the owner is told
  Error said = {};       // the same, with its catalogue text
  bool opened() const { return kind == Kind::Opened; }
};

// What a lock refused for changes that could not be saved goes on to say.
inline constexpr const char* kLockKeepsUnsaved =
    "Brisko stays open so they are not lost: free some space and try again, or lock anyway and lose them.";

class Vault : public BusinessVault {
 public:
  Vault(Store& store, DeviceStorage& storage);
  ~Vault() override;
  Vault(const Vault&) = delete;
  Vault& operator=(const Vault&) = delete;

  // BusinessVault: the save path of the store.
  bool canSave(const State& state) override;
  std::unique_ptr<SaveJob> saveJob(const std::string& bizId, const State& state) override;
  void saved(const std::string& bizId, SaveJob& job, SaveJob::Outcome outcome) override;
  void storeRegistry(const Json& businesses) override;

  // Start-up: migrate the old single-business layout, rebuild a registry
  // that is missing or unreadable from the records on the device, then set
  // hasVault, hydrated, locked, businesses and activeBizId.
  void checkVault();
  // Creates the vault and the first business, unlocked. Gives the business id.
  Result<std::string> setupPin(const std::string& secret, const Json& options);
  // Opens the registry's active business (with none, the vault alone, so a
  // business can be added). Unless it opened, nothing in memory changes.
  // Counts wrong secrets for the unlock guard.
  UnlockOutcome unlock(const std::string& secret);
  // unlock in its turn, after the wait the unlock guard asks for.
  void unlockInTurn(const std::string& secret, std::function<void(UnlockOutcome)> answer);
  UnlockGuard& unlockGuard() { return guard_; }
  // Saves, then forgets every key and the business data in memory. Refused
  // while the business has changes that could not be saved, unless the
  // caller chose to lose them.
  Result<std::nullptr_t> lock(bool discardUnsaved = false);
  // Saves the open business before it is left (switching, adding another,
  // locking); the sentence to refuse with when that save could not be written.
  std::optional<std::string> unsavedRefusal(const std::string& whatWaits);
  // Callers answer only after kOwnerSecretPauseMs, right or wrong.
  bool verifyOwnerPin(const std::string& secret) const;
  // Re-encrypts every business under a new secret and salt and writes them
  // with the registry in one transaction: all or nothing, on disk and in
  // memory (false leaves the old secret and salt in use).
  bool changeOwnerPin(const std::string& next);
  Result<bool> changeOwnerPinWithCurrent(const std::string& current, const std::string& next);

  Result<std::string> createBusiness(const Json& profile, bool demo);
  // False when the business cannot be opened; an Error while the open one
  // has changes that could not be saved.
  Result<bool> switchBusiness(const std::string& id);
  void selectLockBusiness(const std::string& id);
  void setPickBiz(bool flag);
  void deleteBusiness(const std::string& id);
  bool usesPassword() const;
  const Journal& journal() const { return journal_; }

  // A staff session's business: the staff copy of `bizId` opened with the
  // business key that the staff sign-in unwrapped, loaded with `session`
  // ({kind: "staff", …}). Its saves rewrite only the staff copy and keep
  // every record and value the owner sealed. False when it cannot be opened.
  bool openStaffCopy(const std::string& bizId, const std::string& businessKeyB64, const Json& session);

 private:
  struct Opened {
    FieldChanges fields;
    std::string salt;  // the salt the owner copy opened with
    Json record;  // the record's small members (no encrypted copies)
  };
  // Why a record did not open with a secret.
  enum class OpenFailure {
    Missing,      // no record, or one that is no record at all
    NotOpened,    // the owner copy does not open: a wrong secret, or damage
    Unreadable,   // it opened (the secret is right), but its contents do not read
  };
  // Whether the registry's check value opens with a secret.
  enum class SecretCheck { Right, Wrong, Unknown };

  std::optional<Json> readRegistry() const;
  bool writeRegistry(const Json& registry);
  // A registry listing every record on the device, for one that is missing
  // or unreadable; the unreadable text is kept aside. None without records.
  std::optional<Json> rebuildRegistry(const std::optional<std::string>& damagedText);
  // True when set-up would leave businesses or the owner's secret behind.
  bool holdsBusinesses(const std::optional<Json>& registry);
  std::optional<StoredRecord> readRecord(const std::string& bizId) const;
  bool staffSession() const;
  WriteOutcome writeStaffCopy(const std::string& bizId, const State& state, std::string& failure);
  // The record's members and keys for a save of `bizId` under `secret` and `salt`; nothing when an encryption failed.
  std::optional<std::pair<RecordMembers, OwnerSaveJob::Keys>> recordSetup(const std::string& bizId, const Json& existing,
                                                                          const std::string& secret,
                                                                          const std::string& salt, const Json& marks);
  // Opens the owner copy of `bizId`. A record whose owner wrap does not
  // open with the secret is taken for a wrong secret at once (the wrap
  // answers in microseconds, the copy only after reading all of it), unless
  // `secretKnownRight` says the secret was checked already.
  std::optional<Opened> openWithSecret(const std::string& bizId, const std::string& secret,
                                       const std::string& registrySalt, OpenFailure* why = nullptr,
                                       bool secretKnownRight = true);
  std::optional<Opened> openStreamed(const std::string& bizId, const std::string& secret,
                                     const std::string& registrySalt, OwnerCopyStream& stream, OpenFailure* why,
                                     bool secretKnownRight);
  // The business key pair in an owner wrap opened with the secret; nothing when it does not open.
  std::optional<KeyPair> openOwnerWrap(const Json& record, const std::string& secret, const std::string& salt,
                                       uint32_t* iterationsUsed = nullptr);
  std::optional<Json> ownerCheck(const std::string& secret);
  SecretCheck checkSecret(const Json& registry, const std::string& secret);
  UnlockOutcome openEmptyVault(const std::string& secret, const Json& registry);
  // Session fields an owner unlock sets besides the business.
  FieldChanges unlockedSessionFields();
  // After an owner unlock: the registry gains its check value if it had
  // none, and the businesses of a rebuilt registry get their names back.
  void completeRegistry(const std::string& openedId, const Value& openedProfile);
  // The business key pair of `bizId`: memory, else the record's owner wrap, else new.
  KeyPair businessKeys(const std::string& bizId, const Json& record, const std::string& secret,
                       const std::string& salt);
  // Writes the whole record text of `bizId` into `text`; false when an encryption failed.
  bool buildRecord(const std::string& bizId, const State& state, const Json& existing, const std::string& secret,
                   const std::string& salt, std::string& text);
  void loadBusiness(const std::string& bizId, FieldChanges fields, const Json& businesses, bool pickBiz,
                    const Json& session = Json{{"kind", "owner"}});
  void forgetKeys();
  // Drops the sealer's boxes once the save in flight (which uses them) has landed.
  void forgetSealedBoxes();
  // Lays the journal of `bizId` over the fields of its opened copy, with
  // the marks the record's `jw` holds under `copy` ("owner" or "staff").
  FieldChanges withJournal(const std::string& bizId, FieldChanges fields, const Json& record, const char* copy,
                           const KeyPair* keys, bool ownerSession);
  // Records the open business's changes from now on, once its keys are in
  // its stored record (else an entry could outlive the key that opens it).
  void startJournal(const std::string& bizId);
  // After an owner business was opened: its keys on disk, then recording.
  void openedForRecording(const std::string& bizId);
  // The store listener: every change of the open business into the journal.
  void recordChange(const State& next, const State& prev);
  bool joinedLiveSync(const std::string& bizId);
  // The small parts of a business's stored record (wraps, ownerWrap, jw) that
  // a save carries over; kept in memory so a save never re-reads the record.
  Json recordParts(const std::string& bizId);
  void rememberParts(const std::string& bizId, const Json& record);

  Store& store_;
  DeviceStorage& storage_;
  UnlockGuard guard_;
  VaultCrypto crypto_;
  Sealer sealer_;
  StaffCopy staffCopy_;  // open only in a staff session
  std::string secret_;  // the owner secret, while unlocked
  std::string salt_;    // the session salt, while unlocked
  std::map<std::string, KeyPair> keys_;  // business and owner keys by business id
  std::map<std::string, Json> parts_;     // recordParts by business id
  std::set<std::string> keysOnDisk_;      // businesses whose keys their stored record holds
  Journal journal_;
  std::function<void()> unsubscribe_;
  bool journalFailing_ = false;  // the last entry could not be written (logged once)
};

}  // namespace brisko
