// The real program holding the generated business: resident memory after
// unlock and while a save runs, the time of an unlock through the bridge
// with and without a journal to replay, and how long edits and plain calls
// wait while a whole save is in flight, each beside a baseline measured in
// the same run (the snapshot's size, one key derivation, one parse of the
// same snapshot, the same calls with no save running).
//
// Targets: an edit answered (its journal entry durable) in under 10 ms at
// the 95th percentile during a save; no call waiting more than 20 ms behind
// a save; an unlock replaying 1,000 entries within 1.2 times one without.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_args.hpp"
#include "business_folder.hpp"
#include "core/vault/vault.hpp"
#include "inventory/products.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/device_storage.hpp"
#include "running_host.hpp"

namespace brisko::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPin = kBenchPin;

struct Prepared {
  fs::path dataDir, staticDir;
  std::string bizId;
  size_t snapshotBytes = 0;
  std::string snapshot;
};

// A data folder holding the generated business under the PIN, and a front
// end folder (the program needs one to serve; the page is not used).
const Prepared& prepared() {
  static const Prepared p = [] {
    Prepared out;
    const fs::path root = fs::temp_directory_path() / ("brisko-program-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The folder holds the business's record several times over (hundreds
    // of megabytes at full size); it goes when the benchmarks end.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("brisko-program-bench-" + std::to_string(::getpid())), ec);
    });
    out.dataDir = root / "data";
    out.staticDir = root / "static";
    fs::create_directories(out.staticDir);
    std::ofstream(out.staticDir / "index.html") << "<!doctype html><title>Brisko</title>";
    BusinessFolder folder = writeBusinessFolder(out.dataDir, 42, benchScale());
    out.bizId = std::move(folder.bizId);
    out.snapshot = std::move(folder.snapshot);
    out.snapshotBytes = out.snapshot.size();
    return out;
  }();
  return p;
}

// Resident and peak resident memory of a process, in bytes.
struct Memory {
  double resident = 0, peak = 0;
};
Memory memoryOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  Memory m;
  for (std::string line; std::getline(f, line);) {
    if (line.rfind("VmRSS:", 0) == 0) m.resident = std::stod(line.substr(6)) * 1024;
    if (line.rfind("VmHWM:", 0) == 0) m.peak = std::stod(line.substr(6)) * 1024;
  }
  return m;
}

bool answeredOk(const testing::Reply& r) { return r.status == 200 && r.body.find("\"ok\":true") != std::string::npos; }

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// One parse of the same snapshot and one key derivation, in this process.
struct Baselines {
  double parse = 0, keyDerivation = 0;
};
Baselines baselines() {
  Baselines b;
  const std::string& text = prepared().snapshot;
  (void)readBusinessSnapshot(text);  // the first parse also brings in fresh memory
  auto start = Clock::now();
  benchmark::DoNotOptimize(readBusinessSnapshot(text));
  b.parse = seconds(start);
  const auto salt = crypto::randomBytes(16);
  start = Clock::now();
  benchmark::DoNotOptimize(crypto::pbkdf2Sha256("brisko-vault:123456", salt, 600000, 32));
  b.keyDerivation = seconds(start);
  return b;
}

// The program started on the prepared folder and unlocked; nothing (and the
// benchmark skipped) when either fails. `unlockSeconds`: the unlock's call.
std::unique_ptr<testing::RunningHost> startUnlocked(benchmark::State& st, double& unlockSeconds) {
  const Prepared& p = prepared();
  auto host = std::make_unique<testing::RunningHost>(p.staticDir, std::map<std::string, std::string>{}, std::nullopt,
                                                     p.dataDir);
  if (host->token.empty()) {
    st.SkipWithError("the program did not start");
    return nullptr;
  }
  (void)host->call(R"({"op":"checkVault","args":[]})");
  const auto start = Clock::now();
  const testing::Reply opened = host->call(R"({"op":"unlock","args":["123456"]})");
  unlockSeconds = seconds(start);
  if (!answeredOk(opened) || opened.body.find("\"result\":true") == std::string::npos) {
    st.SkipWithError(("unlock failed: " + opened.body).c_str());
    return nullptr;
  }
  return host;
}

