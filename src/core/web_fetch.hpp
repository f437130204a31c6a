#pragma once
// Reaching a web service from an operation (the PIN-code directory, product
// databases, the Brisko service) without the core knowing how: the host
// supplies a WebFetcher built on its network code, tests supply the same one
// pointed at a local stand-in.
//
// Thread: send() is called on the core thread and `done` runs later on the
// same thread, exactly once.
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace brisko {

struct WebResponse {
  int status = 0;
  std::string body;
};

struct WebRequest {
  std::string method = "GET";  // GET, POST, PUT, PATCH or DELETE
  std::string url;
  // Extra header lines, name and value ("Authorization", "Bearer …"). A body
  // goes with "Content-Type: application/json" unless one is given here.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class WebFetcher {
 public:
  using Done = std::function<void(Result<WebResponse>)>;
  virtual ~WebFetcher() = default;
  // Sends `request` (http or https). The Error is an English sentence: no
  // connection, the time-out passed, the answer was too large or malformed.
  // Any HTTP status is a response; the caller decides what it means.
  virtual void send(WebRequest request, std::chrono::milliseconds timeout, Done done) = 0;
  // A plain GET of `url`.
  void get(const std::string& url, std::chrono::milliseconds timeout, Done done) {
    WebRequest request;
    request.url = url;
    send(std::move(request), timeout, std::move(done));
  }
};

}  // namespace brisko
