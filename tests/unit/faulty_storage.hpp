#pragma once
// A device storage that fails chosen writes, for the tests of what survives a
// full or failing disk. Every call goes on to a real storage except a write
// chosen to fail, which fails with Full or Other without reaching the file.
// Inside a transaction the real storage then rolls back what the
// transaction had already written, as it would for a failure of its own.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/device_storage.hpp"

namespace brisko {

class FaultyStorage final : public DeviceStorage {
 public:
  explicit FaultyStorage(std::unique_ptr<DeviceStorage> real) : real_(std::move(real)) {}

  // The nth write from now fails (1: the next one). Each put, remove and
  // clearing is one write, and so is the commit of a transaction.
  void failNthWrite(int nth, WriteFailure failure) { chooseNth(nth, failure, false); }
  // The nth write from now and every one after it fail until heal(), as on
  // a disk that has filled up.
  void failWritesFrom(int nth, WriteFailure failure) { chooseNth(nth, failure, true); }
  // Every write to `key`, in either table, fails until heal().
  void failKey(const std::string& key, WriteFailure failure) { keys_[key] = failure; }
  void heal() {
    countdown_ = 0;
    failing_ = false;
    keys_.clear();
  }
  // Writes tried so far, the failed ones included.
  int writes() const { return writes_; }

  std::optional<std::string> get(StorageTable table, std::string_view key) override { return real_->get(table, key); }
  std::unique_ptr<TextReader> openReader(StorageTable table, std::string_view key) override {
    return real_->openReader(table, key);
  }
  // A record written in parts: each append and the commit is one write, as
  // a whole put was (so a disk that fills up mid-save fails it).
  std::unique_ptr<RecordWriter> writeRecord(std::string_view key) override {
    auto real = real_->writeRecord(key);
    return real ? std::make_unique<Writer>(*this, std::move(real), std::string(key)) : nullptr;
  }
  bool writesRecordsElsewhere() const override { return real_->writesRecordsElsewhere(); }
  std::vector<JournalRow> journalEntries(std::string_view biz, int64_t afterSeq = INT64_MIN) override {
    return real_->journalEntries(biz, afterSeq);
  }
  int64_t lastJournalSeq(std::string_view biz) override { return real_->lastJournalSeq(biz); }
  WriteFailure putJournalEntry(std::string_view biz, const JournalRow& row) override {
    if (const WriteFailure failure = injected(journalKey(biz)); failure != WriteFailure::None) return failure;
    return passed(real_->putJournalEntry(biz, row));
  }
  WriteFailure pruneJournal(std::string_view biz, int64_t upToSeq, int64_t writtenBefore, bool keepUnsent) override {
    if (const WriteFailure failure = injected(journalKey(biz)); failure != WriteFailure::None) return failure;
    return passed(real_->pruneJournal(biz, upToSeq, writtenBefore, keepUnsent));
  }
  WriteFailure removeJournal(std::string_view biz) override {
    if (const WriteFailure failure = injected(journalKey(biz)); failure != WriteFailure::None) return failure;
    return passed(real_->removeJournal(biz));
  }
  // The key failKey() takes for the journal of a business.
  static std::string journalKey(std::string_view biz) { return "journal:" + std::string(biz); }
  WriteFailure put(StorageTable table, std::string_view key, std::string_view value) override {
    if (const WriteFailure failure = injected(key); failure != WriteFailure::None) return failure;
    return passed(real_->put(table, key, value));
  }
  WriteFailure remove(StorageTable table, std::string_view key) override {
    if (const WriteFailure failure = injected(key); failure != WriteFailure::None) return failure;
    return passed(real_->remove(table, key));
  }
  WriteFailure clearVaults() override {
    if (const WriteFailure failure = injected(std::nullopt); failure != WriteFailure::None) return failure;
    return passed(real_->clearVaults());
  }
  std::vector<std::string> keysWithPrefix(StorageTable table, std::string_view prefix) override {
    return real_->keysWithPrefix(table, prefix);
  }
  WriteFailure transaction(const std::function<WriteFailure()>& writes) override {
    bool told = false;  // error_ already tells why
    const WriteFailure failure = real_->transaction([&] {
      WriteFailure failed = writes();
      if (failed == WriteFailure::None) failed = injected(std::nullopt);  // the commit
      told = failed != WriteFailure::None;
      return failed;
    });
    return told ? failure : passed(failure);
  }
  const std::string& lastError() const override { return error_; }

 private:
  class Writer final : public RecordWriter {
   public:
    Writer(FaultyStorage& owner, std::unique_ptr<RecordWriter> real, std::string key)
        : owner_(owner), real_(std::move(real)), key_(std::move(key)) {}
    WriteFailure append(std::string_view text) override {
      return write([&] { return real_->append(text); });
    }
    WriteFailure commit() override {
      return write([&] { return real_->commit(); });
    }
    const std::string& lastError() const override { return error_; }

   private:
    template <class Real>
    WriteFailure write(Real&& real) {
      if (const WriteFailure failure = owner_.injected(key_); failure != WriteFailure::None) {
        error_ = owner_.error_;
        return failure;
      }
      const WriteFailure failure = real();
      if (failure != WriteFailure::None) error_ = real_->lastError();
      return failure;
    }
    FaultyStorage& owner_;
    std::unique_ptr<RecordWriter> real_;
    std::string key_;
    std::string error_;
  };

  static std::string injectedText(WriteFailure failure) {
    return failure == WriteFailure::Full ? "database or disk is full (injected)" : "disk I/O error (injected)";
  }
  void chooseNth(int nth, WriteFailure failure, bool thereafter) {
    countdown_ = nth;
    nthFailure_ = failure;
    thereafter_ = thereafter;
    failing_ = false;
  }
  // The failure chosen for the write being tried now, else None.
  WriteFailure injected(std::optional<std::string_view> key) {
    ++writes_;
    WriteFailure failure = WriteFailure::None;
    if (countdown_ > 0 && --countdown_ == 0) {
      failure = nthFailure_;
      failing_ = thereafter_;
    } else if (failing_) {
      failure = nthFailure_;
    }
    if (key)
      if (auto it = keys_.find(std::string(*key)); it != keys_.end()) failure = it->second;
    if (failure != WriteFailure::None) error_ = injectedText(failure);
    return failure;
  }
  // A failure of the real storage becomes this one's last failure too.
  WriteFailure passed(WriteFailure failure) {
    if (failure != WriteFailure::None) error_ = real_->lastError();
    return failure;
  }

  std::unique_ptr<DeviceStorage> real_;
  int writes_ = 0;
  int countdown_ = 0;  // 0: no nth write chosen
  WriteFailure nthFailure_ = WriteFailure::None;
  bool thereafter_ = false;  // the writes after the nth fail too
  bool failing_ = false;     // the nth has failed, and so does every write until heal()
  std::map<std::string, WriteFailure> keys_;
  std::string error_;
};

}  // namespace brisko
