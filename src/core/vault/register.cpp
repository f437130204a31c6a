// Vault, unlock and business lifecycle operations.
#include "audit/audit.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "core/vault/contract.hpp"
#include "core/vault/vault.hpp"
#include "profile/profile_fields.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

constexpr const char* kNoStorage = "The vault is not available in this mode.";

Vault& vaultOf(OpContext& c) {
  if (!c.vault) throw ArgumentError(kNoStorage);
  return *c.vault;
}

void afterPause(OpContext& c, std::function<void()> then) { c.store.timers().after(kOwnerSecretPauseMs, std::move(then)); }

// The wrong secrets tried since the business last opened, oldest first, so
// the newest entry of the log stays the unlock itself.
void recordWrongAttempts(Store& store, UnlockGuard& guard, FieldChanges& changes) {
  const UnlockGuard::Unrecorded wrong = guard.unrecorded();
  const std::string bizId = activeBusinessId(store.getState());
  const auto entry = [&](const std::string& summary, const Said& said) {
    appendAuditEntry(store, changes,
                     {{"action", "security.unlock_failed"},
                      {"module", "security"},
                      {"entityType", "vault"},
                      {"entityId", bizId},
                      {"actorType", "system"},
                      {"actorId", "lock-screen"},
                      {"actorName", "Lock screen"},
                      {"outcome", "failure"},
                      {"failureReason", "Wrong PIN"},
                      {"summary", summary},
                      {"said", said.json()}});
  };
  if (wrong.dropped > 0) {
    const Said said{wrong.dropped == 1 ? "aud_sum_wrong_pin_earlier" : "aud_sum_wrong_pins_earlier",
                    {{"n", std::to_string(wrong.dropped)}}};
    entry(said.english(), said);
  }
  // The entries are made now; the summary keeps when each attempt was made,
  // written as the activity log writes times (the page writes the instant
  // in the reader's language).
  for (const auto& at : wrong.times)
    entry("Wrong PIN at the lock screen on " +
              formatAuditTimestamp(at, store.clock().nowMs())["formatted"].get<std::string>(),
          Said{"aud_sum_wrong_pin_at", {{"at", at}}});
}

// The owner opened the vault: the account (else the business) names the
// actor. Wrong secrets tried before are recorded with it; with no business
// open they wait for the next unlock that opens one.
void recordUnlock(Store& store, UnlockGuard& guard) {
  const State& state = store.getState();
  if (activeBusinessId(state).empty()) return;
  std::string id = textField(state.value("user"), "uid");
  std::string name = textField(state.value("user"), "name");
  if (name.empty()) name = textField(state.value("business"), "name");
  if (name.empty()) name = "Owner";
  FieldChanges changes;
  recordWrongAttempts(store, guard, changes);
  appendAuditEntry(store, changes,
                   {{"action", "security.unlock"},
                    {"module", "security"},
                    {"entityType", "vault"},
                    {"entityId", activeBusinessId(state)},
                    {"actorType", "owner"},
                    {"actorId", id.empty() ? "owner" : id},
                    {"actorName", name},
                    {"summary", name + " logged in"}});
  store.commit(changes);
  guard.forgetUnrecorded();
}

}  // namespace

