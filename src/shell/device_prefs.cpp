/*
 * Carries the device's text preferences between storage and the store. Loading reads the allowed
 * keys into one object; a change is written to storage first and then merged into that object.
 * Both publish through fieldsFor, so `devicePrefs`, `lang` and `theme` change in the same setState
 * call. The readers look only at the store, so loading has to come first or stored preferences
 * read as unset.
 */
#include "shell/device_prefs.hpp"

#include <algorithm>

#include "core/store.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko {

const std::vector<std::string_view>& devicePrefKeys() {
  static const std::vector<std::string_view> keys = {
      prefkeys::kLang,         prefkeys::kTheme,        prefkeys::kNavOrder,         prefkeys::kNavHidden,
      prefkeys::kNavCollapsed, prefkeys::kQuickAccess, prefkeys::kOnboardingDraft,
  };
  return keys;
}

bool isDevicePrefKey(std::string_view key) {
  const auto& keys = devicePrefKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string themeFrom(std::string_view stored) {
  return stored == "dark" || stored == "system" ? std::string(stored) : std::string("light");
}

namespace {

std::string langFrom(std::string_view stored) { return stored.empty() ? std::string("en") : std::string(stored); }

// The session fields that follow from the preferences object.
FieldChanges fieldsFor(Json prefs) {
  // Both mirrors are read out before `prefs` is moved into its own field.
  const std::string lang = langFrom(prefs.value(std::string(prefkeys::kLang), ""));
  const std::string theme = themeFrom(prefs.value(std::string(prefkeys::kTheme), ""));
  return {{"devicePrefs", Field::of(std::move(prefs))}, {"lang", Field::of(Json(lang))}, {"theme", Field::of(Json(theme))}};
}

const Value& currentPrefs(const Store& store) {
  const Value& v = store.getState().value("devicePrefs");
  return v.is_object() ? v : Value::emptyObject();
}

}  // namespace

void loadDevicePrefs(Store& store, DeviceStorage& storage) {
  Json prefs = Json::object();
  for (std::string_view key : devicePrefKeys()) {
    // A key with no stored text is left out of the object, and devicePref gives "" for it.
    if (auto text = storage.getKv(key)) prefs[std::string(key)] = *text;
  }
  store.setState(fieldsFor(std::move(prefs)));
}

Result<bool> setDevicePref(Store& store, DeviceStorage* storage, std::string_view key,
                           std::optional<std::string> value) {
  if (!isDevicePrefKey(key)) return Error{"\"" + std::string(key) + "\" is not a device preference."};
  if (!storage) return Error{"The device's storage is not open, so the preference could not be kept."};
  // Storage goes first: each failure returns before the store is touched, so memory never runs
  // ahead of the disk.
  const WriteFailure failed = value ? storage->setKv(key, *value) : storage->removeKv(key);
  if (failed == WriteFailure::Full) return Error{"The device's storage is full, so the preference was not kept."};
  if (failed != WriteFailure::None) return Error{"The preference could not be written to this device's storage."};
  // The edit is made on a copy of the whole object, because the field is replaced as one and the
  // other keys must survive.
  Json prefs = toJson(currentPrefs(store));
  if (value) prefs[std::string(key)] = std::move(*value);
  else prefs.erase(std::string(key));
  store.setState(fieldsFor(std::move(prefs)));
  return true;
}

std::string devicePref(const Store& store, std::string_view key) {
  const Value* v = currentPrefs(store).find(key);
  return v && v->is_string() ? std::string(v->string()) : std::string();
}

std::vector<std::string> devicePrefList(const Store& store, std::string_view key) {
  std::vector<std::string> out;
  const std::string text = devicePref(store, key);
  if (text.empty()) return out;
  auto parsed = parseJson(text);
  if (!parsed.ok() || !parsed.value().is_array()) return out;
  // Entries that are not texts are skipped; order and duplicates stay, so ["/crm", 3, "/crm"]
  // gives "/crm" twice.
  for (const Json& v : parsed.value()) {
    if (v.is_string()) out.push_back(v.get<std::string>());
  }
  return out;
}

}  // namespace brisko
