// The presentation shell's operations: the text catalogue and its languages,
// and the device's own preferences.
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "shell/device_prefs.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

std::string langArg(const Args& a, size_t i) {
  std::string lang = a.text(i);
  return lang.empty() ? std::string(DEFAULT_LANG) : lang;
}

}  // namespace

void registerShellOperations(Registry& r) {
  // texts(lang) -> {key: text} for the language, English filled in where it lacks a key.
  r.add("texts", [](OpContext&, const Args& a) -> Result<Json> {
    const auto& cat = builtInTexts();
    if (!cat.ok()) return Error{cat.error()};
    return cat.value().table(langArg(a, 0));
  });

  // t(lang, key, params?) -> the text with its placeholders filled once.
  r.add("t", [](OpContext&, const Args& a) -> Result<Json> {
    const auto& cat = builtInTexts();
    if (!cat.ok()) return Error{cat.error()};
    const std::string key = a.text(1);
    if (key.empty()) return Error{"Say which text to look up: the key is empty."};
    const Json& params = a.objectOrEmpty(2, "the values for the placeholders");
    return Json(fillPlaceholders(cat.value().text(langArg(a, 0), key), params));
  });

  // devicePrefs() -> {key: stored text} for the preferences this device has set.
  r.add("devicePrefs", [](OpContext& ctx, const Args&) -> Result<Json> {
    const Json& prefs = ctx.store.getState().value("devicePrefs");
    return prefs.is_object() ? prefs : Json::object();
  });

  // setDevicePref(key, text | null) -> true; null or a missing value removes the key.
  r.add("setDevicePref", [](OpContext& ctx, const Args& a) -> Result<Json> {
    std::optional<std::string> value;
    if (a.has(1) && !a.at(1).is_null()) {
      if (!a.at(1).is_string()) return Error{"A device preference is stored as text."};
      value = a.at(1).get<std::string>();
    }
    auto done = setDevicePref(ctx.store, ctx.storage, a.text(0), std::move(value));
    if (!done.ok()) return Error{done.error()};
    return Json(true);
  });

  // langs() -> [{code, label}] in picker order.
  r.add("langs", [](OpContext&, const Args&) -> Result<Json> {
    Json out = Json::array();
    for (const Language& l : languages()) out.push_back(Json{{"code", l.code}, {"label", l.label}});
    return out;
  });
}

}  // namespace brisko
