// The vault through the real program, on real files: `brisko call` runs and
// the program headless on loopback. A deleted last business, a lost
// registry, a business that no longer reads, PIN guessing, and saves that
// the disk refuses.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "core/json.hpp"
#include "core/vault/vault_crypto.hpp"
#include "core/vault/vault_format.hpp"
#include "host_process.hpp"
#include "platform/storage/device_storage.hpp"
#include "running_host.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // ChildProcess, RunningHost and the HTTP helpers
using namespace std::chrono_literals;

// One `brisko call --data-dir` run: its exit code, standard output and error.
struct CallRun {
  int code = -1;
  std::string out, err;
  // The answers, one JSON value per line.
  std::vector<Json> answers() const {
    std::vector<Json> all;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) all.push_back(parseJson(line).value());
    return all;
  }
};

struct HostVault : ::testing::Test {
  fs::path data = makeTempDir("brisko-vault-data");
  fs::path db = data / "brisko.db";
  void TearDown() override { fs::remove_all(data); }

  CallRun call(const std::vector<std::string>& words) const {
    std::vector<std::string> argv = {BRISKO_BINARY, "call", "--data-dir", data.string()};
    argv.insert(argv.end(), words.begin(), words.end());
    ChildProcess p(argv);
    CallRun r;
    while (auto l = p.readLine(std::chrono::seconds(60))) r.out += *l + "\n";
    r.err = p.errorText();
    r.code = p.waitExit(std::chrono::seconds(60)).value_or(-1);
    return r;
  }
  // The id a run's answer gave (setupPin, createBusiness).
  static std::string idOf(const CallRun& r, size_t answer = 0) { return r.answers().at(answer).get<std::string>(); }
  static std::string args(const Json& list) { return toJsonText(list); }
};

// Deleting the only business leaves a vault that the PIN still opens, and a
// business can be added to it; set-up still refuses to start another.
TEST_F(HostVault, AfterTheLastBusinessIsDeletedThePinOpensTheVaultAndABusinessCanBeAdded) {
  const CallRun made = call({"setupPin", args({"482913", {{"name", "Only Shop"}}})});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::string id = idOf(made);
  const CallRun deleted = call({"unlock", args({"482913"}), "deleteBusiness", args({id, "482913"})});
  ASSERT_EQ(deleted.code, 0) << deleted.err;

  const CallRun setup = call({"setupPin", args({"111111", Json::object()})});
  EXPECT_EQ(setup.code, 2);
  EXPECT_EQ(setup.err, "A vault already exists on this device.\n");
  const CallRun reopened = call({"unlock", args({"111111"}), "unlock", args({"482913"}), "createBusiness",
                                 args({{{"name", "Second Start"}}}), "getState", args(Json::array({Json::array({"businesses", "locked"})}))});
  ASSERT_EQ(reopened.code, 0) << reopened.err;
  const auto answers = reopened.answers();
  EXPECT_EQ(answers.at(0), false);
  EXPECT_EQ(answers.at(1), true);
  EXPECT_EQ(answers.at(3)["locked"], false);
  ASSERT_EQ(answers.at(3)["businesses"].size(), 1u);
  EXPECT_EQ(answers.at(3)["businesses"][0]["name"], "Second Start");
  const CallRun later = call({"unlock", args({"482913"}), "getState", args({{"business"}})});
  ASSERT_EQ(later.code, 0) << later.err;
  EXPECT_EQ(later.answers().at(1)["business"]["name"], "Second Start");
}

// With the registry row damaged the businesses are listed again from their
// records, set-up refuses to write a new vault over them, and the PIN opens
// them with their names.
// Opening a business runs the steps that follow an opening: the buyers of
// its bills are brought into the khata once, and the business says so.
TEST_F(HostVault, OpeningABusinessWithBillsMarksItsBuyersBroughtIn) {
  const CallRun made = call({"setupPin", args({"482913", {{"name", "Old Shop"}}}), "addSale",
                             args({{{"customer", "Ravi"}, {"amount", 100}, {"mode", "cash"},
                                    {"lines", {{{"name", "Soap"}, {"qty", 1}, {"price", 100}}}}}})});
  ASSERT_EQ(made.code, 0) << made.err;
  const CallRun opened = call({"unlock", args({"482913"}), "getState", args({{"business"}})});
  ASSERT_EQ(opened.code, 0) << opened.err;
  const std::string today = opened.answers().back()["business"].value("buyersImported", "");
  EXPECT_EQ(today.size(), 10u) << opened.out;
}

