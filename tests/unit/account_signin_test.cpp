// The core's account operations against the real brisko-service on
// loopback: sign-up with the mailed code, log-out and log-in again, the
// sign-in refusals, "Wrong email? Change it", and a token that ran out or
// was revoked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "core/vault/vault.hpp"
#include "device_fixture.hpp"
#include "running_service.hpp"

namespace brisko {
namespace {

using testing::RunningService;

// One device whose account operations are called as the page calls them,
// with BRISKO_API_BASE set by the test and cleared after it.
struct AccountDevice : FolderTest {
  // Empty until the fixture or the test makes it, because the service address has to be in the
  // environment first.
  std::unique_ptr<TestDevice> device;
  // Network work moves forward only while `call` runs this loop; between two calls nothing happens
  // in the background.
  boost::asio::io_context ioc;

  void TearDown() override {
    ::unsetenv("BRISKO_API_BASE");
    // The override hides the base's own tear-down, so it has to be called here.
    FolderTest::TearDown();
  }
  // Runs an operation that may answer later and waits for its answer.
  Result<Json> call(std::string_view op, Json args = Json::array()) {
    // Filled by the callback, which may run before callAsync returns (as with ScriptedWeb) or
    // later from the loop below.
    std::optional<Result<Json>> got;
    operations().callAsync(device->ctx, op, args, [&](Result<Json> r) { got.emplace(std::move(r)); });
    // An io_context that ran out of work in an earlier call stays stopped, and run_one would then
    // return 0 at once. Restarting it lets one fixture make many calls.
    ioc.restart();
    // Ends on the answer or when no work is left. An operation that drops its callback therefore
    // shows up as "did not answer" instead of hanging the test.
    while (!got && ioc.run_one() > 0) {
    }
    // An EXPECT, because ASSERT cannot be used in a function that returns a value; the made-up
    // Error below gives the caller something to go on with.
    EXPECT_TRUE(got) << op << " did not answer";
    return got ? std::move(*got) : Result<Json>(Error{"no answer"});
  }
};

// Runs a device against a service of its own. Setting up is left to `start` and not to SetUp, so
// that a test can choose how long tokens last, or do without a service altogether.
struct AccountSignIn : AccountDevice {
  std::unique_ptr<RunningService> service;
  // The device's context holds a plain pointer to this client, and the client uses `ioc`. As a
  // member of the derived struct it is destroyed before `ioc`.
  std::unique_ptr<HttpClient> web;

