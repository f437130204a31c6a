// The real brisko-service under load on loopback: many devices at once, each
// signing in and then calling as a signed-in program does (the hello, the
// notices, the website's keys, a token refresh, a ticket), then signing out
// and in again, for a fixed time. Reported: requests, failed requests, and
// the 50th and 99th percentile latency of sign-ins and of the other calls,
// beside the same figures for one device alone measured in the same run, and
// the machine's ceiling for sign-ins: how many password checks a second it
// makes on as many threads as the service hashes with (a sign-in is one
// check, memory-hard on purpose, so sign-ins beyond it wait in line).
//
// Each request goes on a connection of its own, as the program's HTTP client
// sends them. BRISKO_LOAD_CLIENTS (200) and BRISKO_LOAD_SECONDS (60) set the
// load; the baseline runs for a sixth of the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sodium.h>

#include "account/studio.hpp"
#include "bench_timing.hpp"
#include "running_service.hpp"
#include "service/identity.hpp"

namespace brisko::bench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

int setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}

constexpr int kCallsPerSignIn = 8;  // rounds of (notices, keys) between two sign-ins
constexpr int kClientThreads = 2;   // the devices' side: few, so the service keeps the cores
constexpr int kHashThreads = 4;     // as brisko-service hashes by default (at most 4)

// One device: its account, its device id, and the tokens of its session.
struct Device {
  std::string email, deviceId, bizId;
  std::string idToken, refreshToken;
};

// What a run measured, in milliseconds per request.
struct Tally {
  std::vector<double> signIns, calls;
  long failed = 0;
  std::string firstFailure;
  void merge(const Tally& o) {
    signIns.insert(signIns.end(), o.signIns.begin(), o.signIns.end());
    calls.insert(calls.end(), o.calls.begin(), o.calls.end());
    failed += o.failed;
    if (firstFailure.empty()) firstFailure = o.firstFailure;
  }
};

struct Answer {
  int status = 0;  // 0: no answer (connection or read failed)
  Json body;
};

// One request on a connection of its own, as the program sends it.
asio::awaitable<Answer> ask(tcp::endpoint at, std::string method, std::string target, std::string body,
                            std::string bearer) {
  Answer out;
  beast::tcp_stream stream(co_await asio::this_coro::executor);
  stream.expires_after(std::chrono::seconds(30));
  auto [cec] = co_await stream.async_connect(at, asio::as_tuple(asio::use_awaitable));
  if (cec) co_return out;
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::connection, "close");
  if (!bearer.empty()) req.set(http::field::authorization, "Bearer " + bearer);
  if (!body.empty()) {
    req.set(http::field::content_type, "application/json");
    req.body() = std::move(body);
  }
  req.prepare_payload();
  auto [wec, wn] = co_await http::async_write(stream, req, asio::as_tuple(asio::use_awaitable));
  (void)wn;
  if (wec) co_return out;
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  auto [rec, rn] = co_await http::async_read(stream, buffer, res, asio::as_tuple(asio::use_awaitable));
  (void)rn;
  if (rec) co_return out;
  out.status = static_cast<int>(res.result_int());
  auto parsed = parseJson(res.body());
  if (parsed.ok()) out.body = std::move(parsed).value();
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  co_return out;
}

bool succeeded(const Answer& a) { return a.status == 200 && truthy(field(a.body, "ok")); }

// One request, its time put into `into` and a failure counted in `t`.
asio::awaitable<Answer> timed(tcp::endpoint at, Tally& t, std::vector<double>& into, std::string method,
                              std::string target, Json body, std::string bearer) {
  // Arguments are plain variables: GCC 12 destroys a temporary made inside
  // a co_await's arguments twice.
  std::string text = body.is_null() ? std::string() : toJsonText(body);
  const auto start = Clock::now();
  Answer a = co_await ask(at, method, std::move(target), std::move(text), std::move(bearer));
  into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  if (!succeeded(a)) {
    ++t.failed;
    if (t.firstFailure.empty()) t.firstFailure = method + " " + std::to_string(a.status) + " " + a.body.dump();
  }
  co_return a;
}

