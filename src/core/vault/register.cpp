// Vault, unlock and business lifecycle operations.
#include "audit/audit.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "core/vault/contract.hpp"
#include "core/vault/vault.hpp"

namespace brisko {

namespace {

constexpr const char* kNoStorage = "The vault is not available in this mode.";

Vault& vaultOf(OpContext& c) {
  if (!c.vault) throw ArgumentError(kNoStorage);
  return *c.vault;
}

void afterPause(OpContext& c, std::function<void()> then) { c.store.timers().after(kOwnerSecretPauseMs, std::move(then)); }

// The owner opened the vault: the account (else the business) names the actor.
void recordUnlock(Store& store) {
  const State& state = store.getState();
  std::string id = textField(state.value("user"), "uid");
  std::string name = textField(state.value("user"), "name");
  if (name.empty()) name = textField(state.value("business"), "name");
  if (name.empty()) name = "Owner";
  addAuditLog(store, {{"action", "security.unlock"},
                      {"module", "security"},
                      {"entityType", "vault"},
                      {"entityId", activeBusinessId(state)},
                      {"actorType", "owner"},
                      {"actorId", id.empty() ? "owner" : id},
                      {"actorName", name},
                      {"summary", name + " logged in"}});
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
  r.op("unlock", {"secret"}, device().secret(), [](OpContext& c, const std::string& secret) {
    if (!vaultOf(c).unlock(secret)) return false;
    recordUnlock(c.store);
    return true;
  });
  r.op("lock", {}, device(), [](OpContext& c) -> Result<std::nullptr_t> {
    Vault& vault = vaultOf(c);
    // Recorded before locking, so the lock's own save keeps the entry.
    const State& state = c.store.getState();
    if (state.value("locked") == false && !activeBusinessId(state).empty())
      addAuditLog(c.store, {{"action", "security.lock"},
                            {"module", "security"},
                            {"entityType", "vault"},
                            {"entityId", activeBusinessId(state)},
                            {"summary", "Business vault locked"}});
    vault.lock();
    return nullptr;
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
       [](OpContext& c, std::optional<In<NewBusinessProfile>> profile, std::optional<bool> demo) {
         return vaultOf(c).createBusiness(profile ? profile->value : Json::object(), demo.value_or(false));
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
