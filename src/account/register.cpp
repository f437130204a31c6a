// The account's operations: signing in to the Brisko service, device trust,
// what the device tells the service, the website connection and e-mail.
// Calls that wait for the service answer later; without a configured
// service they fail at once with the "no internet" sentence of their kind.
#include "account/account_state.hpp"
#include "account/app_email.hpp"
#include "account/contract.hpp"
#include "account/identity.hpp"
#include "account/studio.hpp"
#include "account/website.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

AccountReach reach(OpContext& c) { return {c.store, c.web, c.storage, c.vault}; }

// An account step's answer as the page gets it.
template <class Reply>
auto viewReply(Reply reply) {
  return [reply](Result<Json> r) {
    if (!r.ok()) return reply(r.failure());
    reply(Out<contract::AccountView>(std::move(r).value()));
  };
}

}  // namespace

void registerAccountOperations(Registry& r) {
  using namespace contract;
  using View = Out<AccountView>;

  // ---- Signing in -------------------------------------------------------------
  r.op("accountView", {}, device().following({"user", "account"}),
       [](OpContext& c) -> Result<View> { return View(accountView(reach(c))); });
  // The account is read from the device at start, so it is known at once.
  r.op("waitForUser", {"timeoutMs"}, device(), [](OpContext& c, std::optional<double>) {
    accountView(reach(c));
    const Value& user = c.store.getState().value("user");
    using Answer = std::optional<Out<AccountUser>>;
    return Result<Answer>(user.is_object() ? Answer(Out<AccountUser>(toJson(user))) : Answer());
  });
  r.op("signUp", {"name", "email", "password"}, device().secret(),
       [](OpContext& c, const std::string& name, const std::string& email, const std::string& password,
          Later<View> reply) { signUp(reach(c), name, email, password, viewReply(reply)); });
  r.op("logIn", {"email", "password"}, device().secret(),
       [](OpContext& c, const std::string& email, const std::string& password, Later<View> reply) {
         logIn(reach(c), email, password, viewReply(reply));
       });
  r.op("sendPasswordReset", {"email"}, device(),
       [](OpContext& c, const std::string& email, Later<std::nullptr_t> reply) {
         sendPasswordReset(reach(c), email, [reply](Result<Json> r) {
           if (!r.ok()) return reply(r.failure());
           reply(nullptr);
         });
       });
  // "Use this device only": skips sign-in for this run, offered when the
  // device already holds businesses.
  r.op("skipSignIn", {}, device(), [](OpContext& c) -> Result<View> {
    if (c.store.getState().value("hasVault") != true) return keyedError("au_skip_needs_vault");
    setAccountStatus(c.store, {{"skipped", true}});
    return View(accountView(reach(c)));
  });
  r.op("startDeviceTrust", {}, device(),
       [](OpContext& c, Later<View> reply) { startDeviceTrust(reach(c), viewReply(reply)); });
  r.op("verifyDeviceCode", {"code"}, device().secret(), [](OpContext& c, const std::string& code, Later<View> reply) {
    verifyDeviceCode(reach(c), code, viewReply(reply));
  });
  r.op("changeEmail", {}, device(), [](OpContext& c, Later<View> reply) { changeEmail(reach(c), viewReply(reply)); });
  // "Log out": locks (refused while changes could not be saved, unless the
  // person chose to lose them), then ends the account's session on this device.
  r.op("signOutAccount", {"discardUnsaved"}, device(),
       [](OpContext& c, std::optional<bool> discard, Later<View> reply) {
         AccountReach a = reach(c);
         if (auto left = leaveBusinesses(a, discard.value_or(false)); !left.ok()) return reply(left.failure());
         signOutOfService(a, [a, reply] { reply(View(accountView(a))); });
       });

  // ---- What the device tells the service ----------------------------------------
  // After sign-in: the hello, then notices now and hourly.
  r.op("startServiceContact", {"screen"}, device(), [](OpContext& c, const std::string& screen) {
    startServiceContact(reach(c), screen);
    return Result<std::nullptr_t>(nullptr);
  });
  // Notices not shown before, oldest first; the page shows each once.
  r.op("serviceNotices", {}, device().following({"serviceNotices"}), [](OpContext& c) {
    const Value& n = c.store.getState().value("serviceNotices");
    using Answer = std::optional<Out<ServiceNotices>>;
    return Result<Answer>(n.is_object() ? Answer(Out<ServiceNotices>(toJson(n))) : Answer());
  });
  r.op("sendTicket", {"ticket"}, device(), [](OpContext& c, In<TicketInput> ticket, Later<std::string> reply) {
    if (ticket.value.value("message", "").empty() || ticket.value.value("message", "").size() > 5000) {
      return reply(keyedError("au_ticket_message"));
    }
    sendTicket(reach(c), ticket.value, [reply](Result<std::string> r) { reply(std::move(r)); });
  });
  // True when the report went out (or would, with a service).
  r.op("reportCrash", {"message", "stack", "url", "rejection"}, device(),
       [](OpContext& c, const std::string& message, const std::string& stack, const std::string& url,
          std::optional<bool> rejection) {
         return Result<bool>(reportCrash(reach(c), message, stack, url, rejection.value_or(false)));
       });

  // ---- The website connection ---------------------------------------------------
  r.op("websiteConnection", {}, reads(ownerOnly(), {"business"}),
       [](OpContext& c) -> Result<Out<WebsiteConnection>> { return Out<WebsiteConnection>(websiteConnection(reach(c))); });
  r.op("connectionKeys", {}, reads(ownerOnly(), {"business"}), [](OpContext& c, Later<Out<ConnectionKeys>> reply) {
    listConnectionKeys(reach(c), [reply](Result<Json> r) {
      if (!r.ok()) return reply(r.failure());
      reply(Out<ConnectionKeys>(std::move(r).value()));
    });
  });
  r.op("createConnectionKey", {"label"}, changes(ownerOnly()).secret(),
       [](OpContext& c, const std::string& label, Later<Out<NewConnectionKey>> reply) {
         createConnectionKey(reach(c), label, [reply](Result<Json> r) {
           if (!r.ok()) return reply(r.failure());
           reply(Out<NewConnectionKey>(std::move(r).value()));
         });
       });
  auto outcome = [](Later<Out<WebsiteOutcome>> reply) {
    return [reply](Result<Json> r) {
      if (!r.ok()) return reply(r.failure());
      reply(Out<WebsiteOutcome>(std::move(r).value()));
    };
  };
  r.op("revokeConnectionKey", {"id"}, changes(ownerOnly()),
       [outcome](OpContext& c, const std::string& id, Later<Out<WebsiteOutcome>> reply) {
         revokeConnectionKey(reach(c), id, outcome(reply));
       });
  r.op("saveConnectionKey", {"key"}, changes(ownerOnly()).secret(),
       [outcome](OpContext& c, const std::string& key, Later<Out<WebsiteOutcome>> reply) {
         saveConnectionKey(reach(c), key, outcome(reply));
       });
  r.op("forgetConnectionKey", {}, changes(ownerOnly()), [](OpContext& c) -> Result<Out<WebsiteOutcome>> {
    forgetConnectionKey(reach(c));
    return Out<WebsiteOutcome>(Json{{"said", brisko::Said{"web_key_forgotten"}.json()}});
  });
  r.op("registerWebsiteProfile", {}, reads(ownerOnly(), {}), [](OpContext& c, Later<std::nullptr_t> reply) {
    registerWebsiteProfile(reach(c), [reply](Result<Json> r) {
      if (!r.ok()) return reply(r.failure());
      reply(nullptr);
    });
  });
  r.op("publishCatalogue", {}, reads(ownerOnly(), {}),
       [outcome](OpContext& c, Later<Out<WebsiteOutcome>> reply) { publishCatalogue(reach(c), outcome(reply)); });
  r.op("setWebsiteOrderStatus", {"id", "status"}, reads(staffWith("sales"), {}),
       [](OpContext& c, const std::string& id, const std::string& status, Later<std::nullptr_t> reply) {
         if (id.empty() || id.size() > 100 || status.empty() || status.size() > 40) {
           return reply(keyedError("web_sync_failed", {{"status", "400"}}));
         }
         setWebsiteOrderStatus(reach(c), id, status, [reply](Result<Json> r) {
           if (!r.ok()) return reply(r.failure());
           reply(nullptr);
         });
       });

  // ---- E-mail ---------------------------------------------------------------------
  r.op("sendAppEmail", {"to", "subject", "text", "options"}, device(),
       [](OpContext& c, const std::string& to, const std::string& subject, const std::string& text,
          std::optional<In<EmailOptions>> options, Later<Out<EmailOutcome>> reply) {
         sendAppEmail(reach(c), to, subject, text, options ? options->value : Json::object(),
                      [reply](Json outcome) { reply(Out<EmailOutcome>(std::move(outcome))); });
       });
}

}  // namespace brisko