void UnlockAndMemoryInTheProgram(benchmark::State& st) {
  const Prepared& p = prepared();
  const Baselines base = baselines();
  double unlock = 0;
  Memory afterUnlock, duringSave, afterSave;
  for (auto _ : st) {
    auto started = startUnlocked(st, unlock);
    if (!started) return;
    testing::RunningHost& host = *started;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    afterUnlock = memoryOf(host.process->pid());
    // From here the peak counts only what the save adds (writing 5 starts
    // the kernel's peak resident count again).
    std::ofstream("/proc/" + std::to_string(host.process->pid()) + "/clear_refs") << "5";

    // One change; the save follows it. Resident memory is sampled until the
    // save has come and gone (the business's last save time moves).
    const auto lastSaved = [&host] {
      const std::string body = host.call(R"({"op":"getState","args":[["lastSaved"]]})").body;
      const auto at = body.find("\"lastSaved\":");
      return at == std::string::npos ? std::string() : body.substr(at, 40);
    };
    const std::string before = lastSaved();
    const testing::Reply added = host.call(R"({"op":"addProduct","args":[{"name":"Bench item","price":10}]})");
    if (!answeredOk(added)) {
      st.SkipWithError(("addProduct failed: " + added.body).c_str());
      return;
    }
    const auto changed = Clock::now();
    while (seconds(changed) < 60 && lastSaved() == before) {
      duringSave.resident = std::max(duringSave.resident, memoryOf(host.process->pid()).resident);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    duringSave.peak = memoryOf(host.process->pid()).peak;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    afterSave = memoryOf(host.process->pid());
  }
  const double text = static_cast<double>(p.snapshotBytes);
  st.counters["snapshot_MB"] = text / 1e6;
  st.counters["rss_unlocked_MB"] = afterUnlock.resident / 1e6;
  st.counters["rss_per_snapshot"] = afterUnlock.resident / text;
  st.counters["peak_unlocked_MB"] = afterUnlock.peak / 1e6;
  st.counters["peak_unlocked_per_snapshot"] = afterUnlock.peak / text;
  st.counters["peak_saving_per_snapshot"] = duringSave.peak / text;
  st.counters["rss_after_save_per_snapshot"] = afterSave.resident / text;
  st.counters["unlock_ms"] = unlock * 1e3;
  st.counters["keyderivation_ms"] = base.keyDerivation * 1e3;
  st.counters["parse_ms"] = base.parse * 1e3;
  // The target: at most two key derivations and two parses.
  st.counters["unlock_per_budget"] = unlock / (2 * base.keyDerivation + 2 * base.parse);
}
BENCHMARK(UnlockAndMemoryInTheProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

// Call times in milliseconds and their order statistics.
struct Waits {
  std::vector<double> ms;
  double at(double quantile) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(quantile * static_cast<double>(ms.size())))];
  }
  double longest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Edits one after another, a few milliseconds apart as a person at the
// counter makes them, while `more` says so. False when one was refused.
bool editsWhile(testing::RunningHost& host, int& made, Waits& edits, const std::function<bool()>& more) {
  while (more()) {
    const std::string item = R"({"op":"addProduct","args":[{"name":"Counter item )" + std::to_string(++made) +
                             R"(","price":25}]})";
    const auto start = Clock::now();
    const bool ok = answeredOk(host.call(item));
    edits.ms.push_back(seconds(start) * 1e3);
    if (!ok) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Plain calls back to back on a thread of their own until stopped, so any
// moment the core thread does not answer shows as one long wait.
class PlainCalls {
 public:
  explicit PlainCalls(testing::RunningHost& host)
      : thread_([this, &host] {
          while (running_) {
            const auto start = Clock::now();
            refused_ = refused_ || !answeredOk(host.call(R"({"op":"settingsOverview","args":[]})"));
            waits_.ms.push_back(seconds(start) * 1e3);
          }
        }) {}
  ~PlainCalls() { (void)stop(); }
  // The waits so far; nothing when a call was refused.
  std::optional<Waits> stop() {
    if (thread_.joinable()) {
      running_ = false;
      thread_.join();
    }
    if (refused_) return std::nullopt;
    return waits_;
  }

 private:
  std::atomic<bool> running_ = true;
  bool refused_ = false;
  Waits waits_;
  std::thread thread_;  // last: it starts once the rest is made
};

bool flushed(testing::RunningHost& host) {
  return host.call(R"({"op":"flushSave","args":[]})").body.find("\"result\":true") != std::string::npos;
}

