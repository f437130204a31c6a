// The encrypted vault through a real SQLite file: set-up, restart, unlock,
// PIN change, the staff copy and the business lifecycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "bridge/registry.hpp"
#include "core/lists.hpp"
#include "core/vault/labels.hpp"
#include "core/vault/vault.hpp"
#include "core/vault/vault_format.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/device_storage.hpp"
#include "faulty_storage.hpp"
#include "vault_device.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

using Device = VaultDevice;

struct VaultFixture : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("brisko-vault-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "brisko.db";
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  std::string fileBytes() {
    std::string all;
    for (const auto& p : fs::directory_iterator(dir)) {
      std::ifstream f(p.path(), std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      all += ss.str();
    }
    return all;
  }
};

// The page's check of the owner secret answers only after its pause, right
// or wrong, and a change of secret through the bridge waits the same.
TEST_F(VaultFixture, OwnerSecretChecksThroughTheBridgeAnswerAfterTheirPause) {
  Device d(file);
  ASSERT_TRUE(d.vault->setupPin("135790", {{"name", "Verma Stores"}}).ok());
  OpContext ctx{d.store, d.vault.get()};
  const struct {
    const char* op;
    Json args;
    Json answer;
  } cases[] = {
      {"verifyOwnerPin", {"000000"}, false},
      {"verifyOwnerPin", {"135790"}, true},
      {"changeOwnerPinWithCurrent", {"000000", "246802"}, {{"ok", false}, {"error", "Current PIN is incorrect."}}},
      {"changeOwnerPinWithCurrent", {"135790", "246802"}, {{"ok", true}}},
      {"verifyOwnerPin", {"246802"}, true},
  };
  for (const auto& c : cases) {
    std::optional<Result<Json>> got;
    operations().callAsync(ctx, c.op, c.args, [&got](Result<Json> r) { got = std::move(r); });
    d.timers.advance(299);
    EXPECT_FALSE(got.has_value()) << c.op << " " << c.args.dump();
    d.timers.advance(1);
    ASSERT_TRUE(got.has_value()) << c.op;
    ASSERT_TRUE(got->ok()) << got->error();
    EXPECT_EQ(got->value(), c.answer) << c.op << " " << c.args.dump();
  }
  // Without device storage the refusal comes at once.
  OpContext bare{d.store};
  std::optional<Result<Json>> got;
  operations().callAsync(bare, "verifyOwnerPin", {"135790"}, [&got](Result<Json> r) { got = std::move(r); });
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->ok());
}

TEST_F(VaultFixture, DataSurvivesARestartAndOnlyTheRightPinOpensIt) {
  std::string bizId;
  {
    Device d(file);
    EXPECT_EQ(d.state().value("hasVault"), false);
    auto id = d.vault->setupPin("123456", {{"name", "Sharma Kirana Stores"}});
    ASSERT_TRUE(id.ok()) << id.error();
    bizId = id.value();
    addRecord(d.store, "ingredients", "ing", {{"name", "Basmati chawal"}});
    ASSERT_TRUE(d.vault->lock().ok());
    EXPECT_TRUE(d.locked());
    EXPECT_TRUE(d.state().list("ingredients")->empty());  // nothing decrypted stays behind the lock
  }
  Device d(file);
  EXPECT_EQ(d.state().value("hasVault"), true);
  EXPECT_TRUE(d.locked());
  EXPECT_FALSE(d.vault->unlock("654321").opened());
  EXPECT_TRUE(d.locked());
  EXPECT_TRUE(d.state().list("ingredients")->empty());
  ASSERT_TRUE(d.vault->unlock("123456").opened());
  EXPECT_FALSE(d.locked());
  EXPECT_EQ(d.state().value("business")["name"], "Sharma Kirana Stores");
  ASSERT_EQ(d.state().list("ingredients")->size(), 1u);
  EXPECT_EQ((*d.state().list("ingredients"))[0]->at("name"), "Basmati chawal");
  EXPECT_EQ(d.state().value("session"), Json({{"kind", "owner"}}));
  // A page that loads while the business is being opened asks for the vault
  // check late: the open business stays open.
  d.vault->checkVault();
  EXPECT_FALSE(d.locked());
  EXPECT_EQ(d.state().list("ingredients")->size(), 1u);

  const Json record = d.record(bizId);
  EXPECT_EQ(record["v"], 2);
  for (const char* part : {"owner", "staff", "ownerWrap", "jw", "salt", "wraps"})
    EXPECT_TRUE(record.contains(part)) << part;
  const std::string onDisk = fileBytes();
  EXPECT_EQ(onDisk.find("Basmati"), std::string::npos);
  // Only the registry names the business (the lock screen lists names before unlock).
  EXPECT_EQ(toJsonText(record).find("Sharma Kirana"), std::string::npos);
  EXPECT_EQ(onDisk.find("123456"), std::string::npos);
}

