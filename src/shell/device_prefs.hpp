#pragma once
// Device preferences: what belongs to this computer rather than to a business
// (language, theme, menu order and hiding, the collapsed sidebar, the phone
// bar's quick access, the onboarding draft). They live in the device
// database's key-value table under the keys a browser build keeps in its
// local storage, never in a backup or a sync, and reach the page through the
// bridge so the window and a plain browser behave alike.
//
// In memory they are the session field `devicePrefs` (key -> stored text), so
// a change is announced on the event stream like any other; `lang` and
// `theme` mirror their keys for the screens that only need those.
//
// Thread: core thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class DeviceStorage;
class Store;

namespace prefkeys {
inline constexpr std::string_view kLang = "tandora.lang";
inline constexpr std::string_view kTheme = "tandora.theme";
inline constexpr std::string_view kNavOrder = "tandora.nav.order";
inline constexpr std::string_view kNavHidden = "tandora.nav.hidden";
inline constexpr std::string_view kNavCollapsed = "tandora.nav.collapsed";
inline constexpr std::string_view kQuickAccess = "tandora.mobile.quick_access";
inline constexpr std::string_view kOnboardingDraft = "brisko.onboarding.draft";
}  // namespace prefkeys

// The keys the page may read and write, in a fixed order. Anything else in
// the key-value table (the vault registry, sealed settings) stays out of reach.
const std::vector<std::string_view>& devicePrefKeys();
bool isDevicePrefKey(std::string_view key);

// The stored theme as the shell applies it: "light", "dark" or "system";
// anything else counts as "light".
std::string themeFrom(std::string_view stored);

// Reads every preference from storage into the store (at start).
void loadDevicePrefs(Store& store, DeviceStorage& storage);

// Stores `value` under `key` (nullopt removes it) and announces the change.
// Unknown keys and storage failures give an English sentence; nothing in
// memory changes unless the write landed.
Result<bool> setDevicePref(Store& store, DeviceStorage* storage, std::string_view key,
                           std::optional<std::string> value);

// The current text of one preference from the store ("" when unset).
std::string devicePref(const Store& store, std::string_view key);

// A preference holding a JSON list of texts (menu order, hidden apps, quick
// access); anything unreadable counts as empty.
std::vector<std::string> devicePrefList(const Store& store, std::string_view key);

}  // namespace brisko
