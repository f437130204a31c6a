/*
 * Turns a WebRequest into one HTTP/1.1 exchange on a connection of its own and hands the outcome
 * to the caller's continuation. send() first checks the address, method and headers; a request
 * that passes goes to a coroutine on the io_context, which resolves, connects, does the TLS
 * handshake for https, then writes and reads. One timer runs beside these steps and ends them by
 * closing the socket. Network failures travel as exceptions to a single catch, where they become
 * sentences for the person. The TLS settings are shared between requests.
 */
#include "platform/http/http_client.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/version.hpp>

namespace brisko {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

Result<ParsedUrl> parseUrl(const std::string& url) {
  ParsedUrl out;
  std::string rest;
  if (url.rfind("https://", 0) == 0) {
    out.tls = true;
    rest = url.substr(8);
  } else if (url.rfind("http://", 0) == 0) {
    rest = url.substr(7);
  } else {
    return Error{"Only http and https addresses can be fetched."};
  }
  // Host and target later go into the request's text, where a space or line break would end the
  // field early.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return Error{"The address has a space or a control character in it."};
  }
  const size_t slash = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, slash);
  out.target = slash == std::string::npos ? "/" : rest.substr(slash);
  if (const size_t hash = out.target.find('#'); hash != std::string::npos) out.target.erase(hash);
  if (out.target.empty() || out.target[0] != '/') out.target.insert(0, "/");
  if (authority.find('@') != std::string::npos) return Error{"Addresses with a user name are not fetched."};
  out.port = out.tls ? "443" : "80";
  // An IPv6 host has colons of its own, so its port is looked for only after the closing bracket.
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return Error{"The address's host is malformed."};
    out.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return Error{"The address's host is malformed."};
      out.port = authority.substr(close + 2);
    }
  } else if (const size_t colon = authority.rfind(':'); colon != std::string::npos) {
    out.host = authority.substr(0, colon);
    out.port = authority.substr(colon + 1);
  } else {
    out.host = authority;
  }
  if (out.host.empty()) return Error{"The address has no host."};
  if (out.port.empty() || out.port.size() > 5 || out.port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(out.port) == 0 || std::stoi(out.port) > 65535) {
    return Error{"The address's port is not a number between 1 and 65535."};
  }
  return out;
}

// Held by shared_ptr because each running request keeps a share: the TLS context then outlives an
// HttpClient destroyed in the middle of a request. The io_context is only referred to and must
// outlive both.
struct HttpClient::Impl : std::enable_shared_from_this<HttpClient::Impl> {
  explicit Impl(asio::io_context& io) : ioc(io), tls(ssl::context::tls_client) {
    tls.set_default_verify_paths();
    tls.set_verify_mode(ssl::verify_peer);
  }
  asio::io_context& ioc;
  ssl::context tls;
};

namespace {

using Response = http::response<http::string_body>;

// The match is exact, so "get" in lower case is refused.
Result<http::verb> verbOf(const std::string& method) {
  for (http::verb v : {http::verb::get, http::verb::post, http::verb::put, http::verb::patch, http::verb::delete_}) {
    if (method == http::to_string(v)) return v;
  }
  return Error{"Only GET, POST, PUT, PATCH and DELETE requests are sent."};
}

// A header line that could split the request (CR, LF, NUL) is refused.
bool cleanHeader(const std::string& text) {
  for (unsigned char c : text) {
    if (c == '\r' || c == '\n' || c == 0) return false;
  }
  return true;
}

http::request<http::string_body> requestFor(const ParsedUrl& u, http::verb verb, const WebRequest& r) {
  http::request<http::string_body> req{verb, u.target, 11};
  const bool defaultPort = u.port == (u.tls ? "443" : "80");
  req.set(http::field::host, defaultPort ? u.host : u.host + ":" + u.port);
  req.set(http::field::user_agent, "Brisko/" BRISKO_VERSION);
  req.set(http::field::accept, "application/json, */*");
  req.set(http::field::connection, "close");
  // These three methods get a payload even when the body is empty, so that prepare_payload()
  // writes "Content-Length: 0" and the server does not have to guess.
  if (!r.body.empty() || verb == http::verb::post || verb == http::verb::put || verb == http::verb::patch) {
    req.set(http::field::content_type, "application/json");
    req.body() = r.body;
    req.prepare_payload();
  }
  // Comes last, and set() replaces, so a caller's header wins over the defaults above.
  for (const auto& [name, value] : r.headers) req.set(name, value);
  return req;
}

// A template so that the TLS stream and the bare TCP stream share one path. The request is taken
// by reference and must live until the write is done; the caller's coroutine frame holds it.
template <class Stream>
asio::awaitable<Response> exchange(Stream& stream, http::request<http::string_body>& req) {
  co_await http::async_write(stream, req, asio::use_awaitable);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Must be set before the read: a larger body then fails with body_limit, which sentenceFor()
  // words.
  parser.body_limit(HttpClient::kMaxBody);
  co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
  co_return parser.release();
}

std::string sentenceFor(const boost::system::error_code& ec, bool timedOut) {
  // Tested first because the deadline works by cancelling and closing, so the error code itself
  // would only tell of an aborted operation.
  if (timedOut) return "The service did not answer in time.";
  if (ec == http::error::body_limit) return "The service's answer was too large.";
  if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again) {
    return "The service could not be found; the computer may be offline.";
  }
  if (ec == asio::error::connection_refused) return "The service refused the connection.";
  if (ec.category() == asio::error::get_ssl_category() || ec == ssl::error::stream_truncated) {
    return "The service's secure connection could not be trusted.";
  }
  return "The service could not be reached: " + ec.message() + ".";
}

}  // namespace

