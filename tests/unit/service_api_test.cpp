// brisko-service on loopback, asked over HTTP: who may call what, device
// trust enforced on the service, the size limit, and no secret kept or
// logged in clear.
#include <gtest/gtest.h>

#include "device_fixture.hpp"
#include "running_service.hpp"

namespace brisko {
namespace {

using testing::RunningService;
using testing::ServiceAsk;

// Starts the service on a folder of its own for each test and talks to it over HTTP. Codes and
// reset links are read back through the running service, as they would otherwise reach the user by
// mail. A test signs up, asks for a code, and confirms it with the same token; only then do the
// calls that need a trusted device work. Business keys are then made with that identity token and
// used as the bearer on the connect calls.
struct ServiceApi : FolderTest {
  std::unique_ptr<RunningService> service;
  ServiceAsk ask;
  void SetUp() override {
    FolderTest::SetUp();
    // The folder comes from the base SetUp, so that has to run first. The address is copied only
    // once the service is up, and a failed ASSERT here keeps the test body from running.
    service = std::make_unique<RunningService>(dir);
    ASSERT_FALSE(service->base().empty());
    ask.base = service->base();
  }

  // A signed-up account whose device passed the code: its identity token.
  std::string trustedAccount(const std::string& email, const std::string& device = "device-0001") {
    auto up = ask.post("/api/auth/signup", {{"name", "Asha"}, {"email", email}, {"password", "secret1"}, {"deviceId", device}});
    EXPECT_EQ(up.status, 200) << up.body.dump();
    // The token is issued before the device is trusted and is the one returned at the end. Trust
    // is kept by the service, so confirming the code does not call for a new token.
    const std::string token = up.body.value("idToken", "");
    auto start = ask.post("/api/security/2fa/start", {{"deviceId", device}}, token);
    // The code is read only after the start call, since that call is what creates it. The otpId
    // ties the answer to that very request.
    auto verify = ask.post("/api/security/2fa/verify",
                           {{"otpId", start.body.value("otpId", "")}, {"code", service->latestCode()}}, token);
    EXPECT_EQ(verify.body.value("ok", false), true) << verify.body.dump();
    return token;
  }
};

TEST_F(ServiceApi, EveryCallBeyondSignInNeedsAGoodIdentityToken) {
  const std::string good = trustedAccount("asha@example.in");
  const struct {
    const char* method;
    const char* path;
  } calls[] = {
      {"POST", "/api/auth/logout"},       {"GET", "/api/auth/me"},
      {"DELETE", "/api/auth/account"},    {"POST", "/api/security/2fa/start"},
      {"POST", "/api/security/2fa/verify"}, {"POST", "/api/studio/hello"},
      {"GET", "/api/studio/notices?app=brisko"}, {"POST", "/api/studio/tickets"},
      {"GET", "/api/connect/keys?bizId=b1"}, {"POST", "/api/connect/keys"},
      {"DELETE", "/api/connect/keys?id=x"}, {"POST", "/api/connect/register"},
      {"POST", "/api/send-email"},        {"GET", "/api/connect/ping"},
      {"PATCH", "/api/connect/orders"},   {"PUT", "/api/connect/catalog"},
  };
  // A token with its payload changed keeps its signature, which then fails.
  std::string forged = good;
  forged[forged.find('.') + 3] ^= 1;
  for (const auto& c : calls) {
    // No token, text that is no token, and one that is nearly right. All must give 401, also on
    // the connect calls that normally take a business key.
    for (const std::string& bearer : {std::string(), std::string("nonsense"), forged}) {
      auto a = ask(c.method, c.path, "{}", bearer);
      EXPECT_EQ(a.status, 401) << c.method << " " << c.path << " with '" << bearer.substr(0, 12) << "'";
      EXPECT_EQ(a.body.value("ok", true), false);
    }
  }
  // The untouched token still works, so the refusals above come from the bearer and not from a
  // service that turns everyone away.
  EXPECT_EQ(ask("GET", "/api/auth/me", "", good).status, 200);
}

TEST_F(ServiceApi, AnotherAccountsBusinessIsRefused) {
  const std::string asha = trustedAccount("asha@example.in", "device-asha");
  const std::string ravi = trustedAccount("ravi@example.in", "device-ravi");
  // Making the first key is enough to tie the business to this account; no register call comes
  // before it.
  auto made = ask.post("/api/connect/keys", {{"bizId", "biz_asha"}, {"label", "Shop site"}}, asha);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  const std::string keyId = made.body["id"];
  const std::string key = made.body["key"];
  EXPECT_EQ(ask("GET", "/api/connect/keys?bizId=biz_asha", "", ravi).status, 403);
  EXPECT_EQ(ask.post("/api/connect/keys", {{"bizId", "biz_asha"}, {"label", "mine now"}}, ravi).status, 403);
  EXPECT_EQ(ask("DELETE", "/api/connect/keys?id=" + keyId, "", ravi).status, 403);
  EXPECT_EQ(ask.post("/api/connect/register", {{"bizId", "biz_asha"}, {"name", "Ravi"}}, ravi).status, 403);
  // The business's key speaks for that business only.
  ask.post("/api/connect/keys", {{"bizId", "biz_ravi"}, {"label", "x"}}, ravi);
  // The second account's business already exists by now, so the 403 is about the key belonging to
  // another business and not about an unknown one.
  auto other = ask("PUT", "/api/connect/catalog",
                   toJsonText(Json{{"bizId", "biz_ravi"}, {"catalog", {{"business", Json::object()}, {"products", Json::array()}}}}),
                   key);
  EXPECT_EQ(other.status, 403);
  // The owner still has everything.
  auto listed = ask("GET", "/api/connect/keys?bizId=biz_asha", "", asha);
  ASSERT_EQ(listed.status, 200);
  // Still one key: the other account's attempt to add its own left nothing behind.
  EXPECT_EQ(listed.body["keys"].size(), 1u);
  EXPECT_EQ(ask("GET", "/api/connect/ping", "", key).body.value("bizId", ""), "biz_asha");
  EXPECT_EQ(ask("DELETE", "/api/connect/keys?id=" + keyId, "", asha).status, 200);
  // A deleted key stops working at once, and the answer is then 401, as for a key that never
  // existed.
  EXPECT_EQ(ask("GET", "/api/connect/ping", "", key).status, 401);
}

TEST_F(ServiceApi, ARequestOverTheSizeLimitIsRefusedWith413) {
  const std::string token = trustedAccount("asha@example.in");
  const std::string big = "{\"message\":\"" + std::string(5 * 1024 * 1024, 'a') + "\"}";
  EXPECT_EQ(ask("POST", "/api/studio/tickets", big, token).status, 413);
  // No token is sent and the body is no valid signup, yet the answer is 413. The size is judged
  // before either of those.
  EXPECT_EQ(ask("POST", "/api/auth/signup", big).status, 413);
  // The service goes on answering.
  EXPECT_EQ(ask("GET", "/api/auth/me", "", token).status, 200);
}

TEST_F(ServiceApi, AnUnverifiedDeviceIsRefusedAndFiveWrongCodesUseTheCodeUp) {
  auto up = ask.post("/api/auth/signup",
                     {{"name", "Asha"}, {"email", "asha@example.in"}, {"password", "secret1"}, {"deviceId", "device-0001"}});
  const std::string token = up.body["idToken"];
  const Json hello = {{"app", "brisko"}, {"platform", "web"}, {"version", "1"}};
  auto refused = ask.post("/api/studio/hello", hello, token);
  // 403 and not 401: the token is good, but the device behind it has not passed a code yet.
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body.value("code", ""), "auth/device-not-verified");
  // A device cannot ask for another device's code with its session.
  EXPECT_EQ(ask.post("/api/security/2fa/start", {{"deviceId", "device-9999"}}, token).status, 403);

