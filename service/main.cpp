// brisko-service: the web service Brisko's devices sign in to.
//
//   brisko-service --port N --data-dir DIR [--mail-dir DIR] [--site-base URL]
//                  [--listen ADDR] [--threads N] [--hash-threads N] [--token-seconds N]
//   brisko-service --data-dir DIR --add-notice APP ID TITLE BODY
//
// Prints "brisko-service listening on http://ADDR:PORT" once it serves.
#include <signal.h>
#include <algorithm>
#include <vector>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "service/http_server.hpp"
#include "service/service.hpp"

using namespace brisko::service;

namespace {

int usage() {
  std::fprintf(stderr,
               "Usage: brisko-service --port N --data-dir DIR [--mail-dir DIR] [--site-base URL] [--listen ADDR]\n"
               "                      [--threads N] [--hash-threads N] [--token-seconds N]\n"
               "       brisko-service --data-dir DIR --add-notice APP ID TITLE BODY\n");
  return 2;
}

// Accepts only a whole decimal text within [min, max]: "8080x" leaves end at the x and an empty
// text leaves end at its start, so both are refused. out is overwritten even on refusal, so a
// caller must not go on with it after false; main ends in usage() then.
bool number(const char* text, long min, long max, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end && *end == '\0' && end != text && out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir, mailDir, siteBase, listen = "127.0.0.1";
  // Port -1 means "not given", because 0 is an accepted value. hardware_concurrency() may answer 0
  // when it cannot tell, and the clamp turns that into 2 threads.
  long port = -1, threads = std::clamp<long>(std::thread::hardware_concurrency(), 2, 16), tokenSeconds = 3600;
  // A password hash is memory-hard: past a few at once they only wait for
  // memory, so a few threads hash and the rest of the cores stay for calls.
  long hashThreads = std::clamp<long>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::string> notice;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The numeric options test argv[i + 1] before stepping over it, so a bad number fails its
    // branch, falls through the rest of the chain and ends in usage().
    const bool hasValue = i + 1 < argc;
    if (a == "--data-dir" && hasValue) dataDir = argv[++i];
    else if (a == "--mail-dir" && hasValue) mailDir = argv[++i];
    else if (a == "--site-base" && hasValue) siteBase = argv[++i];
    else if (a == "--listen" && hasValue) listen = argv[++i];
    else if (a == "--port" && hasValue && number(argv[i + 1], 0, 65535, port)) ++i;
    else if (a == "--threads" && hasValue && number(argv[i + 1], 1, 256, threads)) ++i;
    else if (a == "--hash-threads" && hasValue && number(argv[i + 1], 1, 64, hashThreads)) ++i;
    else if (a == "--token-seconds" && hasValue && number(argv[i + 1], 1, 86400, tokenSeconds)) ++i;
    else if (a == "--add-notice" && i + 4 < argc) {
      // Takes the four values APP ID TITLE BODY, argv[i + 1] to argv[i + 4]; the loop's own ++i
      // then moves past the last one.
      notice.assign(argv + i + 1, argv + i + 5);
      i += 4;
    } else {
      return usage();
    }
  }
  // A port is required only for serving; adding a notice needs just the data directory.
  if (dataDir.empty() || (notice.empty() && port < 0)) return usage();
  // Has to come before any hashing or random value is asked of libsodium. It answers 1 when
  // already initialised, so only a negative result is a failure.
  if (sodium_init() < 0) {
    std::fprintf(stderr, "brisko-service: the password library could not start\n");
    return 1;
  }
  auto opened = openSqliteStore(dataDir);
  if (!opened.store) {
    std::fprintf(stderr, "brisko-service: %s\n", opened.error.c_str());
    return 1;
  }
  // Ends before the key is opened or a port is bound, so adding a notice needs neither.
  if (!notice.empty()) {
    opened.store->addNotice(notice[0], {notice[1], notice[2], notice[3]});
    return 0;
  }
  std::string error;
  auto signer = Signer::open(dataDir, error);
  if (!signer) {
    std::fprintf(stderr, "brisko-service: %s\n", error.c_str());
    return 1;
  }
  ::signal(SIGPIPE, SIG_IGN);
  FolderMailer mail(mailDir.empty() ? (std::filesystem::path(dataDir) / "mail").string() : mailDir);
  ServiceConfig config;
  config.tokenSeconds = tokenSeconds;
  config.nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  ServerOptions options;
  options.address = listen;
  options.port = static_cast<unsigned short>(port);
  options.threads = static_cast<unsigned>(threads);
  options.hashThreads = static_cast<unsigned>(hashThreads);
  options.logFile = (std::filesystem::path(dataDir) / "service.log").string();
  HttpListener listener;
  // Opened before the Service is built, because the default site address needs the port from
  // listener.port(), which the option does not tell when it is 0.
  if (std::string failed = listener.open(options); !failed.empty()) {
    std::fprintf(stderr, "brisko-service: %s\n", failed.c_str());
    return 1;
  }
  const std::string own = "http://" + (listen.find(':') != std::string::npos ? "[" + listen + "]" : listen) + ":" +
                          std::to_string(listener.port());
  // Trailing slashes are stripped next, since sendReset appends "/reset?token=" directly.
  config.siteBase = siteBase.empty() ? own : siteBase;
  while (!config.siteBase.empty() && config.siteBase.back() == '/') config.siteBase.pop_back();
  Service service(*opened.store, mail, std::move(*signer), config);
  std::printf("brisko-service listening on %s\n", own.c_str());
  // Without the flush, the line would stay in the buffer when stdout is a pipe, as run() follows
  // at once.
  std::fflush(stdout);
  listener.run(service);
  return 0;
}
