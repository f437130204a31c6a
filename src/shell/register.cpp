// The presentation shell's operations: the text catalogue and its languages,
// the device's own preferences, the menu, the keyboard shortcuts and the look.
#include <algorithm>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "shell/device_prefs.hpp"
#include "shell/navigation.hpp"
#include "shell/shortcuts.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

std::string langArg(const Args& a, size_t i) {
  std::string lang = a.text(i);
  return lang.empty() ? std::string(DEFAULT_LANG) : lang;
}

Result<Json> asJson(Result<bool> r) {
  if (!r.ok()) return Error{r.error()};
  return Json(r.value());
}

void registerNavigation(Registry& r) {
  // navView() -> everything the frame draws: sidebar, phone bar, More entries, hidden apps.
  r.add("navView", [](OpContext& ctx, const Args&) -> Result<Json> { return nav::navView(ctx.store); });

  // canOpenRoute(path) -> {allowed, needs}: whether this session may open the screen.
  r.add("canOpenRoute", [](OpContext& ctx, const Args& a) -> Result<Json> {
    const auto access = nav::routeAccess(nav::Viewer::fromSession(ctx.store.getState().value("session")), a.text(0));
    return Json{{"allowed", access.allowed}, {"needs", access.needs}};
  });

  // moveApp(href, "up" | "down") -> true when the order changed.
  r.add("moveApp", [](OpContext& ctx, const Args& a) -> Result<Json> {
    return asJson(nav::moveApp(ctx.store, ctx.storage, a.text(0), a.text(1)));
  });
  r.add("hideApp", [](OpContext& ctx, const Args& a) -> Result<Json> {
    return asJson(nav::hideApp(ctx.store, ctx.storage, a.text(0)));
  });
  r.add("unhideApp", [](OpContext& ctx, const Args& a) -> Result<Json> {
    return asJson(nav::unhideApp(ctx.store, ctx.storage, a.text(0)));
  });
  r.add("unhideAllApps", [](OpContext& ctx, const Args&) -> Result<Json> {
    return asJson(nav::unhideAllApps(ctx.store, ctx.storage));
  });
  r.add("resetAppOrder", [](OpContext& ctx, const Args&) -> Result<Json> {
    return asJson(nav::resetAppOrder(ctx.store, ctx.storage));
  });
  // toggleQuickAccess(href) -> true; adds the app to the phone bar's choices or takes it off.
  r.add("toggleQuickAccess", [](OpContext& ctx, const Args& a) -> Result<Json> {
    return asJson(nav::toggleQuickAccess(ctx.store, ctx.storage, a.text(0)));
  });
  r.add("setNavCollapsed", [](OpContext& ctx, const Args& a) -> Result<Json> {
    return asJson(nav::setNavCollapsed(ctx.store, ctx.storage, a.flag(0)));
  });
}

void registerShortcuts(Registry& r) {
  // shortcuts() -> {items, changedCount}: the table with this business's combinations.
  r.add("shortcuts", [](OpContext& ctx, const Args&) -> Result<Json> { return shortcutsView(ctx.store); });
  // setShortcut(id, combo | null) -> {ok, message, textKey, params}; null puts the default back, "" turns it off.
  r.add("setShortcut", [](OpContext& ctx, const Args& a) -> Result<Json> {
    std::optional<std::string> combo;
    if (a.has(1) && !a.at(1).is_null()) {
      if (!a.at(1).is_string()) return Error{"A key combination is written as text, such as \"Ctrl+K\"."};
      combo = a.at(1).get<std::string>();
    }
    return setShortcut(ctx.store, a.text(0), combo ? std::optional<std::string_view>(*combo) : std::nullopt);
  });
  r.add("resetShortcuts", [](OpContext& ctx, const Args&) -> Result<Json> { return resetShortcuts(ctx.store); });
}

void registerLook(Registry& r) {
  // setTheme("light" | "dark" | "system") -> the theme kept; anything else is kept as "light".
  r.add("setTheme", [](OpContext& ctx, const Args& a) -> Result<Json> {
    const std::string theme = themeFrom(a.text(0));
    auto done = setDevicePref(ctx.store, ctx.storage, prefkeys::kTheme, theme);
    if (!done.ok()) return Error{done.error()};
    return Json(theme);
  });
  // setLang(code) -> the language kept; only the languages the picker offers.
  r.add("setLang", [](OpContext& ctx, const Args& a) -> Result<Json> {
    const std::string code = a.text(0);
    const auto& langs = languages();
    if (std::none_of(langs.begin(), langs.end(), [&](const Language& l) { return l.code == code; }))
      return Error{"\"" + code + "\" is not one of the languages this app offers."};
    auto done = setDevicePref(ctx.store, ctx.storage, prefkeys::kLang, code);
    if (!done.ok()) return Error{done.error()};
    return Json(code);
  });
}

}  // namespace

void registerShellOperations(Registry& r) {
  registerNavigation(r);
  registerShortcuts(r);
  registerLook(r);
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
