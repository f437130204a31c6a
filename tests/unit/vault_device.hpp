#pragma once
// One run of the program for the vault tests: a store and a vault over a
// real device database, with a fixed clock and a seeded random source.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/clock.hpp"
#include "core/store.hpp"
#include "core/vault/vault.hpp"
#include "core/vault/vault_format.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko {

struct VaultDevice {
  FixedClock clock{1767225600000};
  SeededRandom random;
  ManualTimers timers;
  Store store{clock, random, timers};
  std::unique_ptr<DeviceStorage> storage;
  std::unique_ptr<Vault> vault;

  explicit VaultDevice(const std::filesystem::path& file, uint64_t seed = 11)
      : VaultDevice(DeviceStorage::open(file.string()).value(), seed) {}
  // Over a storage of the test's choosing (one that fails chosen writes).
  explicit VaultDevice(std::unique_ptr<DeviceStorage> opened, uint64_t seed = 11)
      : random(seed), storage(std::move(opened)) {
    vault = std::make_unique<Vault>(store, *storage);
    store.attachVault(vault.get());
    vault->checkVault();
  }
  const State& state() const { return store.getState(); }
  bool locked() const { return state().value("locked") == true; }
  // The stored record of `bizId`, parsed; null when there is none.
  Json record(const std::string& bizId) {
    auto text = storage->getVault(vaultkeys::vaultKey(bizId));
    return text ? parseJson(*text).value() : Json();
  }
};

}  // namespace brisko
