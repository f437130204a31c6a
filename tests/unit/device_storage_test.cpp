// The device database's batches through a real SQLite file: a batch lands
// whole or not at all, and a failed one leaves the storage writing as before.
#include <gtest/gtest.h>
#include <sqlite3.h>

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

// ---- Records written in parts, and the journal ------------------------------------

namespace brisko {
namespace {

struct DeviceStorageParts : FolderTest {
  std::string file() const { return (dir / "brisko.db").string(); }
  // A record of several parts (a part is a mebibyte), with text that tells
  // every position apart.
  static std::string bigRecord(size_t n, char salt) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 31 + static_cast<size_t>(salt)) % 26);
    return s;
  }
  static std::string readAll(TextReader& r) {
    std::string out(r.size(), '\0');
    // Pieces of an odd size, so reads cross the parts' edges.
    for (size_t at = 0; at < out.size(); at += 333333)
      if (r.read(at, std::min<size_t>(333333, out.size() - at), out.data() + at) == 0) return "read failed";
    return out;
  }
};

TEST_F(DeviceStorageParts, ARecordWrittenInPartsReadsBackWholeAndInPiecesOnlyOnceCommitted) {
  auto storage = DeviceStorage::open(file()).value();
  ASSERT_EQ(storage->setVault("v.one", "the old record"), WriteFailure::None);
  const std::string text = bigRecord(3'500'000, 1);
  {
    auto writer = storage->writeRecord("v.one");
    ASSERT_TRUE(writer);
    for (size_t at = 0; at < text.size(); at += 700001) ASSERT_EQ(writer->append(text.substr(at, 700001)), WriteFailure::None);
    // Until the commit every reader, on any connection, finds the old record.
    EXPECT_EQ(storage->getVault("v.one"), "the old record");
    EXPECT_EQ(DeviceStorage::open(file()).value()->getVault("v.one"), "the old record");
    ASSERT_EQ(writer->commit(), WriteFailure::None);
  }
  EXPECT_EQ(storage->getVault("v.one"), text);
  auto reader = storage->openReader(StorageTable::Vault, "v.one");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->size(), text.size());
  EXPECT_EQ(readAll(*reader), text);
  EXPECT_EQ(DeviceStorage::open(file()).value()->getVault("v.one"), text);

  // A writer dropped before its commit (a save that failed) changes nothing.
  {
    auto writer = storage->writeRecord("v.one");
    ASSERT_EQ(writer->append(bigRecord(2'500'000, 2)), WriteFailure::None);
  }
  EXPECT_EQ(storage->getVault("v.one"), text);

  // Written whole again, the record lives in its row; removed, it is gone in every form.
  ASSERT_EQ(storage->setVault("v.one", "small again"), WriteFailure::None);
  EXPECT_EQ(storage->getVault("v.one"), "small again");
  EXPECT_EQ(readAll(*storage->openReader(StorageTable::Vault, "v.one")), "small again");
  auto writer = storage->writeRecord("v.two");
  ASSERT_EQ(writer->append(text), WriteFailure::None);
  ASSERT_EQ(writer->commit(), WriteFailure::None);
  ASSERT_EQ(storage->removeVault("v.two"), WriteFailure::None);
  EXPECT_FALSE(storage->getVault("v.two"));
  EXPECT_FALSE(storage->openReader(StorageTable::Vault, "v.two"));
  EXPECT_EQ(storage->vaultKeysWithPrefix("v."), std::vector<std::string>{"v.one"});
}

TEST_F(DeviceStorageParts, ADiskThatFillsUpMidRecordLeavesTheOldRecord) {
  FaultyStorage storage(DeviceStorage::open(file()).value());
  ASSERT_EQ(storage.setVault("v.one", "the old record"), WriteFailure::None);
  for (int nth = 1; nth <= 4; ++nth) {
    storage.failWritesFrom(nth, WriteFailure::Full);
    auto writer = storage.writeRecord("v.one");
    WriteFailure failed = WriteFailure::None;
    for (int i = 0; i < 3 && failed == WriteFailure::None; ++i) failed = writer->append(bigRecord(1'200'000, 3));
    if (failed == WriteFailure::None) failed = writer->commit();
    EXPECT_EQ(failed, WriteFailure::Full) << nth;
    writer.reset();
    storage.heal();
    EXPECT_EQ(storage.getVault("v.one"), "the old record") << nth;
  }
}

