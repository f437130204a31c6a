// Device preferences: kept in the device database under their own keys,
// surviving a restart, announced through the store, and fenced off from the
// rest of the key-value table.
#include <gtest/gtest.h>

#include "device_fixture.hpp"

namespace brisko {
namespace {

struct DevicePrefs : FolderTest {
  // One start of the program on the folder's database.
  using Device = TestDevice;
};

TEST_F(DevicePrefs, ChoicesSurviveARestartAndMirrorIntoLangAndTheme) {
  {
    Device d(dir / "brisko.db");
    EXPECT_EQ(d.store.getState().value("lang"), "en");
    EXPECT_EQ(d.store.getState().value("theme"), "light");
    int announced = 0;
    // Counts the notifications in which devicePrefs itself changed. Three calls must give exactly
    // 3, although the first two also change lang or theme.
    auto off = d.store.subscribe([&](const State& next, const State& prev) {
      for (const auto& name : next.changedFrom(prev)) announced += name == "devicePrefs";
    });
    ASSERT_TRUE(d.call("setDevicePref", {"tandora.lang", "hi"}).ok());
    ASSERT_TRUE(d.call("setDevicePref", {"tandora.theme", "system"}).ok());
    ASSERT_TRUE(d.call("setDevicePref", {"tandora.nav.hidden", R"(["/orders"])"}).ok());
    EXPECT_EQ(announced, 3);
    // The callback holds a reference to announced, which is destroyed before d, so it is
    // unsubscribed while both still exist.
    off();
    EXPECT_EQ(d.store.getState().value("lang"), "hi");
  }
  // The first device is gone by now, so whatever this one reports can only have come from the
  // database file.
  Device again(dir / "brisko.db");
  EXPECT_EQ(again.store.getState().value("lang"), "hi");
  EXPECT_EQ(again.store.getState().value("theme"), "system");
  EXPECT_EQ(devicePrefList(again.store, prefkeys::kNavHidden), std::vector<std::string>{"/orders"});
  EXPECT_EQ(again.call("devicePrefs", Json::array()).value(),
            (Json{{"tandora.lang", "hi"}, {"tandora.theme", "system"}, {"tandora.nav.hidden", R"(["/orders"])"}}));

  // A null value removes the key; the mirrors return to their defaults.
  ASSERT_TRUE(again.call("setDevicePref", {"tandora.lang", nullptr}).ok());
  EXPECT_EQ(again.store.getState().value("lang"), "en");
  EXPECT_FALSE(again.storage->getKv("tandora.lang").has_value());
}

TEST_F(DevicePrefs, OddStoredValuesReadAsTheirDefaults) {
  Device d(dir / "brisko.db");
  const struct {
    const char* theme;
    const char* applied;
  } themes[] = {{"dark", "dark"}, {"system", "system"}, {"light", "light"}, {"Dark", "light"}, {"", "light"}};
  // Storing succeeds for each row, even an unknown one; the fallback shows in the mirrored state.
  // The match is case-sensitive, so "Dark" applies as light.
  for (const auto& c : themes) {
    ASSERT_TRUE(d.call("setDevicePref", {"tandora.theme", c.theme}).ok());
    EXPECT_EQ(d.store.getState().value("theme"), c.applied) << c.theme;
  }
  // Text that is no JSON, an object, a list of numbers and an empty text are all stored, yet each
  // reads as an empty list of strings.
  for (const char* unreadable : {"not json", R"({"a":1})", "[1, 2]", ""}) {
    ASSERT_TRUE(d.call("setDevicePref", {"tandora.nav.order", unreadable}).ok());
    EXPECT_EQ(devicePrefList(d.store, prefkeys::kNavOrder), std::vector<std::string>{}) << unreadable;
  }
}

TEST_F(DevicePrefs, OnlyTheDevicePreferencesAreReachable) {
  Device d(dir / "brisko.db");
  // Written straight to the storage, past the operation, so that there is a real row which the
  // operation must neither change nor list.
  d.storage->setKv("tandora.vault.meta", "sealed");
  const struct {
    Json args;
    const char* says;
  } refused[] = {
      {{"tandora.vault.meta", "x"}, "\"tandora.vault.meta\" is not a device preference."},
      {{"", "x"}, "\"\" is not a device preference."},
      {{"tandora.theme", 1}, "A device preference is stored as text."},
      {{"tandora.theme", Json::object()}, "A device preference is stored as text."},
  };
  // The last two rows use a permitted key, so they are refused for the type of the value alone.
  for (const auto& c : refused) {
    auto r = d.call("setDevicePref", c.args);
    ASSERT_FALSE(r.ok()) << c.args.dump();
    EXPECT_EQ(r.error(), c.says);
  }
  EXPECT_EQ(d.storage->getKv("tandora.vault.meta"), "sealed");
  EXPECT_FALSE(d.call("devicePrefs", Json::array()).value().contains("tandora.vault.meta"));

  // Without a device database nothing pretends to be kept.
  ManualTimers timers;
  Store bare{systemClock(), systemRandom(), timers};
  OpContext noStorage{bare};
  auto r = operations().call(noStorage, "setDevicePref", Json{"tandora.theme", "dark"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "The device's storage is not open, so the preference could not be kept.");
  // The theme still has its default: the refusal came without a change to the state.
  EXPECT_EQ(bare.getState().value("theme"), "light");
}

}  // namespace
}  // namespace brisko