TEST_F(VaultFixture, SecretRules) {
  const struct {
    const char* secret;
    bool pin, pass, open;
  } cases[] = {
      {"1234", false, false, true},          // an old vault's 4-digit PIN still opens
      {"123456", true, false, true},         {"1234567890123", false, false, true},  // 13 digits: a password-length text
      {"abcdefgh", false, true, true},       {"12345678", true, false, true},
      {"abc", false, false, false},          {"पासवर्ड१२३४", false, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pinRule(c.secret), c.pin) << c.secret;
    EXPECT_EQ(passRule(c.secret), c.pass) << c.secret;
    EXPECT_EQ(pinOpen(c.secret), c.open) << c.secret;
  }
  EXPECT_EQ(cleanPin("12a3-4567 8901234", false), "123456789012");
  Device d(file);
  auto refused = d.vault->setupPin("1234", Json::object());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "PIN must be 6–12 digits.");
  EXPECT_EQ(d.state().value("hasVault"), false);
}

TEST_F(VaultFixture, TheOldSingleBusinessLayoutMigratesAndOpensWithItsFourDigitPin) {
  {
    auto storage = DeviceStorage::open(file.string()).value();
    VaultCrypto vc;
    const std::string salt = newSalt();
    auto c = vc.encryptVault("1234", salt, R"({"business":{"name":"Old Shop"},"sales":[{"id":"sale_1","amount":50}]})");
    storage->setKv(vaultkeys::kOldMeta, toJsonText({{"salt", salt}}));
    storage->setKv(vaultkeys::kOldVault, toJsonText(c->toJson()));
  }
  Device d(file);
  EXPECT_EQ(d.state().value("activeBizId"), "biz_migrated");
  EXPECT_EQ(d.state().value("businesses")[0]["name"], "My Business");
  EXPECT_FALSE(d.storage->getKv(vaultkeys::kOldVault));
  ASSERT_TRUE(d.vault->unlock("1234").opened());
  EXPECT_EQ(d.state().value("business")["name"], "Old Shop");
  EXPECT_EQ(d.state().list("sales")->size(), 1u);
  EXPECT_FALSE(d.state().has("assets"));  // stored before assets existed
  EXPECT_TRUE(d.store.flushSave());
  EXPECT_EQ(d.record("biz_migrated")["v"], 2);  // every save writes the current format
  // The record is assembled piece by piece; it must read exactly as the JSON
  // writer would print the same record.
  const std::string text = *d.storage->getVault(vaultkeys::vaultKey("biz_migrated"));
  EXPECT_EQ(toJsonText(parseJson(text).value()), text);
}

