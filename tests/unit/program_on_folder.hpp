#pragma once
// Test helper for the kill tests: the real program started on a data folder
// and called as the page calls it, and the seed their random kills follow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/json.hpp"
#include "running_host.hpp"

namespace brisko::testing {

// BRISKO_KILL_SEED=<n> runs the same kills again; otherwise a fresh seed.
inline uint64_t killSeed() {
  if (const char* given = std::getenv("BRISKO_KILL_SEED")) return std::strtoull(given, nullptr, 10);
  return std::random_device{}();
}

inline std::string callBody(const std::string& op, const Json& args) {
  return toJsonText(Json{{"op", op}, {"args", args}});
}

// One start of the program on the data folder.
struct ProgramOnFolder {
  RunningHost host;
  ProgramOnFolder(const std::filesystem::path& site, const std::filesystem::path& data)
      : host(site, {}, std::nullopt, data) {}

  // The operation's result; a failed call fails the test and gives null.
  Json call(const std::string& op, const Json& args = Json::array()) {
    const Reply reply = host.call(callBody(op, args));
    auto answer = parseJson(reply.body);
    if (!answer.ok() || answer.value().value("ok", false) != true) {
      ADD_FAILURE() << op << " " << args.dump() << " answered " << reply.status << " " << reply.body;
      return Json();
    }
    return answer.value()["result"];
  }
};

}  // namespace brisko::testing
