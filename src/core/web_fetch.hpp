#pragma once
// Reaching a public web service from an operation (the PIN-code directory,
// product databases) without the core knowing how: the host supplies a
// WebFetcher built on its network code, tests supply the same one pointed at
// a local stand-in.
//
// Thread: get() is called on the core thread and `done` runs later on the
// same thread, exactly once.
#include <chrono>
#include <functional>
#include <string>

#include "core/result.hpp"

namespace brisko {

struct WebResponse {
  int status = 0;
  std::string body;
};

class WebFetcher {
 public:
  using Done = std::function<void(Result<WebResponse>)>;
  virtual ~WebFetcher() = default;
  // GETs `url` (http or https). The Error is an English sentence: no
  // connection, the time-out passed, the answer was too large or malformed.
  // Any HTTP status is a response; the caller decides what it means.
  virtual void get(const std::string& url, std::chrono::milliseconds timeout, Done done) = 0;
};

}  // namespace brisko
