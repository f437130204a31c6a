// brisko: the desktop program.
//   brisko [--headless] [--port N] [--data-dir DIR]   the window (or, headless, the local server)
//   brisko call <op> '<json array of args>'            run one operation on a fresh store
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "host/options.hpp"
#include "host/startup.hpp"
#include "platform/http/http_client.hpp"

namespace {

int runCall(int argc, char** argv) {
  using namespace brisko;
  if (argc < 3) {
    std::fprintf(stderr, "Usage: brisko call <operation> '<json array of arguments>'\n");
    return 2;
  }
  Json args = Json::array();
  if (argc >= 4) {
    auto parsed = parseJson(argv[3]);
    if (!parsed.ok()) {
      std::fprintf(stderr, "The arguments are not valid JSON: %s\n", parsed.error().c_str());
      return 2;
    }
    args = std::move(parsed).value();
  }
  ManualTimers timers;
  Store store(systemClock(), systemRandom(), timers);
  boost::asio::io_context ioc;
  HttpClient web(ioc);
  OpContext ctx{store};
  ctx.web = &web;
  // Operations that wait for the network answer once the loop has run dry.
  Result<Json> result = Error{"The operation " + std::string(argv[2]) + " gave no answer."};
  operations().callAsync(ctx, argv[2], args, [&result](Result<Json> r) { result = std::move(r); });
  ioc.run();
  // Pauses inside operations run on the store's timers: let them pass too.
  while (timers.pending() > 0) {
    timers.advance(50);
    ioc.restart();
    ioc.run();
  }
  if (!result.ok()) {
    std::fprintf(stderr, "%s\n", result.error().c_str());
    return 2;
  }
  std::string out = toJsonText(result.value());
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "call") == 0) return runCall(argc, argv);
  auto options = brisko::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.ok()) {
    std::fprintf(stderr, "%s\n%s", options.error().c_str(), brisko::kHostUsage);
    return 2;
  }
  if (options.value().help) {
    std::fputs(brisko::kHostUsage, stdout);
    return 0;
  }
  return brisko::runHost(options.value());
}