// A device's loop until `until`: sign in, the calls, sign out, again.
asio::awaitable<void> device(tcp::endpoint at, Device d, Clock::time_point until, Tally& t) {
  const Json hello = {{"app", kAppId},
                      {"platform", kPlatform},
                      {"version", "1.0.4"},
                      {"device", {{"model", "x86_64"}, {"os", "Linux"}, {"screen", "1280x860"}, {"lang", "en"}}}};
  const Json ticket = {{"app", kAppId}, {"kind", "help"}, {"message", "The printer stopped"}, {"context", Json::object()}};
  // Bodies are built before each co_await: GCC 12 refuses a braced list
  // inside one.
  const Json login = {{"email", d.email}, {"password", "load-test-1"}, {"deviceId", d.deviceId}};
  while (Clock::now() < until) {
    Answer in = co_await timed(at, t, t.signIns, "POST", "/api/auth/login", login, "");
    if (!succeeded(in)) continue;
    d.idToken = textField(in.body, "idToken");
    d.refreshToken = textField(in.body, "refreshToken");
    const Json session = {{"refreshToken", d.refreshToken}};
    co_await timed(at, t, t.calls, "POST", "/api/studio/hello", hello, d.idToken);
    for (int i = 0; i < kCallsPerSignIn && Clock::now() < until; ++i) {
      co_await timed(at, t, t.calls, "GET", "/api/studio/notices?app=brisko", nullptr, d.idToken);
      co_await timed(at, t, t.calls, "GET", "/api/connect/keys?bizId=" + d.bizId, nullptr, d.idToken);
    }
    Answer fresh = co_await timed(at, t, t.calls, "POST", "/api/auth/refresh", session, "");
    if (succeeded(fresh)) d.idToken = textField(fresh.body, "idToken");
    co_await timed(at, t, t.calls, "POST", "/api/studio/tickets", ticket, d.idToken);
    co_await timed(at, t, t.calls, "POST", "/api/auth/logout", session, "");
  }
}

// Runs `devices` for `seconds` on a few client threads.
Tally drive(tcp::endpoint at, const std::vector<Device>& devices, double seconds) {
  asio::io_context ioc;
  std::vector<Tally> tallies(devices.size());
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // One strand per device, so its tally is touched by one thread at a time.
  for (size_t i = 0; i < devices.size(); ++i) {
    asio::co_spawn(asio::make_strand(ioc), device(at, devices[i], until, tallies[i]), asio::detached);
  }
  std::vector<std::thread> pool;
  for (int i = 1; i < kClientThreads; ++i) pool.emplace_back([&ioc] { ioc.run(); });
  ioc.run();
  for (auto& th : pool) th.join();
  Tally all;
  for (const Tally& t : tallies) all.merge(t);
  return all;
}

// The service with `count` accounts, each trusted on its device (signed up,
// code mailed, code typed), as devices in daily use are.
struct Prepared {
  std::unique_ptr<testing::RunningService> service;
  tcp::endpoint at;
  std::vector<Device> devices;
  std::string error;
};

Prepared prepare(const fs::path& dir, int count) {
  Prepared p;
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 16);
  p.service = std::make_unique<testing::RunningService>(dir, 3600, threads);
  const std::string base = p.service->base();
  const size_t colon = base.rfind(':');
  if (base.empty() || colon == std::string::npos) {
    p.error = "the service did not start";
    return p;
  }
  p.at = tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                       static_cast<unsigned short>(std::stoi(base.substr(colon + 1))));
  for (int i = 0; i < count; ++i) {
    p.devices.push_back({"device" + std::to_string(i) + "@load.example.in", "load-device-" + std::to_string(i),
                         "biz-load-" + std::to_string(i), "", ""});
  }
  // Sign-up and the code request, all devices at once.
  asio::io_context ioc;
  std::atomic<int> failures{0};
  for (Device& d : p.devices) {
    asio::co_spawn(
        ioc,
        [&]() -> asio::awaitable<void> {
          const std::string signUp = toJsonText(Json{
              {"name", "Load " + d.deviceId}, {"email", d.email}, {"password", "load-test-1"}, {"deviceId", d.deviceId}});
          Answer up = co_await ask(p.at, "POST", "/api/auth/signup", signUp, "");
          if (!succeeded(up)) co_return void(++failures);
          d.idToken = textField(up.body, "idToken");
          const std::string trust = toJsonText(Json{{"deviceId", d.deviceId}, {"signup", true}, {"app", kAppId}});
          Answer start = co_await ask(p.at, "POST", "/api/security/2fa/start", trust, d.idToken);
          if (!succeeded(start)) co_return void(++failures);
          d.refreshToken = textField(start.body, "otpId");  // held here until the code is typed
        },
        asio::detached);
  }
  ioc.run();
  // The codes, from the mail folder.
  std::map<std::string, std::string> codes;
  for (const Json& mail : p.service->mails()) {
    const std::string subject = textField(mail, "subject");
    codes[textField(mail, "to")] = subject.substr(subject.size() - 6);
  }
  ioc.restart();
  for (Device& d : p.devices) {
    asio::co_spawn(
        ioc,
        [&]() -> asio::awaitable<void> {
          const std::string verify =
              toJsonText(Json{{"otpId", d.refreshToken}, {"code", codes[d.email]}, {"deviceId", d.deviceId}});
          Answer ok = co_await ask(p.at, "POST", "/api/security/2fa/verify", verify, d.idToken);
          if (!succeeded(ok)) ++failures;
        },
        asio::detached);
  }
  ioc.run();
  if (failures > 0) p.error = std::to_string(failures.load()) + " devices could not be set up";
  return p;
}

