// The device database's batches through a real SQLite file: a batch lands
// whole or not at all, and a failed one leaves the storage writing as before.
#include <gtest/gtest.h>

#include "device_fixture.hpp"
#include "faulty_storage.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko {
namespace {

struct DeviceStorageBatch : FolderTest {
  std::string file() const { return (dir / "brisko.db").string(); }

  // The values the batch touches, as another connection finds them: only
  // what was committed.
  using Seen = std::vector<std::optional<std::string>>;
  Seen seen() const {
    auto other = DeviceStorage::open(file()).value();
    return {other->getKv("k.new"), other->getKv("k.old"), other->getVault("v.one"), other->getVault("v.gone"),
            other->getKv("k.probe")};
  }
  static void storeBefore(DeviceStorage& s) {
    ASSERT_EQ(s.setKv("k.old", "kept"), WriteFailure::None);
    ASSERT_EQ(s.setVault("v.one", "record one"), WriteFailure::None);
    ASSERT_EQ(s.setVault("v.gone", "old record"), WriteFailure::None);
  }
  // A put and a remove in each table: four writes and the commit.
  static WriteBatch batch() {
    WriteBatch b;
    b.put(StorageTable::Kv, "k.new", "fresh")
        .remove(StorageTable::Kv, "k.old")
        .put(StorageTable::Vault, "v.one", "record two")
        .remove(StorageTable::Vault, "v.gone");
    return b;
  }
  const Seen before{std::nullopt, "kept", "record one", "old record", std::nullopt};
  const Seen after{"fresh", std::nullopt, "record two", std::nullopt, std::nullopt};
};

TEST_F(DeviceStorageBatch, ABatchLandsWholeAndAnotherConnectionSeesIt) {
  auto storage = DeviceStorage::open(file()).value();
  storeBefore(*storage);
  EXPECT_EQ(seen(), before);
  ASSERT_EQ(storage->apply(batch()), WriteFailure::None);
  EXPECT_EQ(seen(), after);
  // An empty text is a value like any other, also from a view without data.
  ASSERT_EQ(storage->setKv("k.empty", std::string_view()), WriteFailure::None);
  EXPECT_EQ(DeviceStorage::open(file()).value()->getKv("k.empty"), "");
}

// Whichever member fails (or the commit), and however, nothing of the batch
// stays; the connection is out of the transaction, so the next write is
// committed on its own.
TEST_F(DeviceStorageBatch, AFailingMemberOrCommitUndoesTheWholeBatch) {
  FaultyStorage storage(DeviceStorage::open(file()).value());
  storeBefore(storage);
  int probe = 0;
  for (int nth = 1; nth <= 5; ++nth)
    for (const WriteFailure failure : {WriteFailure::Full, WriteFailure::Other}) {
      SCOPED_TRACE("write " + std::to_string(nth) + (failure == WriteFailure::Full ? ", disk full" : ", other"));
      storage.failNthWrite(nth, failure);
      EXPECT_EQ(storage.apply(batch()), failure);
      EXPECT_EQ(storage.lastError().find("full") != std::string::npos, failure == WriteFailure::Full)
          << storage.lastError();
      ASSERT_EQ(storage.setKv("k.probe", std::to_string(++probe)), WriteFailure::None);
      Seen expected = before;
      expected.back() = std::to_string(probe);
      EXPECT_EQ(seen(), expected);
    }
  // A key that always fails takes its batch down with it, until healed.
  storage.failKey("v.one", WriteFailure::Full);
  EXPECT_EQ(storage.apply(batch()), WriteFailure::Full);
  EXPECT_EQ(DeviceStorage::open(file()).value()->getKv("k.old"), "kept");
  storage.heal();
  ASSERT_EQ(storage.apply(batch()), WriteFailure::None);
  Seen expected = after;
  expected.back() = std::to_string(probe);
  EXPECT_EQ(seen(), expected);
}

TEST_F(DeviceStorageBatch, ATransactionInsideAnotherIsRefusedAndTheOuterOneStillDecides) {
  auto storage = DeviceStorage::open(file()).value();
  WriteFailure inner = WriteFailure::None;
  const WriteFailure outer = storage->transaction([&] {
    if (const WriteFailure f = storage->setKv("k.new", "outer"); f != WriteFailure::None) return f;
    inner = storage->apply(batch());
    return WriteFailure::None;
  });
  EXPECT_EQ(inner, WriteFailure::Other);
  EXPECT_EQ(outer, WriteFailure::None);
  EXPECT_EQ(DeviceStorage::open(file()).value()->getKv("k.new"), "outer");
}

}  // namespace
}  // namespace brisko
