// Vault, unlock and business lifecycle operations.
#include "audit/audit.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "core/vault/vault.hpp"

namespace brisko {

namespace {

constexpr const char* kNoStorage = "The vault is not available in this mode.";

Vault& vaultOf(OpContext& c) {
  if (!c.vault) throw ArgumentError(kNoStorage);
  return *c.vault;
}

// How long a check of the owner secret takes, right or wrong.
constexpr int64_t kOwnerCheckPauseMs = 300;

void afterPause(OpContext& c, std::function<void()> then) {
  c.store.timers().after(kOwnerCheckPauseMs, std::move(then));
}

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

template <class T>
Result<Json> toJson(Result<T> r) {
  if (!r.ok()) return Error{r.error()};
  return Json(std::move(r).value());
}

}  // namespace

void registerVaultOperations(Registry& r) {
  r.add("checkVault", [](OpContext& c, const Args&) -> Result<Json> {
    vaultOf(c).checkVault();
    return Json(nullptr);
  });
  r.add("setupPin", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(vaultOf(c).setupPin(a.text(0), a.objectOrEmpty(1, "the options")));
  });
  r.add("unlock", [](OpContext& c, const Args& a) -> Result<Json> {
    if (!vaultOf(c).unlock(a.text(0))) return Json(false);
    recordUnlock(c.store);
    return Json(true);
  });
  r.add("lock", [](OpContext& c, const Args&) -> Result<Json> {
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
    return Json(nullptr);
  });
  // verifyOwnerPin(secret) -> true only in an owner session with the secret
  // held in memory. Every answer comes after a pause, so guessing through the
  // check is as slow as guessing at the lock screen's pad.
  r.addAsync("verifyOwnerPin", [](OpContext& c, const Args& a, Reply reply) {
    if (!c.vault) return reply(Error{kNoStorage});
    afterPause(c, [vault = c.vault, secret = a.text(0), reply = std::move(reply)] {
      reply(Json(vault->verifyOwnerPin(secret)));
    });
  });
  r.add("changeOwnerPin", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(vaultOf(c).changeOwnerPin(a.text(0)));
  });
  // changeOwnerPinWithCurrent(current, next) -> {ok, error?}, after the same
  // pause as verifyOwnerPin, which it runs first.
  r.addAsync("changeOwnerPinWithCurrent", [](OpContext& c, const Args& a, Reply reply) {
    if (!c.vault) return reply(Error{kNoStorage});
    afterPause(c, [vault = c.vault, current = a.text(0), next = a.text(1), reply = std::move(reply)] {
      auto result = vault->changeOwnerPinWithCurrent(current, next);
      if (!result.ok()) return reply(Json{{"ok", false}, {"error", result.error()}});
      reply(Json{{"ok", true}});
    });
  });
  r.add("createBusiness", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(vaultOf(c).createBusiness(a.objectOrEmpty(0, "the business profile"), a.flag(1)));
  });
  r.add("switchBusiness", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(vaultOf(c).switchBusiness(a.text(0)));
  });
  r.add("selectLockBusiness", [](OpContext& c, const Args& a) -> Result<Json> {
    vaultOf(c).selectLockBusiness(a.text(0));
    return Json(nullptr);
  });
  r.add("setPickBiz", [](OpContext& c, const Args& a) -> Result<Json> {
    vaultOf(c).setPickBiz(a.flag(0));
    return Json(nullptr);
  });
  r.add("deleteBusiness", [](OpContext& c, const Args& a) -> Result<Json> {
    vaultOf(c).deleteBusiness(a.text(0));
    return Json(nullptr);
  });
  r.add("usesPass", [](OpContext& c, const Args&) -> Result<Json> { return Json(vaultOf(c).usesPassword()); });
  r.add("cleanPin", [](OpContext&, const Args& a) -> Result<Json> { return Json(cleanPin(a.text(0), a.flag(1))); });
  r.add("pinRules", [](OpContext&, const Args&) -> Result<Json> {
    return Json{{"PIN_RULE_MSG", kPinRuleMsg}, {"PASS_RULE_MSG", kPassRuleMsg}};
  });

  // The lock screen and the PIN settings ask these before they call setupPin,
  // unlock or changeOwnerPinWithCurrent, so every rule lives here only.
  // checkOwnerSecret: the rule message a new secret breaks, else null.
  r.add("checkOwnerSecret", [](OpContext&, const Args& a) -> Result<Json> {
    const std::string secret = a.text(0);
    const bool password = a.flag(1);
    if (password ? passRule(secret) : pinRule(secret)) return Json(nullptr);
    return Json(password ? kPassRuleMsg : kPinRuleMsg);
  });
  // checkOpenSecret: whether an attempt may be tried at all (older vaults
  // may still have 4- or 5-digit PINs).
  r.add("checkOpenSecret", [](OpContext&, const Args& a) -> Result<Json> { return Json(pinOpen(a.text(0))); });
}

}  // namespace brisko
