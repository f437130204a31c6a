// The real program killed at a random moment while it changes the owner PIN:
// after the restart every business opens with one PIN, the old or the new,
// never some with each. The run prints its seed; BRISKO_KILL_SEED=<seed>
// runs the same kill moments again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "core/json.hpp"
#include "program_on_folder.hpp"

namespace brisko {
namespace {

using namespace testing;  // RunningHost and the HTTP helpers
using std::chrono::milliseconds;

constexpr int kRounds = 50;

// A payment QR image as a data address: about a megabyte.
std::string qrImage() { return "data:image/png;base64," + std::string(1 << 20, 'Q'); }

// One start of the program on the data folder, called as the page calls it.
struct Program : ProgramOnFolder {
  using ProgramOnFolder::ProgramOnFolder;

  std::vector<std::string> businessIds() {
    const Json state = call("getState", Json::array({Json::array({"businesses"})}));
    std::vector<std::string> ids;
    for (const auto& entry : state.value("businesses", Json::array())) ids.push_back(textField(entry, "id"));
    return ids;
  }

  // The PIN that opens every one of `ids`: `pin`, or `next` when a change to
  // it went through. Empty (and a failure) when a business opens with neither
  // or not with the PIN that opened the first. The last business stays open.
  std::string pinOpeningAll(const std::vector<std::string>& ids, const std::string& pin, const std::string& next) {
    call("selectLockBusiness", Json::array({ids[0]}));
    std::string opening;
    for (const std::string& tried : {pin, next})
      if (opening.empty() && !tried.empty() && call("unlock", Json::array({tried})) == true) opening = tried;
    if (opening.empty()) {
      ADD_FAILURE() << ids[0] << " opens with neither " << pin << " nor " << next;
      return "";
    }
    // Moving to a business opens its record with the PIN in memory.
    for (size_t i = 1; i < ids.size(); ++i)
      if (call("switchBusiness", Json::array({ids[i]})) != true) {
        ADD_FAILURE() << ids[i] << " does not open with " << opening << ", which opens " << ids[0];
        return "";
      }
    return opening;
  }

  // Sends the change without waiting for its answer, waits `delay`, and kills the program.
  void changePinAndKillAfter(const std::string& pin, const std::string& next, milliseconds delay) {
    const int fd = connectTo(host.port);
    ASSERT_GE(fd, 0);
    const std::string request =
        requestText("POST", "/api/call", host.host(),
                    {"Authorization: Bearer " + host.token, "Content-Type: application/json"},
                    callBody("changeOwnerPinWithCurrent", {pin, next}));
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(delay);
    host.process->signal(SIGKILL);
    EXPECT_EQ(host.process->waitExit(), 128 + SIGKILL);
    ::close(fd);
  }
};

TEST(PinChangeKill, AKillAnywhereInAPinChangeLeavesEveryBusinessOnOnePin) {
  const uint64_t seed = killSeed();
  std::cout << "BRISKO_KILL_SEED=" << seed << std::endl;
  SCOPED_TRACE("BRISKO_KILL_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  const Folder site{makeTempDir("brisko-site")}, data{makeTempDir("brisko-data")};
  writeFile(site.path / "index.html", "<!doctype html><title>Brisko</title>");

  std::string pin = "123456";
  milliseconds span{};  // from the change's request to its answer
  {
    Program p(site.path, data.path);
    ASSERT_FALSE(p.host.token.empty());
    p.call("checkVault");
    p.call("setupPin", {pin, {{"name", "Shop One"}}});
    // One shop carries its payment QR image, so its record is megabytes, as
    // real ones are, and writing it takes a stretch of time a kill can fall in.
    p.call("createBusiness", {{{"name", "Shop Two"}, {"qrImage", qrImage()}}, false});
    p.call("createBusiness", {{{"name", "Shop Three"}}, false});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(p.call("changeOwnerPinWithCurrent", {pin, "234567"}), Json({{"ok", true}}));
    span = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    pin = "234567";
  }
  // Kills fall anywhere from before the request arrives to after the answer;
  // every other one in the last fifth before the answer, where the writes are
  // (the pause, opening and encrypting come first).
  std::uniform_int_distribution<int64_t> anywhere(0, span.count() * 5 / 4);
  std::uniform_int_distribution<int64_t> nearTheAnswer(span.count() * 4 / 5, span.count() + 10);
  std::uniform_int_distribution<int> pins(100000, 999999);

  std::string next;  // the PIN of the change killed last round
  for (int round = 0; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Program p(site.path, data.path);
    ASSERT_FALSE(p.host.token.empty());
    p.call("checkVault");
    std::vector<std::string> ids = p.businessIds();
    ASSERT_EQ(ids.size(), 3u);
    // Each round another business is the open one during the change.
    std::rotate(ids.begin(), ids.begin() + round % 3, ids.end());
    pin = p.pinOpeningAll(ids, pin, next);
    ASSERT_FALSE(pin.empty());
    if (round == kRounds) break;
    do next = std::to_string(pins(random));
    while (next == pin);
    p.changePinAndKillAfter(pin, next, milliseconds(round % 2 ? nearTheAnswer(random) : anywhere(random)));
  }
}

}  // namespace
}  // namespace brisko
