// Unlocking and saving the five-year distributor through the real vault and
// SQLite file. Unlock should cost the two key derivations plus a little;
// a save (snapshot, seal, both encryptions, durable write) is measured as is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_args.hpp"
#include "core/lists.hpp"
#include "core/vault/vault.hpp"
#include "generator.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko::bench {
namespace {

namespace fs = std::filesystem;

struct Device {
  ManualTimers timers;
  Store store{systemClock(), systemRandom(), timers};
  std::unique_ptr<DeviceStorage> storage;
  std::unique_ptr<Vault> vault;
  explicit Device(const fs::path& file) {
    storage = DeviceStorage::open(file.string()).value();
    vault = std::make_unique<Vault>(store, *storage);
    store.attachVault(vault.get());
    vault->checkVault();
  }
};

// A data folder holding the generated business under PIN 123456.
const fs::path& dataFile() {
  static const fs::path file = [] {
    const fs::path dir = fs::temp_directory_path() / ("brisko-vault-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Device d(dir / "brisko.db");
    (void)d.vault->setupPin("123456", {{"name", "Deshmukh Distributors"}});
    FieldChanges fields;
    const State generated = generateBusiness(42, benchScale());
    for (const auto& [name, field] : generated.fields())
      if (findBusinessField(name) && name != "business") fields.emplace_back(name, field);
    d.store.setState(fields);
    d.store.flushSave();
    return dir / "brisko.db";
  }();
  return file;
}

void KeyDerivation(benchmark::State& st) {
  const auto salt = crypto::randomBytes(16);
  for (auto _ : st) benchmark::DoNotOptimize(crypto::pbkdf2Sha256("brisko-vault:123456", salt, 600000, 32));
}
BENCHMARK(KeyDerivation)->Unit(benchmark::kMillisecond);

void Unlock(benchmark::State& st) {
  const fs::path& file = dataFile();
  for (auto _ : st) {
    st.PauseTiming();
    Device d(file);
    st.ResumeTiming();
    if (!d.vault->unlock("123456").opened()) st.SkipWithError("unlock failed");
    st.PauseTiming();
    // Freeing the business is not part of opening it. (Locked without a
    // save: emptying the state of an open business would be a change, and
    // the journal would keep it.)
    (void)d.vault->lock(true);
    st.ResumeTiming();
  }
}
BENCHMARK(Unlock)->Unit(benchmark::kMillisecond)->Iterations(3);

void SaveAfterOneChange(benchmark::State& st) {
  Device d(dataFile());
  if (!d.vault->unlock("123456").opened()) st.SkipWithError("unlock failed");
  d.store.flushSave();  // the first save seals every record once
  int n = 0;
  for (auto _ : st) {
    st.PauseTiming();
    addRecord(d.store, "expenses", "exp", {{"amount", ++n}, {"category", "Tea"}});
    st.ResumeTiming();
    if (!d.store.flushSave()) st.SkipWithError("save failed");
  }
}
BENCHMARK(SaveAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(3);

// Unlock and save move hundreds of megabytes through memory the process has
// not touched before; read their figures against this machine's cost of
// bringing in fresh memory (a fraction of a microsecond per 4 KB page on
// ordinary hardware, far more in some virtual machines).
void FreshMemoryPerPage(benchmark::State& st) {
  constexpr size_t kBytes = size_t{256} << 20;
  double seconds = 0;
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    std::string fresh;
    fresh.resize(kBytes);  // every page touched once
    benchmark::DoNotOptimize(fresh.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  st.counters["us_per_page"] = seconds * 1e6 / (static_cast<double>(st.iterations()) * (kBytes / 4096));
}
BENCHMARK(FreshMemoryPerPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brisko::bench
