/*
 * Accepts TCP connections and runs each one as a coroutine that reads a request, has the Service
 * answer it and writes the answer back until the connection ends. HttpListener::open must have
 * succeeded before port or run is called, since both use the Impl it builds. run blocks its
 * caller, and its sessions share one Service, one RequestLog and one hashing pool by reference.
 * Service::handle can therefore be entered from several threads at once, on either pool.
 */
#include "service/http_server.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace brisko::service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The request log: the path without its query (a reset link's token travels
// in the query) and never a header or a body.
class RequestLog {
 public:
  explicit RequestLog(std::string file) : file_(std::move(file)) {}
  void line(const std::string& method, const std::string& path, int status, long long ms) {
    if (file_.empty()) return;
    const auto sec = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::string text = "[" + std::to_string(sec.count()) + "] " + method + " " + path + " " + std::to_string(status) +
                       " " + std::to_string(ms) + "ms\n";
    // Control characters become spaces so that one request stays one line; the loop stops short of
    // the last character, which is the line's own newline.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (static_cast<unsigned char>(text[i]) < 0x20) text[i] = ' ';
    }
    std::lock_guard lock(m_);
    // The file is opened afresh for each line, so after it is moved away the next line starts a
    // new one. When it cannot be opened the line is dropped and the request goes on.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
  }

 private:
  const std::string file_;
  std::mutex m_;
};

std::map<std::string, std::string> queryOf(std::string_view q) {
  auto decode = [](std::string_view s) {
    std::string d;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
        d += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        d += s[i] == '+' ? ' ' : s[i];
      }
    }
    return d;
  };
  // A repeated name keeps its last value and a piece without '=' is dropped: "a=1&b&a=x+y" gives
  // just a = "x y". Splitting comes before decoding, so an encoded %26 or %3D stays inside its
  // value.
  std::map<std::string, std::string> out;
  while (!q.empty()) {
    const size_t amp = q.find('&');
    std::string_view pair = q.substr(0, amp);
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos) out[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
    q = amp == std::string_view::npos ? std::string_view() : q.substr(amp + 1);
  }
  return out;
}

Request requestOf(const http::request<http::string_body>& req) {
  Request r;
  r.method = std::string(req.method_string());
  const std::string_view target = req.target();
  const size_t q = target.find('?');
  r.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) r.query = queryOf(target.substr(q + 1));
  const std::string_view auth = req[http::field::authorization];
  // The scheme is matched exactly, in this case and with one space; with nothing after it, bearer
  // is left unset.
  if (auth.size() > 7 && auth.substr(0, 7) == "Bearer ") r.bearer = std::string(auth.substr(7));
  // Parameters are cut off and the rest is lowercased and trimmed, so "Application/JSON ;
  // charset=utf-8" becomes "application/json".
  std::string type = std::string(req[http::field::content_type]);
  type = lowerCase(type.substr(0, type.find(';')));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  r.contentType = type;
  r.body = req.body();
  return r;
}