  // The order matters: the service's address is known only once it runs, and the device gets its
  // client last, after both exist.
  void start(int tokenSeconds = 3600) {
    service = std::make_unique<RunningService>(dir, tokenSeconds);
    ASSERT_FALSE(service->base().empty());
    ::setenv("BRISKO_API_BASE", service->base().c_str(), 1);
    device = std::make_unique<TestDevice>(dir / "brisko.db");
    web = std::make_unique<HttpClient>(ioc);
    device->ctx.web = web.get();
  }
  std::string status() { return call("accountView").value()["status"]; }
  // Counts the line ends in the service's log. Tests compare two readings and never rely on the
  // number itself.
  int requests() {
    return static_cast<int>(std::count(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(service->dataDir() / "service.log")),
                                       std::istreambuf_iterator<char>(), '\n'));
  }
};

TEST_F(AccountSignIn, ANewDeviceTypesTheMailedCodeAndATrustedOneDoesNot) {
  start();
  auto up = call("signUp", {"Asha Traders", "asha@example.in", "secret1"});
  ASSERT_TRUE(up.ok()) << up.error();
  EXPECT_EQ(up.value()["status"], "verify");
  EXPECT_EQ(up.value()["to"], "asha@example.in");
  EXPECT_EQ(up.value()["fresh"], true);
  // Five digits are refused by key. The mailed code still works on the next line, so a mistyped
  // try does not use it up.
  EXPECT_EQ(call("verifyDeviceCode", {"12345"}).failure().key, "au_code_needed");
  auto verified = call("verifyDeviceCode", {service->latestCode()});
  ASSERT_TRUE(verified.ok()) << verified.error();
  EXPECT_EQ(verified.value()["status"], "signedIn");
  EXPECT_EQ(verified.value()["user"]["name"], "Asha Traders");

  ASSERT_TRUE(call("signOutAccount").ok());
  EXPECT_EQ(status(), "signedOut");
  // Taken after signing out and just before logging in, so a mail sent by the log-in would change
  // the count.
  const size_t mails = service->mails().size();
  auto in = call("logIn", {"asha@example.in", "secret1"});
  ASSERT_TRUE(in.ok()) << in.error();
  EXPECT_EQ(in.value()["status"], "signedIn");
  EXPECT_EQ(service->mails().size(), mails);  // no code for a trusted device
}

TEST_F(AccountSignIn, RefusalsAreTheSignInSentences) {
  start();
  // The account must exist for the wrong-password and already-registered rows below, and signing
  // out makes those rows start from a signed-out device.
  ASSERT_TRUE(call("signUp", {"Asha", "asha@example.in", "secret1"}).ok());
  ASSERT_TRUE(call("signOutAccount").ok());
  // The first two rows expect the same sentence on purpose: a refusal does not tell whether the
  // address has an account.
  const struct {
    const char* op;
    Json args;
    const char* sentence;
  } cases[] = {
      {"logIn", {"asha@example.in", "wrong-password"}, "Email or password is wrong."},
      {"logIn", {"nobody@example.in", "secret1"}, "Email or password is wrong."},
      {"logIn", {"asha@example.in", "12345"}, "Enter a valid email + 6-character password."},
      {"signUp", {"Ravi", "ravi@example.in", "12345"}, "Enter a valid email + 6-character password."},
      {"signUp", {"R", "ravi@example.in", "secret1"}, "Please enter your name."},
      {"signUp", {"Asha", "asha@example.in", "other-password"}, "That email already has an account. Log in instead."},
      {"sendPasswordReset", {"not-an-email"}, "Enter the email you signed up with."},
  };
  for (const auto& c : cases) {
    // Read afresh for each row, because some rows do reach the service and add to the log.
    const int before = requests();
    auto r = call(c.op, c.args);
    ASSERT_FALSE(r.ok()) << c.op << " " << c.args.dump();
    EXPECT_EQ(r.error(), c.sentence) << c.op << " " << c.args.dump();
    // Checks the core can make itself are made before anything is sent.
    if (std::string(c.sentence).find("6-character") != std::string::npos || c.args[0] == "R" ||
        c.args[0] == "not-an-email") {
      EXPECT_EQ(requests(), before) << c.op;
    }
  }
  // Signing up again with the right password logs in.
  auto again = call("signUp", {"Asha", "asha@example.in", "secret1"});
  ASSERT_TRUE(again.ok()) << again.error();
  // `fresh` tells the two outcomes of signUp apart: true for an account just made, false for one
  // that was already there.
  EXPECT_EQ(again.value()["fresh"], false);
}

TEST_F(AccountSignIn, WrongEmailDeletesTheAccountJustMade) {
  start();
  ASSERT_TRUE(call("signUp", {"Asha", "ahsa@example.in", "secret1"}).ok());
  auto changed = call("changeEmail");
  ASSERT_TRUE(changed.ok()) << changed.error();
  EXPECT_EQ(changed.value()["status"], "signedOut");
  // The password is the right one, so this refusal shows that the account is gone and not merely
  // signed out.
  EXPECT_EQ(call("logIn", {"ahsa@example.in", "secret1"}).error(), "Email or password is wrong.");
  // The address is free again.
  EXPECT_TRUE(call("signUp", {"Asha", "ahsa@example.in", "secret1"}).ok());
}

TEST_F(AccountSignIn, ATokenThatRanOutIsRefreshedAndARevokedOneLocksAndSignsOut) {
  // Tokens last one second here, so the 1200 ms sleep below is enough to outlive one.
  start(1);
  ASSERT_TRUE(call("signUp", {"Asha", "asha@example.in", "secret1"}).ok());
  ASSERT_TRUE(call("verifyDeviceCode", {service->latestCode()}).ok());
  // A business open on this device.
  Vault vault(device->store, *device->storage);
  // The vault is joined to both the store and the operation context. It is a local of this test
  // and so ends before the device, which belongs to the fixture.
  device->store.attachVault(&vault);
  device->ctx.vault = &vault;
  vault.checkVault();
  ASSERT_TRUE(vault.setupPin("123456", {{"name", "Asha Traders"}}).ok());
  // Shows the business open beforehand, so that the lock found at the end can only have come from
  // what happens in between.
  ASSERT_EQ(device->store.getState().value("locked"), false);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  // The token has run out by now, yet the ticket goes through and the status stays signedIn: the
  // refresh happens within the call and the person sees nothing of it.
  auto ticket = call("sendTicket", {Json{{"kind", "help"}, {"message", "The printer stopped"}}});
  ASSERT_TRUE(ticket.ok()) << ticket.error();
  EXPECT_EQ(status(), "signedIn");

  // The password is reset elsewhere: every session of the account ends.
  testing::ServiceAsk ask;
  // Speaks to the service directly and not through the device, as another device would, so the
  // device first learns of the reset from its next refused request.
  ask.base = service->base();
  ask.post("/api/auth/reset", {{"email", "asha@example.in"}});
  ASSERT_EQ(ask.post("/api/auth/reset/complete", {{"token", service->latestResetToken()}, {"password", "newpass1"}}).status, 200);
  auto refused = call("sendTicket", {Json{{"kind", "help"}, {"message", "Again"}}});
  EXPECT_EQ(refused.error(), "Session expired — sign in again.");
  auto view = call("accountView").value();
  EXPECT_EQ(view["status"], "signedOut");
  // The view carries the reason as a catalogue key, so the page can say it in the person's
  // language.
  EXPECT_EQ(view["note"], "au_session_expired");
  EXPECT_TRUE(view["user"].is_null());
  // Whoever signs in next meets the PIN.
  EXPECT_EQ(device->store.getState().value("locked"), true);
}

TEST_F(AccountSignIn, WithoutAServiceEverythingStaysOffline) {
  ::unsetenv("BRISKO_API_BASE");
  // Set up by hand and without `start`: `service` stays null, so `requests` cannot be used in this
  // test.
  device = std::make_unique<TestDevice>(dir / "brisko.db");
  web = std::make_unique<HttpClient>(ioc);
  device->ctx.web = web.get();
  EXPECT_EQ(call("accountView").value()["online"], false);
  EXPECT_EQ(call("logIn", {"asha@example.in", "secret1"}).error(), "No internet. Check your connection and retry.");
}

// A service that answers whatever the test says: answers a real service
// should never give must end as a failure with a sentence, never as a crash.
struct ScriptedWeb : WebFetcher {
  // Must be set before the first request, since calling an empty std::function throws.
  std::function<WebResponse(const WebRequest&)> answer;
  // Answers before it returns and ignores the time limit, so these tests need neither network nor
  // waiting.
  void send(WebRequest request, std::chrono::milliseconds, Done done) override { done(answer(request)); }
};

struct AccountOddAnswers : AccountDevice {
  ScriptedWeb web;
  // The base comes first because the database is placed in its folder. Nothing connects to the
  // address set here, as ScriptedWeb answers every request itself.
  void SetUp() override {
    FolderTest::SetUp();
    ::setenv("BRISKO_API_BASE", "http://127.0.0.1:9", 1);
    device = std::make_unique<TestDevice>(dir / "brisko.db");
    device->ctx.web = &web;
  }
  // Signs up with identity tokens lasting `expiresIn` seconds; the device
  // trust call is answered with `trust`.
  void signUp(int expiresIn, const std::string& trust) {
    // Captured by copy, because the function stays in `web` after this helper has returned.
    web.answer = [expiresIn, trust](const WebRequest& r) {
      // Told apart by address: the device trust call gets the test's text, and every other request
      // gets a well-formed sign-in.
      if (r.url.find("/2fa/start") != std::string::npos) return WebResponse{200, trust};
      return WebResponse{200, toJsonText(Json{{"user", {{"uid", "u1"}, {"name", "Asha"}, {"email", "a@b.in"}}},
                                              {"idToken", "id1"},
                                              {"refreshToken", "r1"},
                                              {"expiresIn", expiresIn}})};
    };
    ASSERT_TRUE(call("signUp", {"Asha", "a@b.in", "secret1"}).ok());
  }
};

TEST_F(AccountOddAnswers, ASignInAnswerOfTheWrongShapeIsNotUnderstood) {
  // Each body comes with status 200, so only its shape can cause the failure: no JSON, JSON that
  // is no object, a user given as text, a lifetime given as text, and no lifetime at all.
  for (const char* body : {"", "null", "[]", "\"ok\"",
                           R"({"user":"asha","idToken":"t","refreshToken":"r","expiresIn":60})",
                           R"({"user":{"uid":"u1"},"idToken":"t","refreshToken":"r","expiresIn":"60"})",
                           R"({"user":{"uid":"u1"},"idToken":"t","refreshToken":"r"})"}) {
    web.answer = [body](const WebRequest&) { return WebResponse{200, body}; };
    for (const char* op : {"logIn", "signUp"}) {
      // One side is made a std::string so that the text is compared and not the two pointers.
      auto r = op == std::string("logIn") ? call(op, {"a@b.in", "secret1"}) : call(op, {"Asha", "a@b.in", "secret1"});
      EXPECT_EQ(r.error(), "The service's answer was not understood.") << op << " " << body;
    }
    // A refused answer must leave nothing behind, not even when parts of it, such as the tokens,
    // were well formed.
    EXPECT_EQ(call("accountView").value()["status"], "signedOut") << body;
  }
}

TEST_F(AccountOddAnswers, ATrustAnswerOfTheWrongShapeStillAsksForTheCode) {
  // Only a real `false` may skip the code. "no" and 0 look like a refusal of the code but are not
  // booleans, so the device still asks.
  for (const char* trust : {"", "null", "[]", R"({"required":"no"})", R"({"required":0})"}) {
    signUp(3600, trust);
    EXPECT_EQ(call("accountView").value()["status"], "verify") << trust;
    web.answer = [](const WebRequest&) { return WebResponse{200, "null"}; };
    EXPECT_EQ(call("verifyDeviceCode", {"123456"}).failure().key, "au_code_expired") << trust;
    // Each round starts signed out; the next signUp also puts the scripted sign-in answers back.
    ASSERT_TRUE(call("signOutAccount").ok());
  }
}

TEST_F(AccountOddAnswers, ARefreshAnswerOfTheWrongShapeKeepsTheAccount) {
  // A lifetime of 0 means the token has already run out, so each ticket below has to refresh first
  // and meets the odd answer there.
  signUp(0, R"({"required":false})");
  for (const char* body : {"", "[]", R"({"idToken":5,"expiresIn":60})", R"({"idToken":"t"})"}) {
    web.answer = [body](const WebRequest&) { return WebResponse{200, body}; };
    EXPECT_EQ(call("sendTicket", {Json{{"kind", "help"}, {"message", "The printer stopped"}}}).error(), "Network error")
        << body;
    // Unlike a revoked session, an answer that cannot be read does not sign the person out, so the
    // next round can try again on the same account.
    EXPECT_EQ(call("accountView").value()["status"], "signedIn") << body;
  }
}

TEST_F(AccountOddAnswers, NoticesOfTheWrongShapeAreLeftOut) {
  signUp(3600, R"({"required":false})");
  web.answer = [](const WebRequest&) {
    // An entry must be an object with a text id, which drops the first three. In the last one only
    // the other fields are odd: the number 7 becomes "7" and the null body becomes empty text.
    return WebResponse{200, R"({"notices":[5,{"id":7},{"title":"no id"},{"id":"n1","title":7,"body":null}]})"};
  };
  ASSERT_TRUE(call("startServiceContact", {"1280x860"}).ok());
  auto notices = call("serviceNotices").value();
  ASSERT_EQ(notices["items"].size(), 1u) << notices.dump();
  // Compares the whole object, so an extra field would fail too. The added brackets keep the macro
  // from splitting the value at its commas.
  EXPECT_EQ(notices["items"][0], (Json{{"id", "n1"}, {"title", "7"}, {"body", ""}}));
}

}  // namespace
}  // namespace brisko