TEST_F(VaultFixture, ARecordSealedWithTheOlderIterationCountOpensAndIsRewrittenAtTheNewOne) {
  std::string bizId;
  {
    Device d(file);
    bizId = d.vault->setupPin("246810", {{"name", "Gupta Traders"}}).value();
  }
  // Re-seal the owner copy as an older release did: 150,000 iterations.
  auto storage = DeviceStorage::open(file.string()).value();
  Json record = parseJson(*storage->getVault(vaultkeys::vaultKey(bizId))).value();
  const std::string salt = record["salt"];
  const auto key = crypto::pbkdf2Sha256(std::string(labels::kApp) + "246810",
                                        crypto::base64Decode(salt).value(), 150000, 32);
  const auto iv = crypto::randomBytes(12);
  const std::string snapshot = R"({"business":{"name":"Gupta Traders"},"products":[{"id":"p_1","name":"Atta"}]})";
  const auto sealed = crypto::aesGcmEncrypt(key, iv, crypto::toBytes(snapshot)).value();
  record["owner"] = {{"iv", crypto::base64Encode(iv)}, {"data", crypto::base64Encode(sealed)}};
  storage->setVault(vaultkeys::vaultKey(bizId), toJsonText(record));
  storage.reset();

  Device d(file);
  ASSERT_TRUE(d.vault->unlock("246810").opened());
  EXPECT_EQ(d.state().list("products")->size(), 1u);
  ASSERT_TRUE(d.store.flushSave());
  VaultCrypto vc;
  uint32_t used = 0;
  const Json saved = d.record(bizId);
  ASSERT_TRUE(vc.decryptVault("246810", saved["salt"], *CipherText::from(saved["owner"]), &used));
  EXPECT_EQ(used, kVaultIterations);
}

TEST_F(VaultFixture, ADamagedRecordIsReportedAndNeverOverwritten) {
  std::string bizId;
  {
    Device d(file);
    bizId = d.vault->setupPin("123456", Json::object()).value();
  }
  {
    auto storage = DeviceStorage::open(file.string()).value();
    storage->setVault(vaultkeys::vaultKey(bizId), "{\"v\":2,\"owner\":{\"iv\":\"AAAA\",\"data\":\"garbage\"}");
  }
  Device d(file);
  EXPECT_EQ(d.vault->unlock("654321").kind, UnlockOutcome::Kind::WrongSecret);
  const UnlockOutcome outcome = d.vault->unlock("123456");
  EXPECT_EQ(outcome.kind, UnlockOutcome::Kind::Damaged);
  EXPECT_EQ(outcome.sentence, "Your PIN is right, but the stored data of My Business is damaged, so it cannot be opened.");
  EXPECT_TRUE(d.locked());
  EXPECT_FALSE(d.store.flushSave());
  EXPECT_EQ(*d.storage->getVault(vaultkeys::vaultKey(bizId)), "{\"v\":2,\"owner\":{\"iv\":\"AAAA\",\"data\":\"garbage\"}");
}

TEST_F(VaultFixture, ChangingThePinMovesEveryBusinessAndTheOldPinOpensNone) {
  std::string first, second;
  {
    Device d(file);
    first = d.vault->setupPin("111111", {{"name", "Shop One"}}).value();
    second = d.vault->createBusiness({{"name", "Shop Two"}}, false).value();
    const struct {
      const char* current;
      const char* next;
      const char* error;
    } refusals[] = {
        {"999999", "222222", "Current PIN is incorrect."},
        {"111111", "12", "PIN must be 6–12 digits."},
        {"111111", "111111", "New PIN must be different from current PIN."},
    };
    for (const auto& r : refusals) {
      auto result = d.vault->changeOwnerPinWithCurrent(r.current, r.next);
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), r.error);
    }
    ASSERT_TRUE(d.vault->changeOwnerPinWithCurrent("111111", "222222").ok());
    ASSERT_TRUE(d.vault->lock().ok());
  }
  Device d(file);
  EXPECT_FALSE(d.vault->unlock("111111").opened());
  ASSERT_TRUE(d.vault->unlock("222222").opened());
  EXPECT_EQ(d.state().value("business")["name"], "Shop Two");
  ASSERT_TRUE(d.vault->switchBusiness(first).value());
  EXPECT_EQ(d.state().value("business")["name"], "Shop One");
}

// How many of the businesses `ids` open with `secret` when the program
// starts again on `file`.
size_t businessesOpeningWith(const fs::path& file, const std::vector<std::string>& ids, const std::string& secret) {
  Device d(file);
  size_t opened = 0;
  for (const auto& id : ids) {
    d.vault->selectLockBusiness(id);
    if (d.vault->unlock(secret).opened()) ++opened;
  }
  return opened;
}

