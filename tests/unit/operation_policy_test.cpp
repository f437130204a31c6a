// Every operation the page can call, called as a locked device, as the owner
// and as staff members with and without rights: each gets the answer its
// declared policy promises, and a change refused while locked leaves the
// stored business as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bridge/registry.hpp"
#include "core/lists.hpp"
#include "core/session.hpp"
#include "core/vault/vault_crypto.hpp"
#include "device_fixture.hpp"
#include "shape_sample.hpp"
#include "vault_device.hpp"

namespace brisko {
namespace {

// Must differ from whatever the sample arguments hold: the owner's walk expects operations that
// ask for the secret to find it wrong.
constexpr const char* kPin = "482913";

Json sample(const Shape& shape) { return testing::sampleOf(shape, "walk"); }

// One value for each declared parameter, in declared order, so that a call gets past the argument
// check and its answer speaks of the policy.
Json sampleArgs(const Operation& op) {
  Json args = Json::array();
  for (const ParamSpec& p : op.params) args.push_back(sample(p.shape));
  return args;
}

// The refusals that come from a policy. The wrong secret is left out on purpose, since the owner
// can meet that one and it is checked by itself.
const std::set<std::string>& refusals() {
  static const std::set<std::string> all = {kRefusedLocked,     kRefusedNoBusiness,      kRefusedOwnerOnly,
                                            kRefusedNoRight,    kRefusedWindowOnly,      kRefusedCommandLineOnly};
  return all;
}

struct PolicyWalk : FolderTest {
  std::filesystem::path file = dir / "brisko.db";

  // Calls `op` as the page does and waits out any pause it takes.
  static Result<Json> callAsPage(VaultDevice& d, const Operation& op, const Json& args) {
    // The context names no caller, and operations meant for the command line are refused on it.
    OpContext ctx{d.store, d.vault.get(), d.storage.get()};
    std::optional<Result<Json>> answer;
    operations().callAsync(ctx, op.name, args, [&](Result<Json> r) { answer = std::move(r); });
    // The answer may come during the call or later from a timer. The loop moves the test's own
    // timers on by at most 100 steps of 100, so pauses cost no real waiting.
    for (int i = 0; i < 100 && !answer; ++i) d.timers.advance(100);
    // An operation that stays silent gets an error that equals none of the refusals, so a test
    // expecting a particular one fails.
    return answer.value_or(Error{"no answer"});
  }

  static std::vector<const Operation*> pageOperations() {
    std::vector<const Operation*> out;
    for (const Operation* op : operations().all())
      if (op->policy.onlyFrom() != Caller::CommandLine) out.push_back(op);
    return out;
  }

