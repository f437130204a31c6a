#pragma once
// The service's HTTP/1.1 listener: carries each request to Service::handle
// and writes its answer, on a pool of threads; requests that hash a password
// are answered on a pool of their own, so a rush of sign-ins never holds up
// the quick calls. Keep-alive is honoured; a body
// beyond Service::kMaxBody is answered 413 before it is read.
#include <memory>
#include <string>

#include "service/service.hpp"

namespace brisko::service {

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 0;  // 0: any free port
  unsigned threads = 4;      // carry requests and answer the quick ones
  unsigned hashThreads = 2;  // answer the requests that hash a password
  std::string logFile;  // one line per request: time, method, path (no query), status, ms
};

class HttpListener {
 public:
  HttpListener();
  ~HttpListener();
  // Opens the listening socket: an error sentence when it could not.
  std::string open(const ServerOptions& options);
  // The port it listens on (the one chosen for port 0).
  unsigned short port() const;
  // Serves until SIGINT or SIGTERM.
  void run(Service& service);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisko::service
