#include "account/studio.hpp"

#include <sys/utsname.h>

#include "account/account_state.hpp"
#include "account/service_client.hpp"
#include "core/state.hpp"
#include "core/store.hpp"

#ifndef BRISKO_APP_VERSION
#define BRISKO_APP_VERSION "0"
#endif

namespace brisko {

namespace {

constexpr int64_t kNoticeEveryMs = 60 * 60 * 1000;
constexpr size_t kSeenKept = 100;
constexpr int kCrashReportsPerRun = 5;

std::string seenKey() { return std::string("studio.seen.") + kAppId; }

// The first `n` bytes of `s`, never cutting a character in two.
std::string cut(const std::string& s, size_t n) {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

void scheduleNotices(AccountReach a, const std::string& uid) {
  a.store.timers().after(kNoticeEveryMs, [a, uid] {
    const Value& user = a.store.getState().value("user");
    if (!user.is_object() || user.value("uid", "") != uid) return;  // signed out or another account since
    fetchNotices(a, [](int) {});
    scheduleNotices(a, uid);
  });
}

}  // namespace

Json deviceDescription(const State& state, const std::string& screen) {
  utsname u{};
  std::string os = ::uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "";
  const Value& lang = state.value("lang");
  return {{"model", u.machine},
          {"os", cut(os, 100)},
          {"screen", cut(screen, 20)},
          {"lang", lang.is_string() ? std::string(lang.string()) : "en"}};
}

void startServiceContact(AccountReach a, const std::string& screen) {
  const Value& user = a.store.getState().value("user");
  if (!user.is_object() || !serviceConfigured()) return;
  const std::string uid = user.value("uid", "");
  ServiceCall hello{"POST", "/api/studio/hello",
                    Json{{"app", kAppId},
                         {"platform", kPlatform},
                         {"version", BRISKO_APP_VERSION},
                         {"device", deviceDescription(a.store.getState(), screen)}}};
  callService(a, std::move(hello), [a, uid](Result<Json>, std::optional<RestError>) {
    fetchNotices(a, [](int) {});
    scheduleNotices(a, uid);
  });
}

void fetchNotices(AccountReach a, std::function<void(int)> done) {
  callService(a, {"GET", std::string("/api/studio/notices?app=") + kAppId},
              [a, done = std::move(done)](Result<Json> answer, std::optional<RestError> e) {
                if (e || !answer.value().is_object() || !answer.value()["notices"].is_array()) return done(0);
                Json seen = accountKeyJson(a.storage, seenKey(), Json::array());
                Json fresh = Json::array();
                for (const Json& n : answer.value()["notices"]) {
                  const Json* id = field(n, "id");
                  if (!id || !id->is_string()) continue;
                  if (std::find(seen.begin(), seen.end(), *id) != seen.end()) continue;
                  fresh.push_back({{"id", *id}, {"title", textField(n, "title")}, {"body", textField(n, "body")}});
                  seen.push_back(*id);
                }
                if (fresh.empty()) return done(0);
                while (seen.size() > kSeenKept) seen.erase(seen.begin());
                setAccountKey(a.storage, seenKey(), toJsonText(seen));
                const Value& before = a.store.getState().value("serviceNotices");
                const int64_t rev = before.is_object() ? before.value("rev", int64_t{0}) + 1 : 1;
                a.store.setState({{"serviceNotices", Field::of(Json{{"rev", rev}, {"items", fresh}})}});
                done(static_cast<int>(fresh.size()));
              });
}

void sendTicket(AccountReach a, const Json& ticket, std::function<void(Result<std::string>)> done) {
  Json body = ticket;
  body["app"] = kAppId;
  body["context"]["version"] = BRISKO_APP_VERSION;
  body["context"]["platform"] = kPlatform;
  callService(a, {"POST", "/api/studio/tickets", body},
              [done = std::move(done)](Result<Json> answer, std::optional<RestError> e) {
                if (e) return done(Error{e->body.is_object() && e->body["error"].is_string()
                                             ? e->body["error"].get<std::string>()
                                             : e->message});
                done(textField(answer.value(), "id"));
              });
}

bool reportCrash(AccountReach a, const std::string& message, const std::string& stack, const std::string& url,
                 bool rejection) {
  if (message.empty() || message.find("ResizeObserver loop") != std::string::npos) return false;
  if (rejection) {
    for (const char* noise : {"Failed to fetch", "NetworkError", "Load failed", "timed out"}) {
      if (message.find(noise) != std::string::npos) return false;
    }
  }
  const std::string first = cut(message, 1000);
  Json sent = toJson(a.store.getState().value("crashReports"));
  if (!sent.is_array()) sent = Json::array();
  if (static_cast<int>(sent.size()) >= kCrashReportsPerRun) return false;
  if (std::find(sent.begin(), sent.end(), first) != sent.end()) return false;
  sent.push_back(first);
  a.store.setState({{"crashReports", Field::of(std::move(sent))}});
  if (!serviceConfigured()) return true;
  ServiceCall call{"POST", "/api/studio/crash",
                   Json{{"app", kAppId},
                        {"message", first},
                        {"stack", cut(stack, 8000)},
                        {"url", cut(url, 2000)},
                        {"version", BRISKO_APP_VERSION},
                        {"platform", kPlatform},
                        {"device", deviceDescription(a.store.getState(), "")}}};
  call.needsToken = false;
  callService(a, std::move(call), [](Result<Json>, std::optional<RestError>) {});
  return true;
}

}  // namespace brisko