  auto start = ask.post("/api/security/2fa/start", {{"deviceId", "device-0001"}}, token);
  ASSERT_TRUE(start.body.value("required", false));
  const std::string code = service->latestCode();
  // Picked so that it can't be the real code by chance: if the code happens to be 000000, then
  // 111111 is tried.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i) {
    auto a = ask.post("/api/security/2fa/verify", {{"otpId", start.body["otpId"]}, {"code", wrong}}, token);
    // The default is true so that an answer without "ok" fails the test instead of passing for a
    // refusal.
    EXPECT_FALSE(a.body.value("ok", true)) << i;
  }
  // After five attempts the right code no longer works: a new one is needed.
  auto late = ask.post("/api/security/2fa/verify", {{"otpId", start.body["otpId"]}, {"code", code}}, token);
  EXPECT_EQ(late.body.value("code", ""), "auth/code-expired");
  EXPECT_EQ(ask.post("/api/studio/hello", hello, token).status, 403);

  // Asking again gives a new otpId and a new code with its own attempts. The used-up pair stays
  // dead.
  auto again = ask.post("/api/security/2fa/start", {{"deviceId", "device-0001"}}, token);
  auto ok = ask.post("/api/security/2fa/verify", {{"otpId", again.body["otpId"]}, {"code", service->latestCode()}}, token);
  EXPECT_TRUE(ok.body.value("ok", false)) << ok.body.dump();
  EXPECT_EQ(ask.post("/api/studio/hello", hello, token).status, 200);
  // A new sign-in on the same device needs no code.
  auto in = ask.post("/api/auth/login", {{"email", "asha@example.in"}, {"password", "secret1"}, {"deviceId", "device-0001"}});
  EXPECT_FALSE(ask.post("/api/security/2fa/start", {{"deviceId", "device-0001"}}, in.body["idToken"]).body.value("required", true));
}