HttpClient::HttpClient(asio::io_context& ioc) : impl_(std::make_shared<Impl>(ioc)) {}
HttpClient::~HttpClient() = default;

void HttpClient::send(WebRequest request, std::chrono::milliseconds timeout, Done done) {
  auto parsed = parseUrl(request.url);
  auto verb = verbOf(request.method);
  std::string refused = !parsed.ok() ? parsed.error() : !verb.ok() ? verb.error() : "";
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || !cleanHeader(name) || !cleanHeader(value)) refused = "A request header has a line break in it.";
  }
  if (!refused.empty()) {
    // Posted rather than called, so the continuation never runs inside send(), even for a request
    // refused at once.
    asio::post(impl_->ioc, [done = std::move(done), refused] { done(Error{refused}); });
    return;
  }
  auto req = requestFor(parsed.value(), verb.value(), request);
  // The lambda captures nothing and takes all it needs by value: parameters are kept in the
  // coroutine's frame, while captures would die with the lambda when send() returns.
  auto run = [](std::shared_ptr<Impl> self, ParsedUrl u, http::request<http::string_body> req,
                std::chrono::milliseconds timeout, Done done) -> asio::awaitable<void> {
    auto ex = co_await asio::this_coro::executor;
    tcp::resolver resolver(ex);
    beast::ssl_stream<beast::tcp_stream> secure(ex, self->tls);
    // The TCP layer beneath the TLS stream. It serves both schemes: http talks over it directly
    // and leaves the TLS layer unused.
    beast::tcp_stream& plain = beast::get_lowest_layer(secure);
    // One deadline for the whole exchange, name lookup included.
    bool timedOut = false;
    asio::steady_timer deadline(ex, timeout);
    deadline.async_wait([&](boost::system::error_code ec) {
      // A cancelled wait arrives here with an error and must not touch the request.
      if (ec) return;
      timedOut = true;
      // Whichever step is pending, lookup or socket work, then fails, and its co_await throws into
      // the catch below.
      resolver.cancel();
      plain.socket().close(ec);
    });
    Result<WebResponse> outcome = Error{""};
    try {
      auto endpoints = co_await resolver.async_resolve(u.host, u.port, asio::use_awaitable);
      co_await plain.async_connect(endpoints, asio::use_awaitable);
      Response res;
      if (u.tls) {
        // The server name has to be set before the handshake, since a server with several sites
        // picks its certificate by it.
        if (!SSL_set_tlsext_host_name(secure.native_handle(), u.host.c_str())) {
          throw boost::system::system_error(asio::error::invalid_argument);
        }
        // verify_peer alone checks the certificate's chain; this also ties it to the host asked
        // for.
        secure.set_verify_callback(ssl::host_name_verification(u.host));
        co_await secure.async_handshake(ssl::stream_base::client, asio::use_awaitable);
        res = co_await exchange(secure, req);
      } else {
        res = co_await exchange(plain, req);
      }
      // Any status counts as an answer: a 404 or 500 reaches the caller as a WebResponse, not an
      // Error.
      outcome = WebResponse{static_cast<int>(res.result_int()), std::move(res.body())};
    } catch (const boost::system::system_error& e) {
      outcome = Error{sentenceFor(e.code(), timedOut)};
    }
    // Without this the pending timer would keep the loop busy for the rest of the time-out.
    deadline.cancel();
    boost::system::error_code ignored;
    // The error is dropped because the socket may never have connected or may have been closed by
    // the deadline.
    plain.socket().shutdown(tcp::socket::shutdown_both, ignored);
    // An exception from the caller's continuation would end the whole
    // loop; the continuation owns its errors, so none is let through here.
    try {
      done(std::move(outcome));
    } catch (...) {
    }
  };
  asio::co_spawn(impl_->ioc, run(impl_, std::move(parsed).value(), std::move(req), timeout, std::move(done)),
                 asio::detached);
}

}  // namespace brisko