// Password checks a second on `threads` threads for `seconds`, in this process.
double checksPerSecond(int threads, double seconds) {
  if (sodium_init() < 0) return 0;
  const std::string hash = service::hashPassword("load-test-1");
  std::atomic<long> checks{0};
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const auto start = Clock::now();
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) {
    pool.emplace_back([&] {
      while (Clock::now() < until) {
        benchmark::DoNotOptimize(service::passwordMatches(hash, "load-test-1"));
        ++checks;
      }
    });
  }
  for (auto& th : pool) th.join();
  return static_cast<double>(checks.load()) / std::chrono::duration<double>(Clock::now() - start).count();
}

void report(benchmark::State& st, const Tally& t, double seconds, const char* prefix) {
  const std::string pre = prefix;
  st.counters[pre + "requests"] = static_cast<double>(t.signIns.size() + t.calls.size());
  st.counters[pre + "failed"] = static_cast<double>(t.failed);
  st.counters[pre + "req_per_s"] = static_cast<double>(t.signIns.size() + t.calls.size()) / seconds;
  st.counters[pre + "signin_per_s"] = static_cast<double>(t.signIns.size()) / seconds;
  st.counters[pre + "signin_p50_ms"] = percentile(t.signIns, 0.50);
  st.counters[pre + "signin_p99_ms"] = percentile(t.signIns, 0.99);
  st.counters[pre + "call_p50_ms"] = percentile(t.calls, 0.50);
  st.counters[pre + "call_p99_ms"] = percentile(t.calls, 0.99);
}

void ServiceUnderLoad(benchmark::State& st) {
  const int clients = setting("BRISKO_LOAD_CLIENTS", 200);
  const double seconds = setting("BRISKO_LOAD_SECONDS", 60);
  const fs::path dir = fs::temp_directory_path() / ("brisko-service-load-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Prepared p = prepare(dir, clients);
  if (!p.error.empty()) {
    st.SkipWithError(p.error.c_str());
    fs::remove_all(dir);
    return;
  }
  Tally alone, loaded;
  double ceiling = 0;
  for (auto _ : st) {
    ceiling = checksPerSecond(std::min<int>(kHashThreads, static_cast<int>(std::thread::hardware_concurrency())), 5);
    // The baseline: the first device alone, then every device at once.
    alone = drive(p.at, {p.devices.front()}, seconds / 6);
    const auto start = Clock::now();
    loaded = drive(p.at, p.devices, seconds);
    st.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  st.counters["clients"] = clients;
  st.counters["machine_checks_per_s"] = ceiling;
  report(st, alone, seconds / 6, "alone_");
  report(st, loaded, seconds, "");
  if (loaded.failed > 0) std::fprintf(stderr, "first failed request: %s\n", loaded.firstFailure.c_str());
  p.service.reset();
  fs::remove_all(dir);
}
BENCHMARK(ServiceUnderLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
}  // namespace brisko::bench
