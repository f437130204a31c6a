#include "host/http_server.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "bridge/api.hpp"
#include "bridge/core_loop.hpp"
#include "host/static_files.hpp"
#include "platform/host_log.hpp"

namespace brisko {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Response = http::response<http::string_body>;
using Request = http::request<http::string_body>;

namespace {

// Error codes come back as values; nothing on the server path throws.
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);

constexpr auto kIdleTimeout = std::chrono::seconds(60);   // a kept-alive connection with no request
constexpr auto kWriteTimeout = std::chrono::seconds(30);  // a client that stops reading
constexpr auto kPingEvery = std::chrono::seconds(15);
constexpr uint64_t kMaxBody = 64ull * 1024 * 1024;         // a whole-business import fits
constexpr size_t kMaxQueuedEvents = 1000;                  // a stream that far behind is dropped
// A window keeps a handful of connections and one event stream open; far
// more than that is a program on this machine trying to starve the server.
constexpr size_t kMaxConnections = 128;

constexpr std::string_view kJson = "application/json; charset=utf-8";

Response makeResponse(const Request& req, http::status status, std::string_view type, std::string body,
                      bool noStore) {
  Response res{status, req.version()};
  res.set(http::field::content_type, type);
  if (noStore) res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  const size_t size = body.size();
  if (req.method() != http::verb::head) res.body() = std::move(body);
  res.content_length(size);
  return res;
}

Response jsonResponse(const Request& req, http::status status, std::string body) {
  return makeResponse(req, status, kJson, std::move(body), true);
}

Response jsonError(const Request& req, http::status status, std::string_view message) {
  return jsonResponse(req, status, errorAnswerText(message));
}

std::string_view pathOf(std::string_view target) {
  return target.substr(0, std::min(target.find('?'), target.find('#')));
}

bool isApiTarget(std::string_view target) {
  const std::string_view path = pathOf(target);
  return path == "/api" || path.starts_with("/api/");
}

// Runs one call on the core loop and resumes the waiting coroutine on its own
// executor with the answer text; the server loop stays free meanwhile.
template <class Token>
auto callOnCore(CoreLoop& core, CallRequest call, Token&& token) {
  return asio::async_initiate<Token, void(std::string)>(
      [&core](auto handler, CallRequest request) {
        asio::post(core.context(), [&core, request = std::move(request), handler = std::move(handler)]() mutable {
          // The handler is move-only and the reply a std::function, so it
          // travels in a shared slot; the reply runs exactly once.
          auto slot = std::make_shared<decltype(handler)>(std::move(handler));
          core.callAsync(request.op, request.args, [slot](Result<Json> result) {
            std::string answer = callAnswerText(result);
            auto resumeOn = asio::get_associated_executor(*slot);
            asio::post(resumeOn, [slot, answer = std::move(answer)]() mutable {
              std::move (*slot)(std::move(answer));
            });
          });
        });
      },
      token, std::move(call));
}

// One open event stream. Server thread only.
struct EventStream {
  explicit EventStream(const asio::any_io_executor& ex) : wake(ex) {}
  std::deque<std::string> queue;
  asio::steady_timer wake;  // waits for the next message or the next ping
  bool overflowed = false;
};

}  // namespace

struct LocalServer::Impl {
  Impl(ServerSettings s, CoreLoop& c, const HostLog& l) : settings(std::move(s)), core(c), log(l) {}

  const ServerSettings settings;  // constant after construction
  CoreLoop& core;
  const HostLog& log;
  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  std::atomic<bool> running{false};
  // Server thread only:
  size_t connections = 0;
  uint64_t rev = 0;  // the last revision announced to the streams
  std::vector<std::weak_ptr<EventStream>> streams;

  asio::awaitable<void> acceptLoop();
  asio::awaitable<void> session(tcp::socket socket);
  asio::awaitable<void> refuseBusy(tcp::socket socket);
  asio::awaitable<void> serveEvents(beast::tcp_stream& stream);
  asio::awaitable<bool> writeText(beast::tcp_stream& stream, std::string text);
  std::optional<Response> refuseApi(const Request& req, bool tokenInQuery) const;
  std::optional<Response> refuseEarly(const Request& head) const;
  asio::awaitable<Response> answerCall(const Request& req);
  void publish(uint64_t newRev, const std::vector<std::string>& changed);
};

