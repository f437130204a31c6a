// The real program holding the generated business: resident memory after
// unlock and while a save runs, and the time of an unlock through the
// bridge, each beside a baseline measured in the same run (the snapshot's
// size, one key derivation, one parse of the same snapshot).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench_args.hpp"
#include "core/vault/vault.hpp"
#include "generator.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/device_storage.hpp"
#include "running_host.hpp"

namespace brisko::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPin = "123456";

struct Prepared {
  fs::path dataDir, staticDir;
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
    out.dataDir = root / "data";
    out.staticDir = root / "static";
    fs::create_directories(out.dataDir);
    fs::create_directories(out.staticDir);
    std::ofstream(out.staticDir / "index.html") << "<!doctype html><title>Brisko</title>";
    ManualTimers timers;
    Store store(systemClock(), systemRandom(), timers);
    auto storage = DeviceStorage::open((out.dataDir / "brisko.db").string()).value();
    Vault vault(store, *storage);
    store.attachVault(&vault);
    vault.checkVault();
    (void)vault.setupPin(kPin, {{"name", "Deshmukh Distributors"}});
    FieldChanges fields;
    const State generated = generateBusiness(42, benchScale());
    for (const auto& [name, field] : generated.fields())
      if (findBusinessField(name) && name != "business") fields.emplace_back(name, field);
    store.setState(fields);
    store.flushSave();
    out.snapshot = businessSnapshot(store.getState());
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

void UnlockAndMemoryInTheProgram(benchmark::State& st) {
  const Prepared& p = prepared();
  const Baselines base = baselines();
  double unlock = 0;
  Memory afterUnlock, duringSave, afterSave;
  for (auto _ : st) {
    testing::RunningHost host(p.staticDir, {}, std::nullopt, p.dataDir);
    if (host.token.empty()) {
      st.SkipWithError("the program did not start");
      return;
    }
    (void)host.call(R"({"op":"checkVault","args":[]})");
    const auto start = Clock::now();
    const testing::Reply opened = host.call(R"({"op":"unlock","args":["123456"]})");
    unlock = seconds(start);
    if (!answeredOk(opened) || opened.body.find("\"result\":true") == std::string::npos) {
      st.SkipWithError(("unlock failed: " + opened.body).c_str());
      return;
    }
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
  st.counters["peak_saving_per_snapshot"] = duringSave.peak / text;
  st.counters["rss_after_save_per_snapshot"] = afterSave.resident / text;
  st.counters["unlock_ms"] = unlock * 1e3;
  st.counters["keyderivation_ms"] = base.keyDerivation * 1e3;
  st.counters["parse_ms"] = base.parse * 1e3;
  // The target: at most two key derivations and two parses.
  st.counters["unlock_per_budget"] = unlock / (2 * base.keyDerivation + 2 * base.parse);
}
BENCHMARK(UnlockAndMemoryInTheProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace brisko::bench