http::response<http::string_body> responseOf(const Response& answer, unsigned version, bool keepAlive) {
  http::response<http::string_body> res{static_cast<http::status>(answer.status), version};
  res.set(http::field::server, "brisko-service");
  res.set(http::field::cache_control, "no-store");
  if (!answer.html.empty()) {
    res.set(http::field::content_type, "text/html; charset=utf-8");
    res.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    res.body() = answer.html;
  } else {
    res.set(http::field::content_type, "application/json");
    // With the replace handler, bytes that are not valid UTF-8 come out as the replacement
    // character; the default handler would throw here.
    res.body() = answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  res.keep_alive(keepAlive);
  // Sets Content-Length from the body, so it has to come after the body is filled in.
  res.prepare_payload();
  return res;
}

// A coroutine's body runs on the executor it is spawned on, so this wrapper is what moves the
// blocking handle call to the hashing pool. The session waits suspended meanwhile, which keeps `r`
// alive, and then resumes on its own executor.
asio::awaitable<Response> handleNow(Service& service, const Request& r) { co_return service.handle(r); }

// The answer to `r`, made on the hashing pool when it hashes a password.
asio::awaitable<Response> answerOf(Service& service, const Request& r, asio::thread_pool& hashing) {
  if (!service.hashesPassword(r)) co_return service.handle(r);
  co_return co_await asio::co_spawn(hashing, handleNow(service, r), asio::use_awaitable);
}

// Serves one connection, one request at a time. The buffer lives outside the loop because a read
// may take in the start of the next request; the parser is new each turn because it holds a single
// message.
asio::awaitable<void> session(tcp::socket socket, Service& service, RequestLog& log, asio::thread_pool& hashing) {
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(Service::kMaxBody);
    parser.header_limit(16 * 1024);
    // Set anew each turn, this deadline covers the wait for the next request as well as reading
    // it, so an idle kept-alive connection is closed after 60 seconds.
    stream.expires_after(std::chrono::seconds(60));
    auto [ec, n] = co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
    (void)n;
    // The client has closed or gone quiet, so there is no request to answer.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::eof) break;
    if (ec) {
      const bool tooLarge = ec == http::error::body_limit;
      Response answer = fail(tooLarge ? 413 : 400, tooLarge ? "The request is too large." : "The request is malformed.");
      // No complete request exists to take a version from, so HTTP/1.1 is assumed. The connection
      // cannot be kept, because where the next request would begin is unknown.
      auto res = responseOf(answer, 11, false);
      co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
      log.line(tooLarge ? "(large)" : "(bad)", "-", answer.status, 0);
      // The client may still be sending the body it will not get taken: read
      // and drop it (for a few seconds at most), so it gets to read the answer
      // instead of a reset connection.
      beast::error_code ignored;
      stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
      stream.expires_after(std::chrono::seconds(5));
      char sink[16384];
      for (;;) {
        auto [rec, got] = co_await stream.async_read_some(asio::buffer(sink), asio::as_tuple(asio::use_awaitable));
        if (rec || got == 0) break;
      }
      co_return;
    }
    auto req = parser.release();
    const auto started = std::chrono::steady_clock::now();
    Request r = requestOf(req);
    Response answer = co_await answerOf(service, r, hashing);
    auto res = responseOf(answer, req.version(), req.keep_alive());
    // Logged before the write, so the request is recorded even if the client has gone. The time
    // includes any wait for the hashing pool but not the network transfer.
    log.line(r.method, r.path, answer.status,
             std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    auto [wec, wn] = co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
    (void)wn;
    if (wec || !res.keep_alive()) break;
  }
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> accept(tcp::acceptor& acceptor, Service& service, RequestLog& log, asio::thread_pool& hashing) {
  for (;;) {
    auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
    // Closing the acceptor in run's signal handler ends the pending accept with this error.
    if (ec == asio::error::operation_aborted) co_return;
    if (ec) continue;
    asio::co_spawn(acceptor.get_executor(), session(std::move(socket), service, log, hashing), asio::detached);
  }
}

}  // namespace

struct HttpListener::Impl {
  // The acceptor is built on ioc, so ioc must stay declared before it; members are also destroyed
  // in reverse order, acceptor first.
  explicit Impl(unsigned threads) : ioc(static_cast<int>(threads)), acceptor(ioc) {}
  asio::io_context ioc;
  tcp::acceptor acceptor;
  ServerOptions options;
};

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
HttpListener::HttpListener() = default;
HttpListener::~HttpListener() = default;

std::string HttpListener::open(const ServerOptions& options) {
  impl_ = std::make_unique<Impl>(options.threads);
  impl_->options = options;
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(options.address, ec);
  if (ec) return "the address " + options.address + " is not an IP address";
  tcp::acceptor& acceptor = impl_->acceptor;
  const tcp::endpoint at(address, options.port);
  acceptor.open(at.protocol(), ec);
  // Must precede bind to have effect; it lets a restarted service take its port again while old
  // connections linger in TIME_WAIT. Each step runs only if those before it succeeded, so the
  // message below reports the first failure.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(at, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return "could not listen on " + options.address + ":" + std::to_string(options.port) + ": " + ec.message();
  return "";
}

unsigned short HttpListener::port() const { return impl_->acceptor.local_endpoint().port(); }

void HttpListener::run(Service& service) {
  Impl& c = *impl_;
  RequestLog log(c.options.logFile);
  // A pool of zero threads would never run a hashing request, hence at least one.
  asio::thread_pool hashing(std::max(1u, c.options.hashThreads));
  asio::signal_set stops(c.ioc, SIGINT, SIGTERM);
  stops.async_wait([&c](const boost::system::error_code&, int) {
    c.acceptor.close();
    // Makes run return in every I/O thread without waiting for open sessions to finish.
    c.ioc.stop();
  });
  asio::co_spawn(c.ioc, accept(c.acceptor, service, log, hashing), asio::detached);
  // Handlers block on the database, so the pool has several threads.
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread serves too: 4 threads means three started here
  // plus the caller.
  for (unsigned i = 1; i < c.options.threads; ++i) pool.emplace_back([&c] { c.ioc.run(); });
  c.ioc.run();
  for (auto& t : pool) t.join();
}

}  // namespace brisko::service