  // A device with one business holding an item, saved.
  std::string setUp(VaultDevice& d) {
    // The tests call this by hand; it is not the framework's SetUp. It returns a value, so it can
    // use EXPECT but not ASSERT.
    const std::string bizId = d.vault->setupPin(kPin, {{"name", "Walk Traders"}}).value();
    addRecord(d.store, "expenses", "exp", {{"amount", 50}, {"category", "Tea"}});
    EXPECT_TRUE(d.store.flushSave());
    return bizId;
  }
};

TEST_F(PolicyWalk, ALockedDeviceRefusesEveryBusinessOperationAndKeepsTheStoredBusiness) {
  VaultDevice d(file);
  const std::string bizId = setUp(d);
  ASSERT_TRUE(d.vault->lock().ok());
  // Read after locking, so that anything the lock itself writes is already part of the copy
  // compared at the end.
  const std::optional<std::string> stored = d.storage->getVault("tandora.vault." + bizId);
  ASSERT_TRUE(stored);

  for (const Operation* op : pageOperations()) {
    auto answer = callAsPage(d, *op, sampleArgs(*op));
    // Business operations must give the locked refusal itself, not just fail. Others may fail for
    // reasons of their own, but not because the sample call broke their contract.
    if (op->policy.reach() == Policy::Reach::Business) {
      ASSERT_FALSE(answer.ok()) << op->name << " answered while locked";
      EXPECT_EQ(answer.error(), kRefusedLocked) << op->name;
    } else if (!answer.ok()) {
      EXPECT_EQ(answer.error().find("does not match its contract"), std::string::npos) << answer.error();
    }
    if (d.state().value("locked") == false) {  // a device operation that opened it (none should)
      ASSERT_TRUE(d.vault->lock().ok());
    }
  }
  EXPECT_TRUE(d.locked());
  EXPECT_EQ(d.storage->getVault("tandora.vault." + bizId), stored);
}

TEST_F(PolicyWalk, TheOwnerIsRefusedNothingButAWrongSecret) {
  VaultDevice d(file);
  setUp(d);
  for (const Operation* op : pageOperations()) {
    auto answer = callAsPage(d, *op, sampleArgs(*op));
    // A negative index means the operation asks for no owner secret. Where it does, the sample
    // value is wrong and must be answered as such, even in the owner's own session.
    if (op->policy.ownerSecretArg() >= 0) {
      ASSERT_FALSE(answer.ok()) << op->name;
      EXPECT_EQ(answer.error(), kRefusedWrongSecret) << op->name;
    } else if (!answer.ok()) {
      EXPECT_EQ(refusals().count(answer.error()), 0u) << op->name << ": " << answer.error();
      EXPECT_EQ(answer.error().find("does not match its contract"), std::string::npos) << answer.error();
    }
    // Some operations lock or leave the business; open it again for the next.
    if (!businessOpen(d.state())) {
      // Unlocking comes first, and it may still leave no business open; then the first business
      // listed, the one made by setUp, is opened. Without this, later operations would be refused
      // for the state an earlier one left.
      if (d.locked()) {
        ASSERT_TRUE(d.vault->unlock(kPin).opened()) << "after " << op->name;
      }
      if (!businessOpen(d.state()))
        (void)d.vault->switchBusiness(d.state().value("businesses")[0]["id"].get<std::string>());
      ASSERT_TRUE(businessOpen(d.state())) << "after " << op->name;
    }
  }
}

// What a staff session is refused follows from each policy alone.
std::optional<std::string> expectedForStaff(const Policy& p, const std::vector<std::string>& perms) {
  // Worked out here apart from the registry, so the two can disagree. Pure operations are open to
  // any session. For one that needs "sales", an empty list of rights gives kRefusedNoRight and a
  // list holding "sales" gives no refusal.
  if (p.reach() == Policy::Reach::Pure) return std::nullopt;
  switch (p.access().who) {
    case Access::Who::Anyone: return std::nullopt;
    case Access::Who::Owner: return std::string(kRefusedOwnerOnly);
    case Access::Who::Right:
      if (std::find(perms.begin(), perms.end(), p.access().right) != perms.end()) return std::nullopt;
      return std::string(kRefusedNoRight);
  }
  return std::nullopt;
}

TEST_F(PolicyWalk, AStaffSessionIsRefusedExactlyWhatItsRightsDoNotOpen) {
  std::string bizId, businessKey;
  {
    // The owner's device is used just to make the business and is closed before the staff devices
    // open the same file.
    VaultDevice owner(file);
    bizId = setUp(owner);
    ASSERT_TRUE(owner.vault->lock().ok());
    const Json record = owner.record(bizId);
    VaultCrypto vc;
    // The PIN and the record's salt open the owner's wrapped keys. The business key split from
    // them is what a staff copy is opened with, in place of the PIN.
    auto joined = vc.decryptVault(kPin, record["salt"].get<std::string>(), *CipherText::from(record["ownerWrap"]));
    ASSERT_TRUE(joined);
    businessKey = splitKeys(*joined).sk;
  }
  std::vector<std::string> everyRight;
  for (const auto& m : modulesList()) everyRight.push_back(m["key"].get<std::string>());
  // The two extremes: with no rights, operations that need one must be refused; with all of them,
  // what remains refused is the owner's.
  for (const std::vector<std::string>& perms : {std::vector<std::string>{}, everyRight}) {
    SCOPED_TRACE(perms.empty() ? "without rights" : "with every right");
    VaultDevice d(file);
    const Json session = {{"kind", "staff"}, {"staffId", "st_1"}, {"name", "Ravi"}, {"perms", perms}};
    ASSERT_TRUE(d.vault->openStaffCopy(bizId, businessKey, session));
    for (const Operation* op : pageOperations()) {
      auto answer = callAsPage(d, *op, sampleArgs(*op));
      const auto expected = expectedForStaff(op->policy, perms);
      if (expected) {
        ASSERT_FALSE(answer.ok()) << op->name << " answered a staff session";
        EXPECT_EQ(answer.error(), *expected) << op->name;
      } else if (!answer.ok()) {
        EXPECT_EQ(refusals().count(answer.error()), 0u) << op->name << ": " << answer.error();
      }
      // An operation may close the business or end the staff session. Going on without reopening
      // the copy would test the remaining operations as the owner or with nothing open.
      if (isOwnerSession(d.state()) || !businessOpen(d.state())) {
        ASSERT_TRUE(d.vault->openStaffCopy(bizId, businessKey, session)) << "after " << op->name;
      }
    }
  }
}

TEST_F(PolicyWalk, CommandLineOperationsAreRefusedToThePage) {
  VaultDevice d(file);
  // The business is open and the session is the owner's, so neither a lock nor a missing right can
  // be the cause of the refusal; it must come from who is calling.
  setUp(d);
  for (const Operation* op : operations().all()) {
    if (op->policy.onlyFrom() != Caller::CommandLine) continue;
    auto answer = callAsPage(d, *op, sampleArgs(*op));
    ASSERT_FALSE(answer.ok()) << op->name;
    EXPECT_EQ(answer.error(), kRefusedCommandLineOnly) << op->name;
  }
}

}  // namespace
}  // namespace brisko