TEST_F(HostVault, ADamagedRegistryIsRebuiltAndSetUpRefuses) {
  const CallRun made = call({"setupPin", args({"111111", {{"name", "Shop One"}}}), "createBusiness",
                             args({{{"name", "Shop Two"}}}), "createBusiness", args({{{"name", "Shop Three"}}})});
  ASSERT_EQ(made.code, 0) << made.err;
  DeviceStorage::open(db.string()).value()->setKv(vaultkeys::kRegistry, R"({"salt":"q1w2","businesses":[{"id")");

  const CallRun setup = call({"setupPin", args({"999999", Json::object()})});
  EXPECT_EQ(setup.code, 2);
  EXPECT_EQ(setup.err, "A vault already exists on this device.\n");
  const CallRun opened = call({"getState", args(Json::array({Json::array({"hasVault", "businesses"})})), "unlock", args({"111111"}), "getState",
                               args({{"businesses"}})});
  ASSERT_EQ(opened.code, 0) << opened.err;
  const auto answers = opened.answers();
  EXPECT_EQ(answers.at(0)["hasVault"], true);
  EXPECT_EQ(answers.at(0)["businesses"].size(), 3u);
  EXPECT_EQ(answers.at(1), true);
  std::set<std::string> names;
  for (const auto& e : answers.at(2)["businesses"]) names.insert(e["name"].get<std::string>());
  EXPECT_EQ(names, (std::set<std::string>{"Shop One", "Shop Two", "Shop Three"}));
}

// A business that opens with the PIN but whose contents no longer read (here
// nested deeper than the reader takes) says it is damaged; a wrong PIN still
// answers false.
TEST_F(HostVault, ABusinessThatDoesNotReadBackSaysItIsDamagedNotWrongPin) {
  const CallRun made = call({"setupPin", args({"246810", {{"name", "Sharma Stores"}}})});
  ASSERT_EQ(made.code, 0) << made.err;
  {
    auto storage = DeviceStorage::open(db.string()).value();
    const std::string key = vaultkeys::vaultKey(idOf(made));
    Json record = parseJson(*storage->getVault(key)).value();
    const std::string deep = R"({"business":{"name":"Sharma Stores"},"tasks":)" + std::string(1001, '[') +
                             std::string(1001, ']') + "}";
    VaultCrypto vc;
    record["owner"] = vc.encryptVault("246810", record["salt"].get<std::string>(), deep)->toJson();
    storage->setVault(key, toJsonText(record));
  }
  const CallRun wrong = call({"unlock", args({"135790"})});
  EXPECT_EQ(wrong.code, 0) << wrong.err;
  EXPECT_EQ(wrong.out, "false\n");
  const CallRun right = call({"unlock", args({"246810"}), "getState", args({{"locked"}})});
  EXPECT_EQ(right.code, 2);
  EXPECT_EQ(right.out, "");
  EXPECT_EQ(right.err, "Your PIN is right, but the stored data of Sharma Stores is damaged, so it cannot be opened.\n");
}

// Wrong PINs are counted in the device database across runs, and the business
// that opens next shows each of them in its activity log.
TEST_F(HostVault, WrongPinsAreCountedAcrossRunsAndShownInTheActivityLog) {
  ASSERT_EQ(call({"setupPin", args({"482913", {{"name", "Verma Stores"}}})}).code, 0);
  std::vector<std::string> words;
  for (int i = 0; i < 6; ++i) words.insert(words.end(), {"unlock", args({"000000"})});
  const CallRun guessing = call(words);
  ASSERT_EQ(guessing.code, 0) << guessing.err;
  EXPECT_EQ(guessing.out, "false\nfalse\nfalse\nfalse\nfalse\nfalse\n");
  {
    auto kept = DeviceStorage::open(db.string()).value()->getKv(vaultkeys::kUnlockFailures);
    ASSERT_TRUE(kept);
    const Json failures = parseJson(*kept).value();
    EXPECT_EQ(failures["inRow"], 6);
    EXPECT_EQ(failures["times"].size(), 6u);
  }
  const CallRun opened = call({"unlock", args({"482913"}), "auditView", args({{{"module", "security"}}})});
  ASSERT_EQ(opened.code, 0) << opened.err;
  EXPECT_EQ(opened.answers().at(0), true);
  const Json view = opened.answers().at(1);
  size_t shown = 0;
  for (const auto& e : view["entries"])
    if (e["action"] == "security.unlock_failed") {
      ++shown;
      EXPECT_EQ(e["view"]["summary"].get<std::string>().rfind("Wrong PIN at the lock screen on ", 0), 0u);
      EXPECT_EQ(e["outcome"], "failure");
    }
  EXPECT_EQ(shown, 6u) << toJsonText(view);
  // The right PIN started the count again.
  EXPECT_FALSE(DeviceStorage::open(db.string()).value()->getKv(vaultkeys::kUnlockFailures));
}

