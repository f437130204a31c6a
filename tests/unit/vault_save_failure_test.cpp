// A disk that refuses the business's saves, through the operations as the
// page calls them: the sentence is in the state at once, the log hears of it
// once, and neither locking, switching nor adding a business throws the
// unsaved changes away until a save goes through or the owner chooses to
// lose them.
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/lists.hpp"
#include "device_fixture.hpp"
#include "faulty_storage.hpp"
#include "vault_device.hpp"

namespace brisko {
namespace {

struct SaveFailure : FolderTest {
  std::filesystem::path file = dir / "brisko.db";
};

// One start of the program over a disk the test can make fail.
struct FailingDevice {
  FaultyStorage* disk;
  VaultDevice d;
  std::vector<std::string> log;
  explicit FailingDevice(const std::filesystem::path& file)
      : FailingDevice(std::make_unique<FaultyStorage>(DeviceStorage::open(file.string()).value())) {}
  explicit FailingDevice(std::unique_ptr<FaultyStorage> faulty) : disk(faulty.get()), d(std::move(faulty)) {
    d.store.setLog([this](const std::string& line) { log.push_back(line); });
  }
  // Without a save thread every operation, flushSave too, answers before it returns.
  Result<Json> call(const std::string& op, Json args = Json::array()) {
    OpContext ctx{d.store, d.vault.get(), d.storage.get()};
    Result<Json> answer = Error{op + " gave no answer"};
    operations().callAsync(ctx, op, args, [&answer](Result<Json> r) { answer = std::move(r); });
    return answer;
  }
  size_t ingredients() const { return d.state().list("ingredients")->size(); }
};

TEST_F(SaveFailure, ChangesThatCouldNotBeSavedKeepTheBusinessOpenUntilASaveGoesThrough) {
  const struct {
    WriteFailure failure;
    const char* reason;
    bool full;
  } disks[] = {
      {WriteFailure::Full, "database or disk is full (injected)", true},
      {WriteFailure::Other, "disk I/O error (injected)", false},
  };
  for (const auto& disk : disks) {
    SCOPED_TRACE(disk.reason);
    std::filesystem::remove(file);
    std::string first, second;
    {
      FailingDevice f(file);
      first = f.d.vault->setupPin("135790", {{"name", "Shop One"}}).value();
      second = f.d.vault->createBusiness({{"name", "Shop Two"}}, false).value();
      ASSERT_TRUE(f.call("addIngredient", {{{"name", "Jeera"}}}).ok());
      f.disk->failWritesFrom(1, disk.failure);
      EXPECT_EQ(f.call("flushSave").value(), false);
      EXPECT_EQ(f.d.state().value("saveFailure"), std::string("Your latest changes are not saved: ") + disk.reason + ".");
      EXPECT_EQ(f.d.state().value("storageFull"), disk.full);
      // Edits still go into the open business; the journal cannot take them
      // either, so the whole business is tried at once; the log says each once.
      ASSERT_TRUE(f.call("addIngredient", {{{"name", "Haldi"}}}).ok());
      EXPECT_EQ(f.call("flushSave").value(), false);
      EXPECT_EQ(f.log, (std::vector<std::string>{
                           "business " + second + " could not be saved: " + disk.reason,
                           "business " + second + ": a change could not be written to the journal; saving the business now"}));

      const std::string refusal = std::string("Your latest changes could not be saved (") + disk.reason + "). ";
      const struct {
        const char* op;
        Json args;
        std::string says;
      } leaving[] = {
          {"lock", Json::array(), refusal + kLockKeepsUnsaved},
          {"lock", {false}, refusal + kLockKeepsUnsaved},
          {"switchBusiness", {first}, refusal + "Free some space and try again before switching."},
          {"createBusiness", {{{"name", "Shop Three"}}}, refusal + "Free some space and try again before adding a business."},
      };
      for (const auto& l : leaving) {
        auto refused = f.call(l.op, l.args);
        ASSERT_FALSE(refused.ok()) << l.op;
        EXPECT_EQ(refused.error(), l.says);
        EXPECT_FALSE(f.d.locked());
        EXPECT_EQ(f.d.state().value("activeBizId"), second);
        EXPECT_EQ(f.ingredients(), 2u);
      }
      // Space again: the lock saves, and the log says so.
      f.disk->heal();
      ASSERT_TRUE(f.call("lock").ok());
      EXPECT_TRUE(f.d.locked());
      EXPECT_EQ(f.d.state().value("saveFailure"), nullptr);
      EXPECT_EQ(f.log.back(), "business " + second + " saved again");
    }
    VaultDevice again(file);
    ASSERT_TRUE(again.vault->unlock("135790").opened());
    EXPECT_EQ(again.state().value("activeBizId"), second);
    EXPECT_EQ(again.state().list("ingredients")->size(), 2u);
  }
}

// The owner may choose to lose what could not be saved: the lock goes
// through and the business opens again as last saved.
TEST_F(SaveFailure, LockingWithTheChoiceToDiscardLosesOnlyWhatCouldNotBeSaved) {
  std::string id;
  {
    FailingDevice f(file);
    id = f.d.vault->setupPin("135790", {{"name", "Shop One"}}).value();
    ASSERT_TRUE(f.call("addIngredient", {{{"name", "Jeera"}}}).ok());
    EXPECT_EQ(f.call("flushSave").value(), true);
    f.disk->failWritesFrom(1, WriteFailure::Full);
    ASSERT_TRUE(f.call("addIngredient", {{{"name", "Haldi"}}}).ok());
    EXPECT_EQ(f.call("flushSave").value(), false);
    ASSERT_TRUE(f.call("lock", {true}).ok());
    EXPECT_TRUE(f.d.locked());
    EXPECT_EQ(f.d.state().value("saveFailure"), nullptr);
    EXPECT_TRUE(f.d.state().list("ingredients")->empty());
  }
  VaultDevice again(file);
  ASSERT_TRUE(again.vault->unlock("135790").opened());
  ASSERT_EQ(again.state().list("ingredients")->size(), 1u);
  EXPECT_EQ((*again.state().list("ingredients"))[0]->at("name"), "Jeera");
}

}  // namespace
}  // namespace brisko
