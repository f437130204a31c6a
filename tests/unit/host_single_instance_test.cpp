// One running copy per user and data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/single_instance.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

// The process id keeps test runs that overlap apart, and the steady clock's tick count does the
// same for calls within one run. The folder is only named here, not created.
fs::path uniqueFolder(const char* tag) {
  return fs::temp_directory_path() /
         (std::string(tag) + std::to_string(::getpid()) + "-" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
}

TEST(SingleInstance, ASecondStartHandsOverAndTheFirstIsAskedToRaise) {
  const fs::path folder = uniqueFolder("brisko-guard-");
  auto first = SingleInstance::acquire(folder);
  ASSERT_EQ(first->role(), SingleInstance::Role::First) << first->problem();
  // acquire below blocks this thread until the first copy answers, so the callback has to run on
  // another one; the atomic makes the count safe to read here.
  std::atomic<int> raised{0};
  first->serve([&raised] { ++raised; });

  auto second = SingleInstance::acquire(folder);
  EXPECT_EQ(second->role(), SingleInstance::Role::HandedOver);
  EXPECT_EQ(raised.load(), 1);  // the hand-over waits for the first copy's answer

  // Gives a path ending in "/./", a different string for the same folder. Were the guard's name
  // built from the raw text, this start would become First.
  auto third = SingleInstance::acquire(folder / "." / "");  // the same folder written differently
  EXPECT_EQ(third->role(), SingleInstance::Role::HandedOver);
  EXPECT_EQ(raised.load(), 2);
}

TEST(SingleInstance, OtherDataFoldersRunSideBySideAndTheGuardEndsWithItsHolder) {
  const fs::path a = uniqueFolder("brisko-guard-a-"), b = uniqueFolder("brisko-guard-b-");
  auto first = SingleInstance::acquire(a);
  ASSERT_EQ(first->role(), SingleInstance::Role::First);
  auto other = SingleInstance::acquire(b);
  EXPECT_EQ(other->role(), SingleInstance::Role::First);
  EXPECT_NE(singleInstanceName(a, 1000), singleInstanceName(b, 1000));
  // The number is part of the name as well: one folder with 1000 and 1001 gives two names, so both
  // could run.
  EXPECT_NE(singleInstanceName(a, 1000), singleInstanceName(a, 1001));

  first.reset();  // the holder ends: the name is free at once
  auto again = SingleInstance::acquire(a);
  EXPECT_EQ(again->role(), SingleInstance::Role::First);
}

}  // namespace
}  // namespace brisko
