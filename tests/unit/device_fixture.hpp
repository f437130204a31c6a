#pragma once
// Set-up shared by the tests that open a real device database: a folder of
// its own for each test, and one start of the program on a database in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "platform/storage/device_storage.hpp"
#include "shell/device_prefs.hpp"

namespace brisko {

// A fixture whose `dir` is a fresh folder named after the process and the
// test, removed when the test ends.
struct FolderTest : ::testing::Test {
  std::filesystem::path dir = [] {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::temp_directory_path() /
           ("brisko-" + std::string(test->test_suite_name()) + "-" + std::to_string(::getpid()) + "-" + test->name());
  }();
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

// One start of the program on the device database `file`: a store with the
// device preferences loaded from it, and operations called as the page calls them.
struct TestDevice {
  ManualTimers timers;
  Store store{systemClock(), systemRandom(), timers};
  std::unique_ptr<DeviceStorage> storage;
  OpContext ctx{store};
  explicit TestDevice(const std::filesystem::path& file) : storage(DeviceStorage::open(file.string()).value()) {
    ctx.storage = storage.get();
    loadDevicePrefs(store, *storage);
  }
  Result<Json> call(std::string_view op, Json args = Json::array()) { return operations().call(ctx, op, args); }
};

}  // namespace brisko