// A disk that fails from any write of a change of the owner secret on, full
// or otherwise, changes nothing: every business still opens with the old
// secret and none with the new, the program goes on with the old one, and
// once the disk is healthy the next change goes through.
TEST_F(VaultFixture, ADiskFailingAnywhereInASecretChangeLeavesEveryBusinessOnTheOldSecret) {
  auto faulty = std::make_unique<FaultyStorage>(DeviceStorage::open(file.string()).value());
  FaultyStorage& disk = *faulty;
  Device d(std::move(faulty));
  const std::vector<std::string> ids = {d.vault->setupPin("111111", {{"name", "Shop One"}}).value(),
                                        d.vault->createBusiness({{"name", "Shop Two"}}, false).value(),
                                        d.vault->createBusiness({{"name", "Shop Three"}}, false).value()};
  // The writes of one change, counted on one that goes through.
  const int writesBefore = disk.writes();
  ASSERT_TRUE(d.vault->changeOwnerPin("222222"));
  const int writesOfAChange = disk.writes() - writesBefore;

  // The disk fails from each write of the change on: the save of the open
  // business and its registry entry, each record, the registry with the new
  // salt, the password flag, the commit. Full, or failing otherwise.
  std::string current = "222222";
  bool currentIsPassword = false;
  int changes = 0;
  for (int from = 1; from <= writesOfAChange; ++from)
    for (const WriteFailure failure : {WriteFailure::Full, WriteFailure::Other}) {
      SCOPED_TRACE("from write " + std::to_string(from) + " of " + std::to_string(writesOfAChange) +
                   (failure == WriteFailure::Full ? ", disk full" : ", other failure"));
      // Every other change is to a password, so the flag is both set and removed.
      const bool toPassword = ++changes % 2 == 1;
      const std::string next = toPassword ? "pass phrase " + std::to_string(changes) : std::to_string(300000 + changes);
      addRecord(d.store, "ingredients", "ing", {{"name", "Item " + std::to_string(changes)}});
      disk.failWritesFrom(from, failure);
      EXPECT_FALSE(d.vault->changeOwnerPin(next));
      disk.heal();
      EXPECT_TRUE(d.vault->verifyOwnerPin(current));
      EXPECT_EQ(d.vault->usesPassword(), currentIsPassword);
      EXPECT_EQ(businessesOpeningWith(file, ids, current), 3u);
      EXPECT_EQ(businessesOpeningWith(file, ids, next), 0u);
      ASSERT_TRUE(d.vault->changeOwnerPin(next));
      current = next;
      currentIsPassword = toPassword;
    }
  // What was entered between the failures is all there, under the last secret.
  Device after(file);
  after.vault->selectLockBusiness(ids[2]);
  ASSERT_TRUE(after.vault->unlock(current).opened());
  EXPECT_EQ(after.state().list("ingredients")->size(), static_cast<size_t>(changes));
  EXPECT_EQ(after.vault->usesPassword(), currentIsPassword);
}

TEST_F(VaultFixture, CreatingABusinessReplacesOnlyTheSetupPlaceholder) {
  Device d(file);
  const std::string placeholder = d.vault->setupPin("123456", Json::object()).value();
  const std::string real = d.vault->createBusiness({{"name", "My Business"}}, false).value();
  Json names = Json::array();
  for (const Value& e : d.state().value("businesses")) names.push_back(toJson(e["id"]));
  EXPECT_EQ(names, Json::array({real}));  // the placeholder is gone
  EXPECT_FALSE(d.storage->getVault(vaultkeys::vaultKey(placeholder)));  // with its record
  EXPECT_TRUE(d.storage->getVault(vaultkeys::vaultKey(real)));
  const std::string other = d.vault->createBusiness({{"name", "  "}}, false).value();
  EXPECT_EQ(d.state().value("business")["name"], "My Business");
  // A real business that happens to be called "My Business" is kept.
  EXPECT_EQ(d.state().value("businesses").size(), 2u);
  EXPECT_NE(placeholder, other);
}