void registerVaultOperations(Registry& r) {
  using namespace contract;
  r.op("checkVault", {}, device(), [](OpContext& c) -> Result<std::nullptr_t> {
    vaultOf(c).checkVault();
    return nullptr;
  });
  r.op("setupPin", {"secret", "options"}, device().secret(),
       [](OpContext& c, const std::string& secret, std::optional<In<SetupOptions>> options) {
         return vaultOf(c).setupPin(secret, options ? options->value : Json::object());
       });
  // unlock(secret) -> true when the vault opened, false for a wrong secret;
  // a business that cannot be read back is an Error saying it is damaged.
  // After five wrong secrets in a row the answer waits (UnlockGuard).
  r.op("unlock", {"secret"}, device().secret(), [](OpContext& c, const std::string& secret, Later<bool> reply) {
    if (!c.vault) return reply(Error{kNoStorage});
    Vault* vault = c.vault;
    Store* store = &c.store;
    vault->unlockInTurn(secret, [vault, store, reply](UnlockOutcome outcome) {
      if (outcome.kind == UnlockOutcome::Kind::Damaged) return reply(outcome.said);
      if (!outcome.opened()) return reply(false);
      recordUnlock(*store, vault->unlockGuard());
      reply(true);
    });
  });
  // lock(discardUnsaved) -> null. Refused with a sentence while the open
  // business has changes that could not be saved, unless the user chose to
  // lose them.
  r.op("lock", {"discardUnsaved"}, device(),
       [](OpContext& c, std::optional<bool> discardUnsaved) -> Result<std::nullptr_t> {
         Vault& vault = vaultOf(c);
         const bool discard = discardUnsaved.value_or(false);
         const State& state = c.store.getState();
         const bool open = state.value("locked") == false && !activeBusinessId(state).empty();
         // Recorded before locking, so the lock's own save keeps the entry;
         // changes being thrown away would take it with them. After a failed
         // save the disk is tried first, so a lock it refuses records nothing.
         if (open && !discard) {
           if (c.store.unsavedAfterFailure())
             if (auto refused = vault.unsavedRefusal(kLockKeepsUnsaved)) return Error{*refused};
           addAuditLog(c.store, {{"action", "security.lock"},
                                 {"module", "security"},
                                 {"entityType", "vault"},
                                 {"entityId", activeBusinessId(state)},
                                 {"summary", Said{"aud_sum_locked"}.english()},
                                 {"said", Said{"aud_sum_locked"}.json()}});
         }
         return vault.lock(discard);
       });
  // verifyOwnerPin(secret) -> true only in an owner session with the secret
  // held in memory. Every answer comes after a pause, so guessing through the
  // check is as slow as guessing at the lock screen's pad.
  r.op("verifyOwnerPin", {"pin"}, device().secret(), [](OpContext& c, const std::string& secret, Later<bool> reply) {
    if (!c.vault) return reply(Error{kNoStorage});
    afterPause(c, [vault = c.vault, secret, reply] { reply(vault->verifyOwnerPin(secret)); });
  });
  // Without the current secret: for the recovery paths, never for the page.
  r.op("changeOwnerPin", {"pin"}, device().owner().secret().commandLineOnly(),
       [](OpContext& c, const std::string& next) { return vaultOf(c).changeOwnerPin(next); });
  // changeOwnerPinWithCurrent(current, next) -> {ok, error?}, after the same
  // pause as verifyOwnerPin, which it runs first.
  r.op("changeOwnerPinWithCurrent", {"current", "next"}, device().owner().secret(),
       [](OpContext& c, const std::string& current, const std::string& next, Later<Out<PinChangeOutcome>> reply) {
         if (!c.vault) return reply(Error{kNoStorage});
         afterPause(c, [vault = c.vault, current, next, reply] {
           auto result = vault->changeOwnerPinWithCurrent(current, next);
           if (!result.ok()) return reply(Out<PinChangeOutcome>(Json{{"ok", false}, {"error", result.error()}}));
           reply(Out<PinChangeOutcome>(Json{{"ok", true}}));
         });
       });
  r.op("createBusiness", {"profile", "demo"}, device().owner(),
       [](OpContext& c, std::optional<In<NewBusinessProfile>> profile,
          std::optional<bool> demo) -> Result<std::string> {
         // The profile takes only its own fields, each within its limits.
         auto checked = checkedNewProfile(profile ? profile->value : Json::object());
         if (!checked.ok()) return Error{checked.error()};
         return vaultOf(c).createBusiness(checked.value(), demo.value_or(false));
       });
  r.op("switchBusiness", {"id"}, device().owner(),
       [](OpContext& c, const std::string& id) { return vaultOf(c).switchBusiness(id); });
  r.op("selectLockBusiness", {"id"}, device(), [](OpContext& c, const std::string& id) -> Result<std::nullptr_t> {
    vaultOf(c).selectLockBusiness(id);
    return nullptr;
  });
  r.op("setPickBiz", {"flag"}, device(), [](OpContext& c, bool flag) -> Result<std::nullptr_t> {
    vaultOf(c).setPickBiz(flag);
    return nullptr;
  });
  // Removes the business from this device at once: only with the owner PIN,
  // checked here whatever the screen asked before.
  r.op("deleteBusiness", {"id", "ownerPin"}, device().owner().confirmsOwnerSecret(1),
       [](OpContext& c, const std::string& id, const std::string&) -> Result<std::nullptr_t> {
         vaultOf(c).deleteBusiness(id);
         return nullptr;
       });
  r.op("usesPass", {}, device(), [](OpContext& c) { return vaultOf(c).usesPassword(); });
  r.op("cleanPin", {"text", "isPassword"}, pure().secret(),
       [](const std::string& text, bool password) { return cleanPin(text, password); });
  r.op("pinRules", {}, pure(), [] { return Out<PinRules>(Json{{"PIN_RULE_MSG", kPinRuleMsg}, {"PASS_RULE_MSG", kPassRuleMsg}}); });

  // The lock screen and the PIN settings ask these before they call setupPin,
  // unlock or changeOwnerPinWithCurrent, so every rule lives here only.
  // checkOwnerSecret: the rule message a new secret breaks, else null.
  r.op("checkOwnerSecret", {"secret", "isPassword"}, pure().secret(),
       [](const std::string& secret, bool password) -> std::optional<std::string> {
         if (password ? passRule(secret) : pinRule(secret)) return std::nullopt;
         return password ? kPassRuleMsg : kPinRuleMsg;
       });
  // checkOpenSecret: whether an attempt may be tried at all (older vaults
  // may still have 4- or 5-digit PINs).
  r.op("checkOpenSecret", {"secret"}, pure().secret(), [](const std::string& secret) { return pinOpen(secret); });
}

}  // namespace brisko