// Holds the device database's write lock from outside the program, as another
// program (or a disk that refuses writes) would, until release().
class HeldDatabase {
 public:
  explicit HeldDatabase(const fs::path& db) {
    std::promise<void> held;
    auto taken = held.get_future();
    holder_ = std::thread([this, db, &held] {
      auto storage = DeviceStorage::open(db.string()).value();
      (void)storage->transaction([&] {
        const WriteFailure put = storage->setKv("test.holder", "1");
        held.set_value();
        release_.get_future().wait();
        return put;
      });
    });
    taken.wait();
  }
  ~HeldDatabase() { release(); }
  void release() {
    if (!holder_.joinable()) return;
    release_.set_value();
    holder_.join();
  }

 private:
  std::promise<void> release_;
  std::thread holder_;
};

// While the database refuses the program's writes, a save says why in the
// state and in the log, edits stay in memory, lock refuses with a sentence,
// and once writes go through again the lock saves everything.
TEST_F(HostVault, SavesTheDiskRefusesAreReportedAndLockKeepsTheChanges) {
  const fs::path site = makeTempDir("brisko-site");
  writeFile(site / "index.html", "<!doctype html>");
  std::string id;
  {
    RunningHost h(site, {}, std::nullopt, data);
    ASSERT_FALSE(h.token.empty());
    const auto callJson = [&](const std::string& op, const Json& list) {
      return parseJson(h.call(toJsonText(Json{{"op", op}, {"args", list}})).body).value();
    };
    callJson("checkVault", Json::array());
    id = callJson("setupPin", {"135790", {{"name", "Shop One"}}})["result"].get<std::string>();
    callJson("addIngredient", {{{"name", "Jeera"}}});
    EXPECT_EQ(callJson("flushSave", Json::array())["result"], true);

    HeldDatabase held(db);
    EXPECT_EQ(callJson("addIngredient", {{{"name", "Haldi"}}})["ok"], true);
    EXPECT_EQ(callJson("flushSave", Json::array())["result"], false);
    EXPECT_EQ(callJson("getState", {{"saveFailure"}})["result"]["saveFailure"],
              "Your latest changes are not saved: database is locked.");
    EXPECT_NE(h.log().find("] business " + id + " could not be saved: database is locked"), std::string::npos)
        << h.log();
    const Json refused = callJson("lock", Json::array());
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["error"], std::string("Your latest changes could not be saved (database is locked). ") +
                                    "Brisko stays open so they are not lost: free some space and try again, or "
                                    "lock anyway and lose them.");
    EXPECT_EQ(callJson("getState", {{"locked"}})["result"]["locked"], false);

    held.release();
    EXPECT_EQ(callJson("lock", Json::array())["ok"], true);
    EXPECT_NE(h.log().find("] business " + id + " saved again"), std::string::npos) << h.log();
    h.process->signal(SIGTERM);
    ASSERT_EQ(h.process->waitExit(), 0);
  }
  const CallRun reopened = call({"unlock", args({"135790"}), "exportPlain"});
  ASSERT_EQ(reopened.code, 0) << reopened.err;
  const Json exported = parseJson(reopened.answers().at(1).get<std::string>()).value();
  EXPECT_EQ(exported["data"]["ingredients"].size(), 2u);
  fs::remove_all(site);
}

// Ending the program while its last save could not be written says so in the log.
TEST_F(HostVault, EndingWithUnsavedChangesIsLogged) {
  const fs::path site = makeTempDir("brisko-site");
  writeFile(site / "index.html", "<!doctype html>");
  RunningHost h(site, {}, std::nullopt, data);
  ASSERT_FALSE(h.token.empty());
  h.call(R"({"op":"checkVault"})");
  const Json made = parseJson(h.call(R"({"op":"setupPin","args":["135790",{"name":"Shop One"}]})").body).value();
  const std::string id = made["result"].get<std::string>();
  HeldDatabase held(db);
  h.call(R"({"op":"addIngredient","args":[{"name":"Haldi"}]})");
  h.process->signal(SIGTERM);
  ASSERT_EQ(h.process->waitExit(std::chrono::seconds(30)), 0);
  held.release();
  EXPECT_NE(h.log().find("] exiting with unsaved changes to business " + id + ": database is locked"),
            std::string::npos)
      << h.log();
  fs::remove_all(site);
}

}  // namespace
}  // namespace brisko
