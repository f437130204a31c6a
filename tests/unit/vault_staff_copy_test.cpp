// The staff copy of a vault record: opened on a staff device without the
// owner key, changed there and saved back, then read by the owner with
// nothing the owner sealed lost or laid open.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/clock.hpp"
#include "core/lists.hpp"
#include "core/records.hpp"
#include "core/vault/staff_copy.hpp"
#include "core/vault/vault.hpp"
#include "core/vault/vault_format.hpp"
#include "inventory/products.hpp"
#include "platform/storage/device_storage.hpp"
#include "vault_device.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPin = "246810";

// Values only the owner may see; none of them may appear in a staff copy's text.
const char* const kSecrets[] = {"410.5", "399.75", "820.25", "410.125", "18123", "15321", "654321",
                                "Cost of Ghee", "Moti", "mail-secret"};

// A staff device reduced to its store, with no vault or database; the test passes the fields in by
// hand. The store is built from the clock, random source and timers, so they must be declared
// before it.
struct Session {
  FixedClock clock{1767225600000};
  SeededRandom random{5};
  ManualTimers timers;
  Store store{clock, random, timers};
};

// The owner's device: a store and a vault over a real SQLite file.
struct OwnerDevice : VaultDevice {
  explicit OwnerDevice(const fs::path& file) : VaultDevice(file, 5) {}
};

// Records compared field by field, whatever the order of their fields.
nlohmann::json plain(const Json& v) { return nlohmann::json::parse(toJsonText(v)); }
// nlohmann::json sorts an object's names, so going through text removes differences of order that
// a direct comparison of records would count.
nlohmann::json plain(const Value& v) { return nlohmann::json::parse(toJsonText(v)); }

// The pointer borrows from a record owned by the state's list, so it must not outlive that state.
// It is null when no record has the id.
const Value* byId(const State& s, const char* list, const std::string& id) {
  for (const auto& r : *s.list(list))
    if (textField(*r, "id") == id) return r.get();
  return nullptr;
}

