#pragma once
// The program's HTTP client: requests to web services over http or https
// (certificates checked against the system's store, host names verified),
// with one time-out for the whole exchange and a cap on the answer's size.
// Redirects are not followed: the services we ask answer directly, and a
// redirect elsewhere is reported rather than chased.
//
// Thread: runs on the io_context it is given; `done` runs there too.
#include <memory>

#include "core/web_fetch.hpp"

namespace boost::asio {
class io_context;
}

namespace brisko {

class HttpClient final : public WebFetcher {
 public:
  explicit HttpClient(boost::asio::io_context& ioc);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void send(WebRequest request, std::chrono::milliseconds timeout, Done done) override;

  // The largest answer taken; anything larger is an error.
  static constexpr std::size_t kMaxBody = 8 * 1024 * 1024;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

struct ParsedUrl {
  bool tls = false;
  std::string host;
  std::string port;
  std::string target;  // path and query, at least "/"
};

// Splits an http(s) URL; an Error for anything else (other schemes, user
// info, no host, spaces or control characters).
Result<ParsedUrl> parseUrl(const std::string& url);

}  // namespace brisko