TEST_F(DeviceStorageParts, JournalEntriesComeInOrderAndPruneAsAsked) {
  auto storage = DeviceStorage::open(file()).value();
  for (int64_t seq : {30, 10, 20, 40})
    ASSERT_EQ(storage->putJournalEntry("biz_a", {seq, seq * 100, seq == 20 ? std::optional<int64_t>(7) : std::nullopt,
                                                 "entry " + std::to_string(seq)}),
              WriteFailure::None);
  ASSERT_EQ(storage->putJournalEntry("biz_b", {10, 1000, std::nullopt, "other business"}), WriteFailure::None);
  auto seqs = [&](std::string_view biz) {
    std::vector<int64_t> out;
    for (const JournalRow& r : storage->journalEntries(biz)) out.push_back(r.seq);
    return out;
  };
  EXPECT_EQ(seqs("biz_a"), (std::vector<int64_t>{10, 20, 30, 40}));
  EXPECT_EQ(storage->journalEntries("biz_a")[1].srv, 7);
  EXPECT_EQ(storage->journalEntries("biz_a")[1].entry, "entry 20");
  // Keeping what the service has not got: only 20 has a service sequence.
  ASSERT_EQ(storage->pruneJournal("biz_a", 30, 99999, true), WriteFailure::None);
  EXPECT_EQ(seqs("biz_a"), (std::vector<int64_t>{10, 30, 40}));
  // Entries written too recently stay (30 was written at 3000).
  ASSERT_EQ(storage->pruneJournal("biz_a", 30, 3000, false), WriteFailure::None);
  EXPECT_EQ(seqs("biz_a"), (std::vector<int64_t>{30, 40}));
  ASSERT_EQ(storage->removeJournal("biz_a"), WriteFailure::None);
  EXPECT_TRUE(seqs("biz_a").empty());
  EXPECT_EQ(seqs("biz_b"), (std::vector<int64_t>{10}));
}

// A data file of an older release (its tables without the newer columns)
// opens, keeps its rows and takes the new ones.
TEST_F(DeviceStorageParts, AnOlderDataFileIsBroughtUpToDate) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE vault (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                           "CREATE TABLE ops (biz TEXT NOT NULL, seq INTEGER NOT NULL, entry TEXT NOT NULL,"
                           " PRIMARY KEY (biz, seq));"
                           "INSERT INTO vault VALUES ('v.one', 'an old record');"
                           "INSERT INTO ops VALUES ('biz_a', 1, 'an old entry');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  for (int run = 0; run < 2; ++run) {  // the second run finds nothing left to move
    auto storage = DeviceStorage::open(file()).value();
    EXPECT_EQ(storage->getVault("v.one"), "an old record");
    const auto rows = storage->journalEntries("biz_a");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry, "an old entry");
    EXPECT_FALSE(rows[0].srv);
  }
  // The entries now live in the journal's own file, and only there.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db, "SELECT 1 FROM ops", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_TRUE(std::filesystem::exists(dir / "brisko.changes.db"));
}

// A save holds the device database's write lock while it switches to the
// new record; the journal, in its own file, is written all the same.
TEST_F(DeviceStorageParts, AJournalEntryIsWrittenWhileTheDeviceDatabaseIsHeldByAnotherWriter) {
  auto storage = DeviceStorage::open(file()).value();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO kv VALUES ('k.held', 'x');", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(storage->putJournalEntry("biz_a", {1, 2, std::nullopt, "while held"}), WriteFailure::None);
  EXPECT_EQ(storage->journalEntries("biz_a").size(), 1u);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(DeviceStorage::open(file()).value()->journalEntries("biz_a").at(0).entry, "while held");
}

}  // namespace
}  // namespace brisko
