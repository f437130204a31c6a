// The presentation shell's operations: the text catalogue and its languages,
// the device's own preferences, the menu, the keyboard shortcuts and the look.
#include <algorithm>

#include "bridge/registry.hpp"
#include "core/contract.hpp"
#include "core/store.hpp"
#include "shell/contract.hpp"
#include "shell/device_prefs.hpp"
#include "shell/navigation.hpp"
#include "shell/shortcuts.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

using namespace contract;

std::string langOrDefault(const std::string& lang) { return lang.empty() ? std::string(DEFAULT_LANG) : lang; }

// What the frame draws follows the device's preferences, who is working and
// the business's team mode.
Policy menuView() { return device().following({"devicePrefs", "session", "business", "activeBizId", "locked"}); }

void registerNavigation(Registry& r) {
  // Everything the frame draws: sidebar, phone bar, More entries, hidden apps.
  r.op("navView", {}, menuView(), [](OpContext& c) { return Out<NavView>(nav::navView(c.store)); });
  // Whether this session may open the screen, and what it needs when not.
  r.op("canOpenRoute", {"path"}, menuView(), [](OpContext& c, const std::string& path) {
    const auto access = nav::routeAccess(nav::Viewer::fromSession(c.store.getState().value("session")), path);
    return Out<RouteAccess>(Json{{"allowed", access.allowed}, {"needs", access.needs}});
  });

  // The menu's order, hiding and quick access belong to this device, and each
  // person changes only what they see (the ops say false when nothing changed).
  r.op("moveApp", {"href", "direction"}, device(), [](OpContext& c, const std::string& href, Choice<MoveDirection> d) {
    return nav::moveApp(c.store, c.storage, href, d.value);
  });
  r.op("hideApp", {"href"}, device(),
       [](OpContext& c, const std::string& href) { return nav::hideApp(c.store, c.storage, href); });
  r.op("unhideApp", {"href"}, device(),
       [](OpContext& c, const std::string& href) { return nav::unhideApp(c.store, c.storage, href); });
  r.op("unhideAllApps", {}, device(), [](OpContext& c) { return nav::unhideAllApps(c.store, c.storage); });
  r.op("resetAppOrder", {}, device(), [](OpContext& c) { return nav::resetAppOrder(c.store, c.storage); });
  // Adds the app to the phone bar's choices or takes it off.
  r.op("toggleQuickAccess", {"href"}, device(),
       [](OpContext& c, const std::string& href) { return nav::toggleQuickAccess(c.store, c.storage, href); });
  r.op("setNavCollapsed", {"collapsed"}, device(),
       [](OpContext& c, bool collapsed) { return nav::setNavCollapsed(c.store, c.storage, collapsed); });
}

void registerShortcuts(Registry& r) {
  // The table with this business's combinations.
  r.op("shortcuts", {}, reads(anyone(), {"shortcuts"}),
       [](OpContext& c) { return Out<ShortcutsView>(shortcutsView(c.store)); });
  // null puts the default back, "" turns it off. The combinations are the
  // business's, so the owner sets them.
  r.op("setShortcut", {"id", "combo"}, changes(ownerOnly()),
       [](OpContext& c, const std::string& id, std::optional<In<ComboText>> combo) -> Result<Out<ShortcutOutcome>> {
         if (combo && !combo->value.is_string())
           return Error{"A key combination is written as text, such as \"Ctrl+K\"."};
         auto outcome = setShortcut(
             c.store, id,
             combo ? std::optional<std::string_view>(combo->value.get_ref<const std::string&>()) : std::nullopt);
         if (!outcome.ok()) return outcome.failure();
         return Out<ShortcutOutcome>(std::move(outcome).value());
       });
  r.op("resetShortcuts", {}, changes(ownerOnly()), [](OpContext& c) { return resetShortcuts(c.store); });
}

void registerLook(Registry& r) {
  // Anything but the three choices is kept as "light".
  r.op("setTheme", {"theme"}, device(), [](OpContext& c, Choice<ThemeChoice> choice) -> Result<Out<ThemeChoice>> {
    const std::string theme = themeFrom(choice.value);
    auto done = setDevicePref(c.store, c.storage, prefkeys::kTheme, theme);
    if (!done.ok()) return done.failure();
    return Out<ThemeChoice>(theme);
  });
  // Only the languages the picker offers.
  r.op("setLang", {"code"}, device(), [](OpContext& c, Choice<LangCode> choice) -> Result<Out<LangCode>> {
    const std::string& code = choice.value;
    const auto& langs = languages();
    if (std::none_of(langs.begin(), langs.end(), [&](const brisko::Language& l) { return l.code == code; }))
      return Error{"\"" + code + "\" is not one of the languages this app offers."};
    auto done = setDevicePref(c.store, c.storage, prefkeys::kLang, code);
    if (!done.ok()) return done.failure();
    return Out<LangCode>(code);
  });
}

void registerTexts(Registry& r) {
  // The table for the language, English filled in where it lacks a key.
  r.op("texts", {"lang"}, pure(), [](const std::string& lang) -> Result<Out<TextTable>> {
    const auto& cat = builtInTexts();
    if (!cat.ok()) return cat.failure();
    return Out<TextTable>(cat.value().table(langOrDefault(lang)));
  });
  // The text with its placeholders filled once.
  r.op(
      "t", {"lang", "key", "params"}, pure(),
      [](const std::string& lang, const std::string& key, std::optional<In<TextParams>> params) -> Result<std::string> {
        const auto& cat = builtInTexts();
        if (!cat.ok()) return cat.failure();
        if (key.empty()) return Error{"Say which text to look up: the key is empty."};
        return fillPlaceholders(cat.value().text(langOrDefault(lang), key), params ? params->value : Json::object());
      });
  // The languages in picker order.
  r.op("langs", {}, pure(), [] {
    Json out = Json::array();
    for (const brisko::Language& l : languages()) out.push_back(Json{{"code", l.code}, {"label", l.label}});
    return Out<LanguageList>(std::move(out));
  });
}

void registerDevicePrefs(Registry& r) {
  // The preferences this device has set.
  r.op("devicePrefs", {}, device().following({"devicePrefs"}), [](OpContext& c) {
    const Value& prefs = c.store.getState().value("devicePrefs");
    return Out<DevicePrefs>(prefs.is_object() ? toJson(prefs) : Json::object());
  });
  // null or a missing value removes the key.
  r.op("setDevicePref", {"key", "value"}, device(),
       [](OpContext& c, const std::string& key, std::optional<In<PrefText>> value) -> Result<bool> {
         if (value && !value->value.is_string()) return Error{"A device preference is stored as text."};
         std::optional<std::string> text;
         if (value) text = value->value.get<std::string>();
         auto done = setDevicePref(c.store, c.storage, key, std::move(text));
         if (!done.ok()) return done.failure();
         return true;
       });
}

}  // namespace

void registerShellOperations(Registry& r) {
  registerNavigation(r);
  registerShortcuts(r);
  registerLook(r);
  registerTexts(r);
  registerDevicePrefs(r);
}

}  // namespace brisko