TEST_F(VaultFixture, DeletingTheActiveBusinessOpensAnotherAndTheLastLeavesThePicker) {
  Device d(file);
  const std::string a = d.vault->setupPin("123456", {{"name", "Alpha"}}).value();
  const std::string b = d.vault->createBusiness({{"name", "Beta"}}, false).value();
  addRecord(d.store, "fees", "fee", {{"amount", 10}});  // a pending save of Beta
  d.vault->deleteBusiness(b);
  d.timers.advance(1000);
  EXPECT_EQ(d.state().value("activeBizId"), a);
  EXPECT_EQ(d.state().value("business")["name"], "Alpha");
  EXPECT_FALSE(d.storage->getVault(vaultkeys::vaultKey(b)));  // never written back
  for (const auto& e : parseJson(*d.storage->getKv(vaultkeys::kRegistry)).value()["businesses"]) EXPECT_NE(e["id"], b);
  EXPECT_EQ(parseJson(*d.storage->getKv(vaultkeys::kDeletedBusinesses)).value()[0]["id"], b);

  d.vault->deleteBusiness(a);
  EXPECT_EQ(d.state().value("activeBizId"), nullptr);
  EXPECT_EQ(d.state().value("pickBiz"), true);
  EXPECT_TRUE(d.state().value("businesses").empty());
}

// The registry as stored, parsed.
Json storedRegistry(Device& d) { return parseJson(*d.storage->getKv(vaultkeys::kRegistry)).value(); }

// With every business deleted the vault is still the owner's: the PIN opens
// it (a wrong one does not), a business can be added under the same PIN, and
// the same holds for a vault from before the registry carried its check value.
TEST_F(VaultFixture, DeletingTheLastBusinessLeavesAVaultThatThePinOpens) {
  for (const bool olderRegistry : {false, true}) {
    SCOPED_TRACE(olderRegistry ? "a registry without a check value" : "a registry made by set-up");
    fs::remove(file);
    std::string id;
    {
      Device d(file);
      id = d.vault->setupPin("482913", {{"name", "Only Shop"}}).value();
      if (olderRegistry) {
        Json reg = storedRegistry(d);
        reg.erase("check");
        d.storage->setKv(vaultkeys::kRegistry, toJsonText(reg));
        ASSERT_TRUE(d.vault->lock().ok());
        ASSERT_TRUE(d.vault->unlock("482913").opened());  // gives the registry its check value
      }
      EXPECT_TRUE(storedRegistry(d).contains("check"));
      d.vault->deleteBusiness(id);
      ASSERT_TRUE(d.vault->lock().ok());
    }
    std::string added;
    {
      Device d(file);
      EXPECT_EQ(d.state().value("hasVault"), true);
      EXPECT_EQ(d.vault->unlock("111111").kind, UnlockOutcome::Kind::WrongSecret);
      EXPECT_TRUE(d.locked());
      ASSERT_TRUE(d.vault->unlock("482913").opened());
      EXPECT_FALSE(d.locked());
      EXPECT_EQ(d.state().value("activeBizId"), nullptr);
      EXPECT_TRUE(d.state().value("businesses").empty());
      auto made = d.vault->createBusiness({{"name", "Second Start"}}, false);
      ASSERT_TRUE(made.ok()) << made.error();
      added = made.value();
      ASSERT_TRUE(d.vault->lock().ok());
    }
    Device d(file);
    ASSERT_TRUE(d.vault->unlock("482913").opened());
    EXPECT_EQ(d.state().value("activeBizId"), added);
    EXPECT_EQ(d.state().value("business")["name"], "Second Start");
  }
}