asio::awaitable<void> LocalServer::Impl::acceptLoop() {
  for (;;) {
    auto [ec, socket] = co_await acceptor.async_accept(kAwait);
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) {
      // Out of descriptors and the like: wait a moment instead of spinning.
      asio::steady_timer pause(ioc, std::chrono::milliseconds(100));
      (void)co_await pause.async_wait(kAwait);
      continue;
    }
    if (connections >= kMaxConnections) {
      asio::co_spawn(ioc, refuseBusy(std::move(socket)), asio::detached);
      continue;
    }
    ++connections;
    asio::co_spawn(ioc, session(std::move(socket)), [this](std::exception_ptr) { --connections; });
  }
}

// After a refusal the client may still be sending its body; closing with
// unread bytes would reset the connection and could lose the answer, so
// wait a moment for the client to finish, reading (and dropping) a little.
static asio::awaitable<void> linger(beast::tcp_stream& stream) {
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.expires_after(std::chrono::seconds(1));
  char sink[16384];
  size_t dropped = 0;
  while (dropped < (1u << 20)) {
    auto [ec, n] = co_await stream.async_read_some(asio::buffer(sink), kAwait);
    if (ec) break;
    dropped += n;
  }
}

asio::awaitable<void> LocalServer::Impl::refuseBusy(tcp::socket socket) {
  beast::tcp_stream stream(std::move(socket));
  Request head;
  head.version(11);
  head.keep_alive(false);
  Response res = jsonError(head, http::status::service_unavailable, "Too many connections are open; try again.");
  stream.expires_after(kWriteTimeout);
  (void)co_await http::async_write(stream, res, kAwait);
  co_await linger(stream);
}

std::optional<Response> LocalServer::Impl::refuseApi(const Request& req, bool tokenInQuery) const {
  if (!hostAllowed(req[http::field::host], settings.port))
    return jsonError(req, http::status::forbidden,
                     "This address answers only the program's own pages (Host must be localhost:" +
                         std::to_string(settings.port) + ").");
  if (req.method() == http::verb::options)
    return jsonError(req, http::status::method_not_allowed, "Requests from other sites are not accepted.");
  std::optional<std::string_view> offered = bearerToken(req[http::field::authorization]);
  if (!offered && tokenInQuery) offered = queryParameter(req.target(), "token");
  if (!offered || !tokenMatches(settings.token, *offered))
    return jsonError(req, http::status::unauthorized, "The request does not carry this session's key.");
  return std::nullopt;
}

// What is refused on the headers alone: more than one Host (a second one
// could slip past the check of the first), and any /api request that fails
// the bridge's checks.
std::optional<Response> LocalServer::Impl::refuseEarly(const Request& head) const {
  if (head.count(http::field::host) > 1)
    return jsonError(head, http::status::bad_request, "A request must carry exactly one Host header.");
  const std::string_view target = head.target();
  if (!isApiTarget(target)) return std::nullopt;
  return refuseApi(head, pathOf(target) == "/api/events");
}

asio::awaitable<Response> LocalServer::Impl::answerCall(const Request& req) {
  if (req.method() != http::verb::post) {
    Response res = jsonError(req, http::status::method_not_allowed, "Send calls with POST.");
    res.set(http::field::allow, "POST");
    co_return res;
  }
  auto call = parseCallBody(req.body());
  if (!call.ok()) co_return jsonError(req, http::status::bad_request, call.error());
  std::string answer = co_await callOnCore(core, std::move(call).value(), asio::use_awaitable);
  co_return jsonResponse(req, http::status::ok, std::move(answer));
}

asio::awaitable<bool> LocalServer::Impl::writeText(beast::tcp_stream& stream, std::string text) {
  stream.expires_after(kWriteTimeout);
  auto [ec, n] = co_await asio::async_write(stream, asio::buffer(text), kAwait);
  co_return !ec;
}

