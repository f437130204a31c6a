// brisko: the desktop program.
//   brisko [--headless] [--port N] [--data-dir DIR]   the window (or, headless, the local server)
//   brisko call [--data-dir DIR] <op> '<json args>' ...  run operations (on a fresh store, or a data folder)
//   brisko contract DIR                                 write the page's contract files
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "host/commands.hpp"
#include "host/options.hpp"
#include "host/startup.hpp"

int main(int argc, char** argv) {
  // Tests run the program so: an answer that breaks its declared shape fails loudly.
  if (const char* check = std::getenv("BRISKO_CHECK_CONTRACT"); check && std::strcmp(check, "1") == 0)
    brisko::Registry::checkAnswers(true);
  if (argc >= 2 && std::strcmp(argv[1], "call") == 0) return brisko::runCallCommand(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "contract") == 0) return brisko::runContractCommand(argc, argv);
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