// The search is for plain substrings, so a value is found wherever it was left readable: in its
// own field, in a nested line or history entry, or inside a sentence.
void expectNoSecretIn(const std::string& text) {
  for (const char* secret : kSecrets) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

// Needs a record whose staff part is a well-formed sealed text, since the result of
// CipherText::from is dereferenced unchecked. The owner key is not used, so this is what a holder
// of the business key alone can read.
std::string staffText(VaultCrypto& vc, const Json& record, const std::string& businessKey) {
  return vc.decryptWithKey(businessKey, *CipherText::from(record["staff"])).value_or("");
}

struct StaffCopyFixture : ::testing::Test {
  // The process id and the test's name keep runs and tests that happen at the same time out of
  // each other's database.
  fs::path dir = fs::temp_directory_path() / ("brisko-staffcopy-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "brisko.db";
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // The owner's business: whole records that only the owner sees, and open
  // records with owner-only fields.
  FieldChanges ownerBusiness(const Json& profile) {
    // Starts from the profile that setupPin made, so its fields stay, and adds the two profile
    // fields that only the owner may see.
    Json p = profile;
    p["securityQuestion"] = {{"id", "pet"}, {"question", "First pet's name"}, {"answer", "Moti"}};
    p["smtpPass"] = "mail-secret";
    auto list = [](std::initializer_list<Json> records) {
      Records out;
      for (const auto& r : records) out.push_back(makeRecord(r));
      return Field::of(makeList(std::move(out)));
    };
    // The records cover both kinds of sealing. Salaries and assets are withheld whole; products,
    // sales, staff and audit entries stay open with some fields hidden. The second sale line has
    // no cost at all, so hiding and restoring must cope with a field that was never there.
    return {
        {"business", Field::of(p)},
        {"products", list({{{"id", "p_1"}, {"name", "Ghee"}, {"unit", "pcs"}, {"price", 500}, {"stock", 12},
                            {"cost", 410.5}, {"costHistory", Json::array({{{"date", "2026-01-01"}, {"cost", 399.75}}})}},
                           {{"id", "p_2"}, {"name", "Atta"}, {"unit", "pcs"}, {"price", 40}, {"stock", 50}, {"cost", 32}}})},
        {"sales", list({{{"id", "s_1"}, {"amount", 1010}, {"cost", 820.25},
                         {"lines", Json::array({{{"productId", "p_1"}, {"qty", 2}, {"cost", 410.125}},
                                                {{"name", "Carry bag"}, {"qty", 1}}})}}})},
        {"staff", list({{{"id", "st_1"}, {"name", "Ravi"}, {"phone", "9876500000"}, {"salary", 18123}}})},
        {"salaries", list({{{"id", "sal_1"}, {"staffId", "st_1"}, {"month", "2026-01"}, {"amount", 15321}}})},
        {"assets", list({{{"id", "as_1"}, {"name", "Delivery van"}, {"value", 654321}}})},
        {"auditLogs", list({{{"id", "au_1"}, {"action", "inventory.product_update"}, {"summary", "Cost of Ghee raised"}}})},
    };
  }

  // Sets up the owner's vault with that business, saves it and locks.
  // Gives the business id, the stored record and the two keys.
  struct Saved {
    std::string bizId;
    Json record;
    std::string businessKey, ownerKey;
    Json ownerSnapshot;
  };
  // Failures here are only recorded, not fatal, because the function returns a value. A key that
  // could not be read comes back as an empty string, so a test that depends on it should check it
  // first.
  Saved ownerSaves() {
    OwnerDevice owner(file);
    Saved out;
    out.bizId = owner.vault->setupPin(kPin, {{"name", "Sharma Traders"}}).value();
    owner.store.commit(ownerBusiness(toJson(owner.store.getState().value("business"))));
    // The snapshot has to be taken before lock(), which empties the store. Later checks compare
    // against it.
    out.ownerSnapshot = businessSnapshotJson(owner.store.getState());
    EXPECT_TRUE(owner.vault->lock().ok());  // saves, then forgets the keys
    out.record = owner.record(out.bizId);
    VaultCrypto vc;
    // The PIN and the record's salt open ownerWrap, which holds both keys joined in one text;
    // splitKeys takes them apart. The tests can then play a staff device with the business key or
    // the owner with both.
    auto joined = vc.decryptVault(kPin, out.record["salt"].get<std::string>(), *CipherText::from(out.record["ownerWrap"]));
    EXPECT_TRUE(joined.has_value());
    KeyPair keys = splitKeys(joined.value_or(""));
    out.businessKey = keys.sk;
    out.ownerKey = keys.ok.value_or("");
    return out;
  }
};

TEST_F(StaffCopyFixture, AStaffSaveKeepsEverythingTheOwnerSealedAndLeavesTheOwnerPartAlone) {
  const Saved saved = ownerSaves();
  ASSERT_FALSE(saved.ownerKey.empty());
  VaultCrypto vc;

  // The staff device opens its copy with the business key only.
  StaffCopy copy;
  // Passing no owner key is what makes this a staff opening: whole records are set aside and
  // owner-only fields are blanked.
  auto fields = copy.open(vc, saved.record, saved.businessKey, std::nullopt);
  ASSERT_TRUE(fields.ok()) << fields.error();
  Session staff;
  FieldChanges load = fields.value();
  // No vault takes part here, so the session is added by hand before the fields go into the store.
  load.emplace_back("session", Field::of(Json{{"kind", "staff"}, {"staffId", "st_1"}, {"name", "Ravi"}}));
  staff.store.setState(load);
  {
    const State& s = staff.store.getState();
    EXPECT_TRUE(s.list("salaries")->empty());
    EXPECT_TRUE(s.list("assets")->empty());
    // The hidden records are missing from the state but held by the copy. recordText needs them
    // there to write them back; without that, the first staff save would drop every salary and
    // asset.
    ASSERT_EQ(copy.withheld().at("salaries").size(), 1u);
    ASSERT_EQ(copy.withheld().at("assets").size(), 1u);
    // A hidden number reads as 0 and a hidden text as empty, so staff screens can use them without
    // a check, while costHistory is left out altogether.
    EXPECT_EQ(byId(s, "products", "p_1")->at("cost"), 0);
    EXPECT_FALSE(byId(s, "products", "p_1")->contains("costHistory"));
    EXPECT_EQ(byId(s, "sales", "s_1")->at("cost"), 0);
    // This line was given no cost by ownerBusiness, yet it shows 0 like the others. The comparison
    // of sales further down makes sure that 0 does not stay behind in the owner's data.
    EXPECT_EQ(byId(s, "sales", "s_1")->at("lines")[1].at("cost"), 0);
    EXPECT_EQ(byId(s, "staff", "st_1")->at("salary"), 0);
    EXPECT_EQ(byId(s, "auditLogs", "au_1")->at("summary"), "");
    EXPECT_FALSE(s.value("business").contains("securityQuestion"));
    EXPECT_FALSE(s.value("business").contains("smtpPass"));
  }

  // The staff member renames one item through the store, another edit
  // rebuilds an item from its form without the sealed box, a new item is
  // added, and a staff member's phone changes.
  ASSERT_TRUE(updateProduct(staff.store, "p_1", {{"name", "Desi Ghee"}}).ok());
  // The staff types in a cost for an item that has no sealed box yet. The save has to seal it, and
  // the owner's view below must read 18 back.
  ASSERT_TRUE(addProduct(staff.store, {{"name", "Rock salt"}, {"unit", "pcs"}, {"price", 25}, {"cost", 18}}).ok());
  {
    const State& s = staff.store.getState();
    // The rebuilt Atta carries the cost 0 that a staff session shows, and no "_o". The save must
    // not take that 0 for a new cost: the owner still has to read 32, while the new name and price
    // stand.
    Records products;
    for (const auto& r : *s.list("products"))
      products.push_back(textField(*r, "id") == "p_2"
                             ? makeRecord({{"id", "p_2"}, {"name", "Atta 5kg"}, {"unit", "pcs"}, {"price", 45},
                                           {"stock", 50}, {"cost", 0}})
                             : r);
    // The patch changes the phone and leaves the other fields of the record, its sealed box
    // included, as they were. The list has one member, so replacing it whole loses nobody.
    Records team = {makeRecord(mergePatch(toJson(*byId(s, "staff", "st_1")), {{"phone", "9876511111"}}))};
    staff.store.setState({{"products", Field::of(makeList(std::move(products)))},
                          {"staff", Field::of(makeList(std::move(team)))}});
  }

  // These marks must land under the staff's side of "jw" only. The owner's marks belong to the
  // owner part, which this save does not touch.
  const Json marks = {{"seq", 7}, {"srv", 3}};
  auto text = copy.recordText(vc, saved.record, staff.store.getState(), marks);
  ASSERT_TRUE(text.ok()) << text.error();
  const Json written = parseJson(text.value()).value();
  // The staff device cannot rebuild these four parts, so they must be carried over from the stored
  // record unchanged. They are compared as text, so even a change in the order of names would
  // show.
  for (const char* part : {"salt", "owner", "wraps", "ownerWrap"})
    EXPECT_EQ(toJsonText(written[part]), toJsonText(saved.record[part])) << part;
  EXPECT_EQ(written["v"], 2);
  EXPECT_EQ(written["jw"]["staff"], marks);
  EXPECT_EQ(written["jw"]["owner"], saved.record["jw"]["owner"]);
  EXPECT_NE(written["staff"], saved.record["staff"]);
  expectNoSecretIn(staffText(vc, written, saved.businessKey));

  // The owner's device finds its own copy exactly as the owner left it.
  {
    OwnerDevice owner(file);
    // The staff's record replaces the stored one before unlock, so the PIN has to open the text
    // the staff device wrote. What it shows is the owner part, still equal to the first snapshot;
    // the name "Desi Ghee" is not in it.
    ASSERT_EQ(owner.storage->setVault(vaultkeys::vaultKey(saved.bizId), text.value()), WriteFailure::None);
    ASSERT_TRUE(owner.vault->unlock(kPin).opened());
    EXPECT_EQ(plain(businessSnapshotJson(owner.store.getState())), plain(saved.ownerSnapshot));
  }

  // With the owner key the staff copy gives back every sealed value beside
  // the staff's changes.
  StaffCopy ownerView;
  auto opened = ownerView.open(vc, written, saved.businessKey, saved.ownerKey);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // With the owner key nothing is held back: the records set aside return to their lists.
  EXPECT_TRUE(ownerView.withheld().empty());
  const State s = initialState().with(opened.value());
  const Json& before = saved.ownerSnapshot;
  for (const char* list : {"sales", "salaries", "assets"})
    EXPECT_EQ(plain(s.get(list).toJson()), plain(before[list])) << list;
  // The staff's edits added entries of their own, so the list as a whole cannot be equal. The
  // owner's entry is looked up by id and must have its summary back.
  for (const auto& entry : before["auditLogs"]) {
    if (entry["id"] == "au_1") {
      EXPECT_EQ(plain(*byId(s, "auditLogs", "au_1")), plain(entry));
    }
  }
  EXPECT_GT(s.list("auditLogs")->size(), 1u);  // the staff's own entries are there too
  // One record now joins two sources: the name comes from the staff's edit, the cost and its
  // history from the box the staff could not read.
  const Value& ghee = *byId(s, "products", "p_1");
  EXPECT_EQ(ghee["name"], "Desi Ghee");
  EXPECT_EQ(ghee["cost"], 410.5);
  EXPECT_EQ(plain(ghee["costHistory"]), plain(before["products"][0]["costHistory"]));
  const Value& atta = *byId(s, "products", "p_2");
  EXPECT_EQ(atta["name"], "Atta 5kg");
  EXPECT_EQ(atta["cost"], 32);
  // addProduct chose the id, so the new item is found by its name.
  const Value* salt = nullptr;
  for (const auto& r : *s.list("products"))
    if (textField(*r, "name") == "Rock salt") salt = r.get();
  ASSERT_NE(salt, nullptr);
  EXPECT_EQ((*salt)["cost"], 18);
  EXPECT_EQ(byId(s, "staff", "st_1")->at("salary"), 18123);
  EXPECT_EQ(byId(s, "staff", "st_1")->at("phone"), "9876511111");
  EXPECT_EQ(plain(s.value("business")["securityQuestion"]), plain(before["business"]["securityQuestion"]));
  EXPECT_EQ(s.value("business")["smtpPass"], "mail-secret");
  // Once a box is opened its values are back in their fields, and the box itself must not travel
  // on into the owner's snapshot.
  EXPECT_EQ(businessSnapshot(s).find("\"_o\""), std::string::npos);

  // Another staff device opening the saved copy sees what the first one saw.
  StaffCopy again;
  auto reopened = again.open(vc, written, saved.businessKey, std::nullopt);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(again.withheld().at("salaries").size(), 1u);
  EXPECT_EQ(again.withheld().at("assets").size(), 1u);
  // The item the staff rebuilt without its box has it again in the saved copy. The state is a
  // temporary that lives to the end of this statement, which is as long as the pointer from byId
  // is used.
  EXPECT_TRUE(byId(initialState().with(reopened.value()), "products", "p_2")->contains("_o"));
}

// The same through the vault: a staff session's save goes through the staff
// copy only, whatever the store asks.
TEST_F(StaffCopyFixture, AStaffSessionOfTheVaultSavesOnlyTheStaffCopy) {
  const Saved saved = ownerSaves();
  const Json session = {{"kind", "staff"}, {"staffId", "st_1"}, {"name", "Ravi"}};
  {
    OwnerDevice device(file);
    // A refused key must leave the device locked and still able to open with the right one, which
    // the next steps check on the same vault.
    EXPECT_FALSE(device.vault->openStaffCopy(saved.bizId, saved.ownerKey, session));  // not the business key
    EXPECT_TRUE(device.store.getState().value("locked").get<bool>());
    ASSERT_TRUE(device.vault->openStaffCopy(saved.bizId, saved.businessKey, session));
    const State& s = device.store.getState();
    EXPECT_EQ(s.value("session"), session);
    EXPECT_FALSE(s.value("locked").get<bool>());
    EXPECT_TRUE(s.list("salaries")->empty());
    addRecord(device.store, "expenses", "exp", {{"amount", 50}, {"category", "Tea"}});
    ASSERT_TRUE(device.store.flushSave());
    const Json after = device.record(saved.bizId);
    // "jw" is not in this list because a staff save writes its own marks there.
    for (const char* kept : {"salt", "owner", "wraps", "ownerWrap"}) EXPECT_EQ(after[kept], saved.record[kept]) << kept;
    EXPECT_NE(after["staff"], saved.record["staff"]);
    ASSERT_TRUE(device.vault->lock().ok());
    EXPECT_TRUE(device.store.getState().value("session").is_null());
  }
  // The owner's key opens the staff copy with the staff's expense and the
  // salary the staff never saw.
  VaultCrypto vc;
  StaffCopy copy;
  // The copy is opened directly with both keys, because unlocking with the PIN would show the
  // owner part, where the staff's expense is not found. The temporary device lives until open
  // returns.
  auto fields = copy.open(vc, OwnerDevice(file).record(saved.bizId), saved.businessKey, saved.ownerKey);
  ASSERT_TRUE(fields.ok()) << fields.error();
  const State opened = initialState().with(fields.value());
  EXPECT_EQ(opened.list("expenses")->size(), 1u);
  ASSERT_NE(byId(opened, "salaries", "sal_1"), nullptr);
  EXPECT_EQ(byId(opened, "salaries", "sal_1")->at("amount"), 15321);
}

TEST_F(StaffCopyFixture, WhatTheListHoldsAtSaveTimeWinsOverWhatWasSetAside) {
  const Saved saved = ownerSaves();
  VaultCrypto vc;
  StaffCopy copy;
  auto fields = copy.open(vc, saved.record, saved.businessKey, std::nullopt);
  ASSERT_TRUE(fields.ok());
  State s = initialState().with(fields.value());

  // A merged copy brings the salary record back into the list and a newer
  // box for an item: neither is duplicated nor replaced by what open saw.
  const RecordPtr setAside = copy.withheld().at("salaries")[0];
  Json newer = toJson(*byId(s, "products", "p_1"));
  const std::string box = textField(newer, "_o");
  // Only what follows the first dot is replaced, so the box keeps its shape but differs from the
  // one open() saw. Nothing here decrypts it; the test only asks which of the two texts is
  // written.
  newer["_o"] = box.substr(0, box.find('.')) + ".bmV3ZXI=";
  Records products = *s.list("products");
  // ownerBusiness puts p_1 first and the order is kept, so index 0 is that item here and in the
  // check at the end.
  products[0] = makeRecord(newer);
  s = s.with({{"salaries", Field::of(makeList({setAside}))}, {"products", Field::of(makeList(std::move(products)))}});
  auto text = copy.recordText(vc, saved.record, s, {{"seq", 1}, {"srv", 1}});
  ASSERT_TRUE(text.ok());
  const Json staffData = parseJson(staffText(vc, parseJson(text.value()).value(), saved.businessKey)).value();
  EXPECT_EQ(staffData["salaries"].size(), 1u);
  // Assets were not brought back into the list, so here the count of one comes from the record set
  // aside.
  EXPECT_EQ(staffData["assets"].size(), 1u);
  EXPECT_EQ(staffData["products"][0]["_o"], newer["_o"]);
}

TEST_F(StaffCopyFixture, OpenedWithTheOwnerKeyASaveSealsAgain) {
  const Saved saved = ownerSaves();
  VaultCrypto vc;
  StaffCopy copy;
  auto fields = copy.open(vc, saved.record, saved.businessKey, saved.ownerKey);
  ASSERT_TRUE(fields.ok());
  const State s = initialState().with(fields.value());
  EXPECT_EQ(byId(s, "products", "p_1")->at("cost"), 410.5);  // readable in this session

  // In this session the state holds the hidden values in plain form, so the save has to seal them
  // anew from the state and cannot lean on what a staff opening set aside.
  auto text = copy.recordText(vc, saved.record, s, {{"seq", 2}, {"srv", 0}});
  ASSERT_TRUE(text.ok());
  const Json written = parseJson(text.value()).value();
  expectNoSecretIn(staffText(vc, written, saved.businessKey));

  StaffCopy asStaff;
  auto staffFields = asStaff.open(vc, written, saved.businessKey, std::nullopt);
  ASSERT_TRUE(staffFields.ok());
  // The staff's view of the new text hides the same records as before, and the owner's view after
  // it must return all six lists unchanged: sealing and opening are exact opposites.
  EXPECT_EQ(asStaff.withheld().at("salaries").size(), 1u);
  StaffCopy asOwner;
  auto ownerFields = asOwner.open(vc, written, saved.businessKey, saved.ownerKey);
  ASSERT_TRUE(ownerFields.ok());
  const State back = initialState().with(ownerFields.value());
  for (const char* list : {"products", "sales", "staff", "salaries", "assets", "auditLogs"})
    EXPECT_EQ(plain(back.get(list).toJson()), plain(saved.ownerSnapshot[list])) << list;
}

TEST(StaffCopy, OpenFailuresAreClearAndLeaveNothingToSave) {
  VaultCrypto vc;
  const std::string key = randomKeyB64();
  // Builds a record with nothing but a staff part. Since the text is really encrypted with the
  // given key, the cases with bad JSON get past decryption and fail on what is inside.
  auto sealedWith = [&](const std::string& k, const std::string& text) {
    return Json{{"v", 2}, {"salt", newSalt()}, {"owner", nullptr}, {"staff", vc.encryptWithKey(k, text)->toJson()},
                {"wraps", Json::object()}, {"ownerWrap", nullptr}};
  };
  const Json good = sealedWith(key, R"({"products":[{"id":"p_1","name":"Ghee"}]})");
  Json tampered = good;
  std::string data = tampered["staff"]["data"].get<std::string>();
  // Swaps one base64 character for another valid one, so the text still decodes and only the
  // encrypted bytes are wrong. Choosing B when it is already A makes sure something changes. The
  // message is the same as for a wrong key.
  data[3] = data[3] == 'A' ? 'B' : 'A';
  tampered["staff"]["data"] = data;
  Json noStaff = good;
  noStaff.erase("staff");
  Json nullStaff = good;
  nullStaff["staff"] = nullptr;

  const struct {
    const char* name;
    Json record;
    std::string key;
    const char* error;
    // Absent unless a case gives it, which only the last one does: its business key fits, so the
    // refusal comes from the owner key alone.
    std::optional<std::string> ownerKey = std::nullopt;
  } cases[] = {
      {"no staff part", noStaff, key, "no staff copy"},
      {"staff part null", nullStaff, key, "no staff copy"},
      {"not a record", Json::array({1, 2}), key, "could not be read"},
      {"wrong key", good, randomKeyB64(), "key does not fit"},
      {"no key", good, "", "without the business key"},
      {"key not base64", good, "%%%", "key does not fit"},
      {"damaged ciphertext", tampered, key, "key does not fit"},
      {"text is not JSON", sealedWith(key, "{\"products\": ["), key, "damaged"},
      {"text is not a record", sealedWith(key, "[1,2,3]"), key, "damaged"},
      {"owner key not a key", good, key, "not a usable key", "c2hvcnQ="},
  };
  for (const auto& c : cases) {
    StaffCopy copy;
    // Every case first opens a good record. Without that, the check below that the copy is closed
    // would pass even if a failed open left older contents in place.
    ASSERT_TRUE(copy.open(vc, good, key, std::nullopt).ok()) << c.name;
    auto r = copy.open(vc, c.record, c.key, c.ownerKey);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.name << ": " << r.error();
    // The copy opened before is dropped too, so nothing stale can be written.
    EXPECT_FALSE(copy.isOpen()) << c.name;
    EXPECT_FALSE(copy.recordText(vc, good, initialState(), {{"seq", 0}, {"srv", 0}}).ok()) << c.name;
  }
}

TEST(StaffCopy, SavingNeedsAStoredRecordAndKeepsOlderShapesOfIt) {
  VaultCrypto vc;
  const std::string key = randomKeyB64();
  // A device that never held the owner part: no salt and a null owner, but a staff wrap and staff
  // marks that a save must deal with.
  const Json staffOnly = {{"v", 2},
                          {"salt", ""},
                          {"owner", nullptr},
                          {"staff", vc.encryptWithKey(key, "{}")->toJson()},
                          {"wraps", {{"st_1", {{"salt", "c2FsdA=="}, {"iv", "aXY="}, {"data", "ZGF0YQ=="}}}}},
                          {"ownerWrap", nullptr},
                          {"jw", {{"staff", {{"seq", 1}, {"srv", 1}}}}}};
  StaffCopy copy;
  // One open copy serves all the cases below, because recordText takes the stored record as an
  // argument and does not rely on the one that was opened.
  ASSERT_TRUE(copy.open(vc, staffOnly, key, std::nullopt).ok());
  const Json marks = {{"seq", 4}, {"srv", 9}};

  // Null and a bare text are both refused. Without a stored record there is no owner part to carry
  // over, and writing one anyway could replace the owner's data with nothing.
  for (const Json& missing : {Json(nullptr), Json("text")}) {
    auto r = copy.recordText(vc, missing, initialState(), marks);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("no stored record"), std::string::npos);
  }

  // The older shape has its iv, data and salt at the top level and no "v". A save moves iv and
  // data under "owner", keeps the salt, and starts with no wraps.
  const Json versionOne = {{"iv", "b2xkLWl2"}, {"data", "b2xkLWRhdGE="}, {"salt", "b2xkLXNhbHQ="}};
  const struct {
    const char* name;
    Json existing;
    Json owner, salt, wraps, ownerMarks;
  } cases[] = {
      {"staff-only device", staffOnly, nullptr, "", staffOnly["wraps"], {{"seq", 0}, {"srv", 0}}},
      {"version 1", versionOne, {{"iv", "b2xkLWl2"}, {"data", "b2xkLWRhdGE="}}, "b2xkLXNhbHQ=", Json::object(),
       {{"seq", 0}, {"srv", 0}}},
  };
  for (const auto& c : cases) {
    auto r = copy.recordText(vc, c.existing, initialState(), marks);
    ASSERT_TRUE(r.ok()) << c.name;
    const Json w = parseJson(r.value()).value();
    EXPECT_EQ(w["v"], 2) << c.name;
    EXPECT_EQ(w["owner"], c.owner) << c.name;
    EXPECT_EQ(w["salt"], c.salt) << c.name;
    EXPECT_EQ(w["wraps"], c.wraps) << c.name;
    EXPECT_EQ(w["ownerWrap"], nullptr) << c.name;
    // Neither stored record has marks for the owner, so the save writes zeros for them.
    EXPECT_EQ(w["jw"]["owner"], c.ownerMarks) << c.name;
    // The marks passed in replace the stored ones: for the staff-only record, seq 1 and srv 1
    // become 4 and 9.
    EXPECT_EQ(w["jw"]["staff"], marks) << c.name;
    // After the move to the new shape the old top-level field must be gone, or the record would
    // carry both forms at once.
    EXPECT_FALSE(w.contains("iv")) << c.name;
    EXPECT_TRUE(vc.decryptWithKey(key, *CipherText::from(w["staff"])).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace brisko