asio::awaitable<void> LocalServer::Impl::serveEvents(beast::tcp_stream& stream) {
  auto es = std::make_shared<EventStream>(stream.get_executor());
  streams.push_back(es);
  // The body runs until either side closes the connection.
  std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
      "Connection: close\r\n\r\n";
  head += eventMessage(rev, {});
  if (!co_await writeText(stream, std::move(head))) co_return;
  for (;;) {
    if (es->queue.empty() && !es->overflowed) {
      es->wake.expires_after(kPingEvery);
      auto [ec] = co_await es->wake.async_wait(kAwait);
      if (!ec && es->queue.empty() && !es->overflowed) {
        if (!co_await writeText(stream, std::string(kEventPing))) co_return;
        continue;
      }
    }
    // A reader that fell this far behind reconnects and reads everything afresh.
    if (es->overflowed) co_return;
    std::string batch;
    while (!es->queue.empty()) {
      batch += es->queue.front();
      es->queue.pop_front();
    }
    if (!co_await writeText(stream, std::move(batch))) co_return;
  }
}

void LocalServer::Impl::publish(uint64_t newRev, const std::vector<std::string>& changed) {
  rev = newRev;
  const std::string message = eventMessage(newRev, changed);
  std::erase_if(streams, [](const std::weak_ptr<EventStream>& w) { return w.expired(); });
  for (const auto& weak : streams) {
    auto es = weak.lock();
    if (es->queue.size() >= kMaxQueuedEvents) es->overflowed = true;
    else es->queue.push_back(message);
    es->wake.cancel();
  }
}

asio::awaitable<void> LocalServer::Impl::session(tcp::socket socket) {
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxBody);
    stream.expires_after(kIdleTimeout);
    // The headers first: a request the bridge refuses is answered before a
    // byte of its body is read.
    auto [hec, hn] = co_await http::async_read_header(stream, buffer, parser, kAwait);
    if (hec) break;
    std::optional<Response> early = refuseEarly(parser.get());
    if (!early) {
      auto [ec, n] = co_await http::async_read(stream, buffer, parser, kAwait);
      if (ec == http::error::body_limit) {
        early = jsonError(parser.get(), http::status::payload_too_large, "The request is too large.");
      } else if (ec) {
        break;
      }
    }
    if (early) {
      early->keep_alive(false);
      stream.expires_after(kWriteTimeout);
      (void)co_await http::async_write(stream, *early, kAwait);
      co_await linger(stream);
      co_return;
    }
    const Request& req = parser.get();
    const std::string_view target = req.target();

    Response res;
    if (isApiTarget(target)) {
      const std::string_view path = pathOf(target);
      const bool events = path == "/api/events";
      if (events) {
        if (req.method() == http::verb::get) {
          co_await serveEvents(stream);
          break;
        }
        res = jsonError(req, http::status::method_not_allowed, "Open the event stream with GET.");
        res.set(http::field::allow, "GET");
      } else if (path == "/api/call") {
        res = co_await answerCall(req);
      } else {
        res = jsonError(req, http::status::not_found, "There is no bridge address " + std::string(path) + ".");
      }
    } else {
      StaticAnswer answer = answerStaticRequest(settings.staticRoot, target);
      res = makeResponse(req, static_cast<http::status>(answer.status), answer.contentType, std::move(answer.body),
                         answer.noStore);
    }
    const bool keepAlive = res.keep_alive();
    stream.expires_after(kWriteTimeout);
    auto [wec, written] = co_await http::async_write(stream, res, kAwait);
    if (wec || !keepAlive) break;
  }
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

LocalServer::LocalServer(ServerSettings settings, CoreLoop& core, const HostLog& log)
    : impl_(std::make_unique<Impl>(std::move(settings), core, log)) {}

LocalServer::~LocalServer() { stop(); }

Result<bool> LocalServer::bind() {
  Impl& s = *impl_;
  boost::system::error_code ec;
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), s.settings.port);
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    boost::system::error_code ignored;
    s.acceptor.close(ignored);
    return Error{ec.message()};
  }
  return true;
}

void LocalServer::start() {
  Impl& s = *impl_;
  if (s.running.exchange(true)) return;
  asio::co_spawn(s.ioc, s.acceptLoop(), asio::detached);
  s.thread = std::thread([&s] { s.ioc.run(); });
}

void LocalServer::stop() {
  Impl& s = *impl_;
  if (!s.running.exchange(false)) return;
  s.ioc.stop();
  if (s.thread.joinable()) s.thread.join();
}

void LocalServer::publishChange(uint64_t rev, std::vector<std::string> changed) {
  Impl& s = *impl_;
  if (!s.running) return;
  asio::post(s.ioc, [&s, rev, changed = std::move(changed)] { s.publish(rev, changed); });
}

}  // namespace brisko
