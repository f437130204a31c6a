/*
 * Turns the argument words, without the program's name, into host options in one pass from left to
 * right. The first bad word ends the parse with an error, and a repeated option keeps its last
 * value.
 */
#include "host/options.hpp"

#include <charconv>

namespace brisko {

namespace {

Result<uint16_t> parsePort(const std::string& text) {
  unsigned value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "80a" fails. The range is checked before narrowing, where
  // 65536 would wrap to 0.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || value < 1 || value > 65535)
    return Error{"The port must be a whole number from 1 to 65535, not \"" + text + "\"."};
  return static_cast<uint16_t>(value);
}

}  // namespace

Result<HostOptions> parseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string name = a, value;
    bool hasValue = false;
    if (a.starts_with("--")) {
      if (auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        hasValue = true;
      }
    }
    // Moves i past the value when it is a separate word, so call it at most once per option.
    auto takeValue = [&]() -> Result<std::string> {
      if (hasValue) return value;
      if (i + 1 >= args.size()) return Error{"The option " + name + " needs a value."};
      return args[++i];
    };
    if (name == "--headless" && !hasValue) {
      options.headless = true;
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--port") {
      auto v = takeValue();
      if (!v.ok()) return v.failure();
      auto port = parsePort(v.value());
      if (!port.ok()) return port.failure();
      options.port = port.value();
    } else if (name == "--data-dir") {
      auto v = takeValue();
      if (!v.ok()) return v.failure();
      // An empty path already stands for the default folder, so it is refused here.
      if (v.value().empty()) return Error{"The data folder given with --data-dir is empty."};
      options.dataDir = v.value();
    } else {
      return Error{"Unknown option \"" + a + "\"; use --headless, --port N or --data-dir DIR."};
    }
  }
  return options;
}

}  // namespace brisko