// An older release left a registry with nothing in it and nothing to check
// the PIN against: such a device starts again with set-up.
TEST_F(VaultFixture, AnEmptyRegistryOfAnOlderReleaseStartsAgainWithSetUp) {
  {
    auto storage = DeviceStorage::open(file.string()).value();
    storage->setKv(vaultkeys::kRegistry,
                   toJsonText({{"salt", newSalt()}, {"activeId", nullptr}, {"businesses", Json::array()}}));
  }
  Device d(file);
  EXPECT_EQ(d.state().value("hasVault"), false);
  auto made = d.vault->setupPin("135790", {{"name", "Fresh Start"}});
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_FALSE(d.locked());
}

// A registry that is missing or cannot be read is rebuilt from the records
// on the device: every business is listed again, set-up refuses to write a
// new vault over them, and the first unlock puts their names back.
TEST_F(VaultFixture, ALostRegistryIsRebuiltFromTheRecordsAndSetUpNeverWritesOverThem) {
  const struct {
    const char* why;
    std::optional<std::string> registry;  // none: the row is gone
  } cases[] = {
      {"cut off", std::string(R"({"salt":"abc","activeId":"biz_1","businesses":[{"id":)")},
      {"not an object", std::string("null")},
      {"without a salt", std::string(R"({"activeId":null,"businesses":[]})")},
      {"gone", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(file);
    std::vector<std::string> ids;
    {
      Device d(file);
      ids.push_back(d.vault->setupPin("111111", {{"name", "Shop One"}}).value());
      ids.push_back(d.vault->createBusiness({{"name", "Shop Two"}}, false).value());
      ids.push_back(d.vault->createBusiness({{"name", "Shop Three"}}, false).value());
      addRecord(d.store, "ingredients", "ing", {{"name", "Jeera"}});
      ASSERT_TRUE(d.vault->lock().ok());
      if (c.registry) d.storage->setKv(vaultkeys::kRegistry, *c.registry);
      else d.storage->removeKv(vaultkeys::kRegistry);
    }
    {
      Device d(file);
      EXPECT_EQ(d.state().value("hasVault"), true);
      ASSERT_EQ(d.state().value("businesses").size(), 3u);
      EXPECT_EQ(d.storage->getKv(vaultkeys::kDamagedRegistry), c.registry);  // kept aside, when there was one
      auto setup = d.vault->setupPin("999999", {{"name", "Stray"}});
      ASSERT_FALSE(setup.ok());
      EXPECT_EQ(setup.error(), "A vault already exists on this device.");
      EXPECT_EQ(d.vault->unlock("999999").kind, UnlockOutcome::Kind::WrongSecret);
      ASSERT_TRUE(d.vault->unlock("111111").opened());
      std::set<std::string> names;
      for (const auto& e : d.state().value("businesses")) names.insert(e["name"].get<std::string>());
      EXPECT_EQ(names, (std::set<std::string>{"Shop One", "Shop Two", "Shop Three"}));
      EXPECT_FALSE(storedRegistry(d).contains("unnamed"));
      ASSERT_TRUE(d.vault->switchBusiness(ids[2]).value());
      EXPECT_EQ(d.state().list("ingredients")->size(), 1u);
    }
    // The rebuilt registry is the registry from now on.
    Device d(file);
    ASSERT_EQ(d.state().value("businesses").size(), 3u);
    for (const auto& e : d.state().value("businesses")) EXPECT_NE(e["name"].get<std::string>().rfind("Recovered", 0), 0u);
  }
}

// A business whose owner copy opens with the PIN but does not read back
// (nested deeper than the reader takes, not JSON, not a business) is
// reported as damaged, never as a wrong PIN, and stays locked.
TEST_F(VaultFixture, ABusinessThatOpensButDoesNotReadIsDamagedNeverAWrongPin) {
  const std::string deep = R"({"business":{"name":"Deep"},"notes":)" + std::string(1001, '[') + std::string(1001, ']') + "}";
  const struct {
    const char* why;
    std::string contents;
  } cases[] = {
      {"nested deeper than the reader takes", deep},
      {"not JSON", "{\"business\": {\"name\""},
      {"not a business", "[1,2,3]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(file);
    std::string bizId;
    {
      Device d(file);
      bizId = d.vault->setupPin("246810", {{"name", "Sharma Stores"}}).value();
      Json record = d.record(bizId);
      VaultCrypto vc;
      record["owner"] = vc.encryptVault("246810", record["salt"].get<std::string>(), c.contents)->toJson();
      d.storage->setVault(vaultkeys::vaultKey(bizId), toJsonText(record));
    }
    Device d(file);
    EXPECT_EQ(d.vault->unlock("135790").kind, UnlockOutcome::Kind::WrongSecret);
    const UnlockOutcome outcome = d.vault->unlock("246810");
    EXPECT_EQ(outcome.kind, UnlockOutcome::Kind::Damaged);
    EXPECT_EQ(outcome.sentence,
              "Your PIN is right, but the stored data of Sharma Stores is damaged, so it cannot be opened.");
    EXPECT_TRUE(d.locked());
  }
}

TEST_F(VaultFixture, TheStaffCopyHidesOwnerOnlyValuesAndKeepsThemThroughAStaffSave) {
  Device d(file);
  d.vault->setupPin("123456", {{"name", "Costly"}}).value();
  Json profile = toJson(d.state().value("business"));
  profile["securityQuestion"] = {{"id", "pet"}, {"answer", "Moti"}};
  d.store.setState({{"business", Field::of(profile)},
                    {"products", Field::of(makeList({makeRecord({{"id", "p_1"}, {"name", "Ghee"}, {"cost", 410.5}})}))},
                    {"salaries", Field::of(makeList({makeRecord({{"id", "sal_1"}, {"amount", 15000}})}))}});
  VaultCrypto vc;
  Sealer sealer;
  const std::string ownerKey = randomKeyB64();
  const State sealed = sealer.seal(vc, ownerKey, d.state());
  const std::string text = businessSnapshot(sealed);
  EXPECT_EQ(text.find("410.5"), std::string::npos);
  EXPECT_EQ(text.find("15000"), std::string::npos);
  EXPECT_EQ(text.find("Moti"), std::string::npos);

  // Without the owner key: costs read 0, salary records are withheld, secrets absent.
  auto asStaff = openSealed(vc, std::nullopt, readBusinessSnapshot(text).value());
  const State staffView = initialState().with(asStaff.fields);
  EXPECT_EQ((*staffView.list("products"))[0]->at("cost"), 0);
  EXPECT_TRUE(staffView.list("salaries")->empty());
  EXPECT_EQ(asStaff.withheld["salaries"].size(), 1u);
  EXPECT_FALSE(staffView.value("business").contains("securityQuestion"));

  // With it, everything comes back.
  auto asOwner = openSealed(vc, ownerKey, readBusinessSnapshot(text).value());
  const State ownerView = initialState().with(asOwner.fields);
  EXPECT_EQ((*ownerView.list("products"))[0]->at("cost"), 410.5);
  EXPECT_EQ((*ownerView.list("salaries"))[0]->at("amount"), 15000);
  EXPECT_EQ(ownerView.value("business")["securityQuestion"]["answer"], "Moti");
}

TEST(Sealer, ASecondSealReusesTheBoxesOfUnchangedRecords) {
  VaultCrypto vc;
  Sealer sealer;
  const std::string key = randomKeyB64();
  const RecordPtr kept = makeRecord({{"id", "p_1"}, {"cost", 5}});
  State s = initialState().with({{"products", Field::of(makeList({kept, makeRecord({{"id", "p_2"}, {"cost", 7}})}))}});
  const State first = sealer.seal(vc, key, s);
  s = s.with({{"products", Field::of(makeList({kept, makeRecord({{"id", "p_2"}, {"cost", 8}})}))}});
  const State second = sealer.seal(vc, key, s);
  EXPECT_EQ((*first.list("products"))[0], (*second.list("products"))[0]);  // same box, no new IV
  EXPECT_NE((*first.list("products"))[1]->at("_o"), (*second.list("products"))[1]->at("_o"));
}

}  // namespace
}  // namespace brisko