// Edits (each answered once its journal entry is durable) and plain calls
// while a whole save of the business runs on the save thread and lands,
// beside the same calls with no save running and one key derivation.
void EditsAndCallsBesideASave(benchmark::State& st) {
  const Baselines base = baselines();
  Waits quietEdits, edits;
  std::optional<Waits> quietReads, reads;
  double saveMs = 0, firstEditMs = 0;
  int made = 0;
  for (auto _ : st) {
    double unlock = 0;
    auto host = startUnlocked(st, unlock);
    if (!host) return;
    const auto first = Clock::now();
    (void)host->call(R"({"op":"addProduct","args":[{"name":"Counter item 0","price":25}]})");
    firstEditMs = seconds(first) * 1e3;
    // The first save after unlock seals every record; the one measured is a
    // later one, as most saves are.
    if (!flushed(*host)) return st.SkipWithError("the first save failed");
    {
      PlainCalls plain(*host);
      int quiet = 100;
      if (!editsWhile(*host, made, quietEdits, [&quiet] { return quiet-- > 0; })) return st.SkipWithError("an edit was refused");
      quietReads = plain.stop();
    }
    {
      PlainCalls plain(*host);
      std::atomic<bool> landed = false;
      const auto saving = Clock::now();
      std::thread save([&] {
        (void)flushed(*host);
        landed = true;
      });
      const bool ok = editsWhile(*host, made, edits, [&landed] { return !landed; });
      save.join();
      saveMs = seconds(saving) * 1e3;
      if (!ok) return st.SkipWithError("an edit was refused");
      // The save's answer comes as it lands on the core thread; plain calls
      // go on a little longer to take in all of the landing.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      reads = plain.stop();
    }
    if (!quietReads || !reads) return st.SkipWithError("a plain call was refused");
    // The next benchmark opens the business with these edits in its record.
    if (!flushed(*host)) return st.SkipWithError("the last save failed");
  }
  // Every answered edit has its entry in the journal (saves prune only
  // entries ten minutes old).
  auto storage = DeviceStorage::open((prepared().dataDir / "brisko.db").string()).value();
  const size_t entries = storage->journalEntries(prepared().bizId).size();
  if (entries < static_cast<size_t>(made) + 1) return st.SkipWithError("an answered edit has no journal entry");
  st.counters["save_ms"] = saveMs;
  st.counters["edits_during_save"] = static_cast<double>(edits.ms.size());
  st.counters["edit_p50_ms"] = edits.at(0.5);
  st.counters["edit_p95_ms"] = edits.at(0.95);
  st.counters["edit_max_ms"] = edits.longest();
  st.counters["plain_calls_during_save"] = static_cast<double>(reads->ms.size());
  st.counters["plain_max_ms"] = reads->longest();
  st.counters["quiet_edit_p50_ms"] = quietEdits.at(0.5);
  st.counters["quiet_edit_p95_ms"] = quietEdits.at(0.95);
  st.counters["quiet_edit_max_ms"] = quietEdits.longest();
  st.counters["quiet_plain_max_ms"] = quietReads->longest();
  st.counters["first_edit_ms"] = firstEditMs;
  st.counters["keyderivation_ms"] = base.keyDerivation * 1e3;
}
BENCHMARK(EditsAndCallsBesideASave)->Unit(benchmark::kMillisecond)->Iterations(1);

// Puts `count` entries into the prepared folder's journal, made as the
// program makes them (price changes and stock movements of the first
// items, recorded on commit) and never saved. Gives the id and price of the
// last priced item, to see the replay in the program; empty on failure.
std::pair<std::string, double> writeJournal(size_t count) {
  ManualTimers timers;  // never advanced: no save runs
  Store store(systemClock(), systemRandom(), timers);
  auto storage = DeviceStorage::open((prepared().dataDir / "brisko.db").string()).value();
  Vault vault(store, *storage);
  store.attachVault(&vault);
  vault.checkVault();
  if (!vault.unlock(kPin).opened()) return {};
  std::vector<std::string> ids;
  for (const RecordPtr& item : *store.getState().list("products"))
    if (ids.size() < 200 && textField(*item, "kind") != "service") ids.push_back(textField(*item, "id"));
  std::pair<std::string, double> last;
  for (size_t n = 0; n < count; ++n) {
    const std::string& id = ids[(n / 2) % ids.size()];
    if (n % 2) {
      if (!adjustStock(store, id, 1, "adjust", "", "", "").ok()) return {};
    } else {
      last = {id, 100.0 + static_cast<double>(n)};
      if (!updateProduct(store, id, Json{{"price", last.second}}).ok()) return {};
    }
  }
  if (storage->journalEntries(prepared().bizId).size() < count) return {};
  return last;
}

// Unlock through the program with 1,000 journal entries after the saved
// copy to replay, beside the same unlock with none and one key derivation.
void UnlockReplayingAThousandEntries(benchmark::State& st) {
  const Baselines base = baselines();
  double without = 1e9, with = 1e9, peakWith = 0;
  for (auto _ : st) {
    for (int i = 0; i < 2; ++i) {
      double unlock = 0;
      if (!startUnlocked(st, unlock)) return;
      without = std::min(without, unlock);
    }
    const auto [id, price] = writeJournal(1000);
    if (id.empty()) return st.SkipWithError("the journal could not be written");
    for (int i = 0; i < 2; ++i) {
      double unlock = 0;
      auto host = startUnlocked(st, unlock);
      if (!host) return;
      with = std::min(with, unlock);
      peakWith = std::max(peakWith, memoryOf(host->process->pid()).peak);
      const std::string details = host->call(R"({"op":"itemDetails","args":[")" + id + R"("]})").body;
      if (details.find("\"price\":" + std::to_string(static_cast<int>(price))) == std::string::npos)
        return st.SkipWithError(("the replayed price is not there: " + details.substr(0, 200)).c_str());
    }
    // The folder as it was for the benchmarks after this one.
    (void)DeviceStorage::open((prepared().dataDir / "brisko.db").string()).value()->removeJournal(prepared().bizId);
  }
  st.counters["unlock_replaying_1000_ms"] = with * 1e3;
  st.counters["unlock_ms"] = without * 1e3;
  st.counters["replay_ratio"] = with / without;
  st.counters["keyderivation_ms"] = base.keyDerivation * 1e3;
  st.counters["parse_ms"] = base.parse * 1e3;
  st.counters["peak_replayed_per_snapshot"] = peakWith / static_cast<double>(prepared().snapshotBytes);
}
BENCHMARK(UnlockReplayingAThousandEntries)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace brisko::bench
