// The change journal through the real vault and SQLite file: every change is
// kept the moment it is made, replayed when the business opens, pruned once
// a save holds it, and never readable in clear where only the owner may look.
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/lists.hpp"
#include "device_fixture.hpp"
#include "faulty_storage.hpp"
#include "vault_device.hpp"

namespace brisko {
namespace {

struct JournalFixture : FolderTest {
  std::filesystem::path file = dir / "brisko.db";
  static constexpr const char* kPin = "246810";

  // A device whose business was set up and saved, then changed without a save.
  std::string setUpShop(VaultDevice& d) {
    const std::string id = d.vault->setupPin(kPin, {{"name", "Mehta Traders"}}).value();
    EXPECT_TRUE(d.store.flushSave());
    return id;
  }
  static Result<Json> call(VaultDevice& d, const std::string& op, Json args) {
    OpContext ctx{d.store, d.vault.get(), d.storage.get()};
    Result<Json> answer = Error{op + " gave no answer"};
    operations().callAsync(ctx, op, args, [&answer](Result<Json> r) { answer = std::move(r); });
    return answer;
  }
  static std::vector<std::string> names(const State& s, const char* list) {
    std::vector<std::string> out;
    for (const auto& r : *s.list(list)) out.push_back(textField(*r, "name"));
    return out;
  }
  size_t entries(VaultDevice& d, const std::string& bizId) { return d.storage->journalEntries(bizId).size(); }
};

// The program ends (is killed) before any save: the next unlock has every change.
TEST_F(JournalFixture, ChangesMadeBeforeTheProgramEndsUnsavedAreThereAtTheNextUnlock) {
  std::string id;
  {
    VaultDevice d(file);
    id = setUpShop(d);
    addRecord(d.store, "ingredients", "ing", {{"name", "Jeera"}});
    addRecord(d.store, "ingredients", "ing", {{"name", "Haldi"}});
    ASSERT_TRUE(call(d, "addProduct", {{{"name", "Tea 250g"}, {"price", 120}, {"cost", 95}}}).ok());
    EXPECT_TRUE(d.store.savePending());  // never written: the device goes as a kill would leave it
    EXPECT_EQ(entries(d, id), 3u);  // one entry a change (an item and its activity entry are one change)
  }
  VaultDevice again(file);
  ASSERT_TRUE(again.vault->unlock(kPin).opened());
  EXPECT_EQ(names(again.state(), "ingredients"), (std::vector<std::string>{"Haldi", "Jeera"}));
  EXPECT_EQ(names(again.state(), "products"), std::vector<std::string>{"Tea 250g"});
  EXPECT_EQ(again.state().value("journalUnread"), 0);
}

// A save holds the entries up to it; they go once ten minutes old, so a kill
// right after a save never finds them gone. A business that joined live sync
// on this device keeps what the service has not got.
TEST_F(JournalFixture, ASavePrunesWhatItHoldsOnceOldEnoughButNeverWhatTheServiceLacks) {
  VaultDevice d(file);
  const std::string id = setUpShop(d);
  addRecord(d.store, "ingredients", "ing", {{"name", "Jeera"}});
  addRecord(d.store, "ingredients", "ing", {{"name", "Haldi"}});
  ASSERT_TRUE(d.store.flushSave());
  EXPECT_EQ(entries(d, id), 2u);  // just written: kept a while
  d.clock.advance(Journal::kKeptAfterSaveMs + 60'000);
  addRecord(d.store, "ingredients", "ing", {{"name", "Dhania"}});
  ASSERT_TRUE(d.store.flushSave());
  EXPECT_EQ(entries(d, id), 1u);  // the two old ones went; the new one stays its ten minutes

  ASSERT_EQ(d.storage->setKv(vaultkeys::kLiveJoinedPrefix + id, "1"), WriteFailure::None);
  d.clock.advance(Journal::kKeptAfterSaveMs + 60'000);
  ASSERT_TRUE(d.store.flushSave());
  EXPECT_EQ(entries(d, id), 1u);  // never sent to the service: kept
}

// An entry that cannot be read is counted, the business opens with all the
// rest, and nothing of its journal is pruned (another device may read it).
TEST_F(JournalFixture, ADamagedEntryLeavesTheBusinessUnreadWithItsDataAndNothingPruned) {
  std::string id;
  {
    VaultDevice d(file);
    id = setUpShop(d);
    addRecord(d.store, "ingredients", "ing", {{"name", "Jeera"}});
    addRecord(d.store, "ingredients", "ing", {{"name", "Haldi"}});
  }
  {
    auto storage = DeviceStorage::open(file.string()).value();
    JournalRow first = storage->journalEntries(id).at(0);
    Json entry = parseJson(first.entry).value();
    std::string data = entry["data"];
    data[data.size() / 2] = data[data.size() / 2] == 'A' ? 'B' : 'A';
    entry["data"] = data;
    first.entry = toJsonText(entry);
    ASSERT_EQ(storage->putJournalEntry(id, first), WriteFailure::None);
  }
  VaultDevice d(file);
  ASSERT_TRUE(d.vault->unlock(kPin).opened());
  EXPECT_EQ(names(d.state(), "ingredients"), std::vector<std::string>{"Haldi"});
  EXPECT_EQ(d.state().value("journalUnread"), 1);
  d.clock.advance(Journal::kKeptAfterSaveMs + 60'000);
  ASSERT_TRUE(d.store.flushSave());
  EXPECT_EQ(entries(d, id), 2u);
}

// Staff devices hold the business key too: what only the owner may see
// (a salary record, an item's cost) never stands in clear in an entry, and
// the owner's unlock still gets it back.
TEST_F(JournalFixture, OwnerOnlyValuesAreSealedInEntriesAndComeBackForTheOwner) {
  std::string id;
  {
    VaultDevice d(file);
    id = setUpShop(d);
    addRecord(d.store, "salaries", "sal", {{"staffId", "st_1"}, {"amount", 23456}});
    ASSERT_TRUE(call(d, "addProduct", {{{"name", "Tea 250g"}, {"price", 120}, {"cost", 95.75}}}).ok());
    const Json record = d.record(id);
    VaultCrypto vc;
    const KeyPair keys = splitKeys(*vc.decryptVault(kPin, record["salt"], *CipherText::from(record["ownerWrap"])));
    size_t read = 0;
    for (const JournalRow& row : d.storage->journalEntries(id)) {
      const Json entry = parseJson(row.entry).value();
      const auto text = vc.decryptWithKey(keys.sk, {textField(entry, "iv"), textField(entry, "data")});
      ASSERT_TRUE(text);
      EXPECT_EQ(text->find("23456"), std::string::npos) << *text;
      EXPECT_EQ(text->find("95.75"), std::string::npos) << *text;
      read += text->find("Tea 250g") != std::string::npos;
    }
    EXPECT_EQ(read, 1u);  // what staff may see is there
  }
  VaultDevice d(file);
  ASSERT_TRUE(d.vault->unlock(kPin).opened());
  ASSERT_EQ(d.state().list("salaries")->size(), 1u);
  EXPECT_EQ((*d.state().list("salaries"))[0]->at("amount"), 23456);
  EXPECT_EQ((*d.state().list("products"))[0]->at("cost"), 95.75);
}

// When the journal cannot be written the whole business is saved at once,
// so the change is kept all the same.
TEST_F(JournalFixture, AJournalThatCannotBeWrittenMakesTheWholeBusinessSaveAtOnce) {
  std::string id;
  {
    auto faulty = std::make_unique<FaultyStorage>(DeviceStorage::open(file.string()).value());
    FaultyStorage* disk = faulty.get();
    VaultDevice d(std::move(faulty));
    id = setUpShop(d);
    disk->failKey(FaultyStorage::journalKey(id), WriteFailure::Other);
    addRecord(d.store, "ingredients", "ing", {{"name", "Jeera"}});
    EXPECT_EQ(d.state().value("saveFailure"), nullptr);
  }
  VaultDevice d(file);
  EXPECT_EQ(entries(d, id), 0u);
  ASSERT_TRUE(d.vault->unlock(kPin).opened());
  EXPECT_EQ(names(d.state(), "ingredients"), std::vector<std::string>{"Jeera"});
}

}  // namespace
}  // namespace brisko