TEST_F(ServiceApi, NoPasswordCodeTokenOrKeyIsKeptOrLoggedInClear) {
  const std::string password = "Secret-Pass-7731";
  auto up = ask.post("/api/auth/signup",
                     {{"name", "Asha"}, {"email", "asha@example.in"}, {"password", password}, {"deviceId", "device-0001"}});
  // Everything secret is gathered as the test goes through signup, code, key, reset and login, and
  // the files are searched once at the end.
  std::vector<std::string> secrets = {password, up.body["idToken"], up.body["refreshToken"]};
  const std::string token = up.body["idToken"];
  auto start = ask.post("/api/security/2fa/start", {{"deviceId", "device-0001"}}, token);
  // Pushed right after the start call and taken from the back just below. Another push in between
  // would send the wrong value as the code.
  secrets.push_back(service->latestCode());
  ask.post("/api/security/2fa/verify", {{"otpId", start.body["otpId"]}, {"code", secrets.back()}}, token);
  auto key = ask.post("/api/connect/keys", {{"bizId", "biz_1"}, {"label", "Site"}}, token);
  secrets.push_back(key.body["key"]);
  ask.post("/api/auth/reset", {{"email", "asha@example.in"}});
  secrets.push_back(service->latestResetToken());
  const std::string newPassword = "Another-Pass-5512";
  // The reset token is the last secret pushed at this point, so the new password may join the list
  // only after this call.
  EXPECT_EQ(ask.post("/api/auth/reset/complete", {{"token", secrets.back()}, {"password", newPassword}}).status, 200);
  secrets.push_back(newPassword);
  auto in = ask.post("/api/auth/login", {{"email", "asha@example.in"}, {"password", newPassword}, {"deviceId", "device-0001"}});
  ASSERT_EQ(in.status, 200);
  secrets.push_back(in.body["refreshToken"]);
  // A wrong password tried is not logged either.
  ask.post("/api/auth/login", {{"email", "asha@example.in"}, {"password", "Wrong-Guess-0042"}, {"deviceId", "device-0001"}});
  secrets.push_back("Wrong-Guess-0042");

  size_t files = 0;
  // Walks the whole data folder, so a file that the service starts to write later is covered
  // without changing the test.
  for (const auto& e : std::filesystem::recursive_directory_iterator(service->dataDir())) {
    if (!e.is_regular_file()) continue;
    ++files;
    const std::string text = testing::fileText(e.path());
    for (const std::string& s : secrets) {
      // An empty text is found in every file, so a secret that was not captured would show up as a
      // leak. This stops with the real cause.
      ASSERT_FALSE(s.empty());
      EXPECT_EQ(text.find(s), std::string::npos) << e.path() << " holds " << s.substr(0, 8) << "…";
    }
  }
  EXPECT_GE(files, 3u);  // the database, its key and the request log at least
}

TEST_F(ServiceApi, AResetLinkChangesThePasswordOnceAndEndsEverySession) {
  auto up = ask.post("/api/auth/signup",
                     {{"name", "Asha"}, {"email", "asha@example.in"}, {"password", "secret1"}, {"deviceId", "device-0001"}});
  ask.post("/api/auth/reset", {{"email", "asha@example.in"}});
  const std::string link = service->latestResetToken();
  // The link's page is a form; the token in it is escaped.
  auto page = ask("GET", "/reset?token=%22%3E%3Cscript%3E");
  EXPECT_EQ(page.body.get<std::string>().find("<script>"), std::string::npos);
  // A password that is too short is refused without using the link up, so the next call can still
  // succeed with it. After that success the link is spent.
  EXPECT_EQ(ask.post("/api/auth/reset/complete", {{"token", link}, {"password", "12345"}}).status, 400);
  EXPECT_EQ(ask.post("/api/auth/reset/complete", {{"token", link}, {"password", "newpass1"}}).status, 200);
  EXPECT_EQ(ask.post("/api/auth/reset/complete", {{"token", link}, {"password", "newpass2"}}).status, 400);
  // Both tokens date from before the reset. Ending only the refresh token would leave the open
  // session running until its identity token ran out.
  EXPECT_EQ(ask.post("/api/auth/refresh", {{"refreshToken", up.body["refreshToken"]}}).status, 401);
  EXPECT_EQ(ask("GET", "/api/auth/me", "", up.body["idToken"]).status, 401);
  auto old = ask.post("/api/auth/login", {{"email", "asha@example.in"}, {"password", "secret1"}, {"deviceId", "device-0001"}});
  EXPECT_EQ(old.body.value("code", ""), "auth/invalid-credential");
  // An address without an account gets the same answer and no mail.
  const size_t mails = service->mails().size();
  EXPECT_EQ(ask.post("/api/auth/reset", {{"email", "nobody@example.in"}}).status, 200);
  EXPECT_EQ(service->mails().size(), mails);
}

}  // namespace
}  // namespace brisko
