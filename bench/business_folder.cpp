/*
 * Drives the real store and vault to make a saved data folder. The database is opened, the vault
 * attached and checked, and the PIN set before the generated fields enter the state; flushSave
 * then saves them.
 */
#include "business_folder.hpp"

#include "core/clock.hpp"
#include "core/store.hpp"
#include "core/vault/vault.hpp"
#include "generator.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko::bench {

BusinessFolder writeBusinessFolder(const std::filesystem::path& dataDir, uint64_t seed, double scale) {
  std::filesystem::create_directories(dataDir);
  ManualTimers timers;  // the one save is made by hand below
  Store store(systemClock(), systemRandom(), timers);
  auto storage = DeviceStorage::open((dataDir / "brisko.db").string()).value();
  Vault vault(store, *storage);
  store.attachVault(&vault);
  vault.checkVault();
  BusinessFolder out;
  out.bizId = vault.setupPin(kBenchPin, {{"name", "Deshmukh Distributors"}}).value();
  FieldChanges fields;
  const State generated = generateBusiness(seed, scale);
  // Skipping "business" keeps this update from overwriting the profile the store holds after
  // setupPin.
  for (const auto& [name, field] : generated.fields())
    if (findBusinessField(name) && name != "business") fields.emplace_back(name, field);
  store.setState(fields);
  store.flushSave();
  out.snapshot = businessSnapshot(store.getState());
  return out;
}

}  // namespace brisko::bench
