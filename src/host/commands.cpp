/*
 * Runs operations, or writes the page's contract files, straight from the command line. A call
 * line is parsed completely into steps before a store is opened, so a malformed line changes
 * nothing. The main thread then hands the steps to a core loop one at a time and waits for each
 * answer. The contract command starts no core; it builds its texts from the registered operations
 * and then replaces the generated files in the folder.
 */
#include "host/commands.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "bridge/contract_files.hpp"
#include "bridge/core_loop.hpp"
#include "bridge/registry.hpp"
#include "platform/single_instance.hpp"

namespace brisko {

namespace {

constexpr const char* kCallUsage =
    "Usage: brisko call [--data-dir DIR] <operation> ['<json array of arguments>'] [<operation> ['<json>'] ...]\n";

struct Step {
  std::string op;
  // Stays an empty array when no JSON follows the name, so the operation is called without
  // arguments.
  Json args = Json::array();
};

struct CallLine {
  std::filesystem::path dataDir;
  std::vector<Step> steps;
};

Result<CallLine> parseCallLine(int argc, char** argv) {
  CallLine line;
  int i = 2;
  // Recognised only as the first word after "call". Ten matching characters mean index 10 can be
  // read; at worst it is the terminating zero.
  if (i < argc && std::strncmp(argv[i], "--data-dir", 10) == 0) {
    if (argv[i][10] == '=') {
      line.dataDir = argv[i] + 11;
      i += 1;
    } else if (argv[i][10] == '\0' && i + 1 < argc) {
      line.dataDir = argv[i + 1];
      i += 2;
    } else {
      return Error{"--data-dir needs a folder."};
    }
  }
  for (; i < argc; ++i) {
    // A leading "[" is what tells arguments from a name: x [1] y becomes x with [1] and y with [].
    // A second array after the same name replaces the first.
    if (argv[i][0] == '[') {
      if (line.steps.empty()) return Error{"The arguments come after the operation's name."};
      auto parsed = parseJson(argv[i]);
      if (!parsed.ok()) return Error{"The arguments are not valid JSON: " + parsed.error()};
      line.steps.back().args = std::move(parsed).value();
      continue;
    }
    line.steps.push_back({argv[i]});
  }
  if (line.steps.empty()) return Error{"Name an operation to run."};
  return line;
}

// One operation on the core loop, from this (main) thread.
Result<Json> callOn(CoreLoop& core, const Step& step) {
  // The posted work refers to this frame's locals, which stay alive because get() blocks until the
  // reply has set the promise. Calling this on the core's own thread would therefore wait forever.
  std::promise<Result<Json>> answer;
  boost::asio::post(core.context(), [&] {
    core.callAsync(step.op, step.args, [&answer](Result<Json> r) { answer.set_value(std::move(r)); });
  });
  return answer.get_future().get();
}

}  // namespace

int runCallCommand(int argc, char** argv) {
  auto line = parseCallLine(argc, argv);
  if (!line.ok()) {
    std::fprintf(stderr, "%s\n%s", line.error().c_str(), kCallUsage);
    return 2;
  }
  const CallLine& call = line.value();
  // Declared before the core, so it is destroyed after it and the folder stays claimed until the
  // core is gone.
  std::unique_ptr<SingleInstance> guard;
  if (!call.dataDir.empty()) {
    // The running program owns its data folder: two writers would undo each other's saves.
    guard = SingleInstance::acquire(call.dataDir);
    if (guard->role() == SingleInstance::Role::HandedOver) {
      std::fprintf(stderr, "Brisko is running on this data folder; close it before using brisko call on it.\n");
      return 2;
    }
  }
  // What the window's program would log (a save that failed) goes to standard error.
  CoreLoop core(
      nullptr, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
      call.dataDir.empty() ? std::filesystem::path() : call.dataDir / "brisko.db", Caller::CommandLine);
  if (auto opened = core.start(); !opened.ok()) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 2;
  }
  // The answer is dropped: a failed check does not keep the steps from running.
  if (!call.dataDir.empty()) (void)callOn(core, {"checkVault"});
  int status = 0;
  // The first failure ends the run, but answers already printed and changes made by earlier steps
  // remain.
  for (const Step& step : call.steps) {
    Result<Json> r = callOn(core, step);
    if (!r.ok()) {
      std::fprintf(stderr, "%s\n", r.error().c_str());
      status = 2;
      break;
    }
    std::string out = toJsonText(r.value());
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  core.stop();
  return status;
}

int runContractCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: brisko contract <folder>   (the page's web/src/lib/contract)\n");
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  // Generated before the folder is touched, so an error here leaves the old files in place.
  auto files = contractFiles(operations());
  if (!files.ok()) {
    std::fprintf(stderr, "%s\n", files.error().c_str());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    // The suffix has 7 characters, so "api.gen.ts" is removed while handwritten files such as
    // "api.ts" stay.
    const std::string name = entry.path().filename().string();
    if (name.size() > 7 && name.ends_with(".gen.ts")) std::filesystem::remove(entry.path(), ec);
  }
  for (const ContractFile& f : files.value()) {
    std::ofstream out(dir / f.name, std::ios::binary | std::ios::trunc);
    out << f.text;
    // Flushing first brings buffered write errors to light; a file that could not be opened fails
    // here too.
    if (!out.flush()) {
      std::fprintf(stderr, "Could not write %s.\n", (dir / f.name).string().c_str());
      return 2;
    }
  }
  std::printf("Wrote %zu contract files to %s.\n", files.value().size(), dir.string().c_str());
  return 0;
}

}  // namespace brisko
