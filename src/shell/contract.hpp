#pragma once
// What the shell's operations take and give, as the page sees it: the text
// catalogue and its languages, the device's preferences and look, the menu
// and the keyboard shortcuts.
#include "bridge/shape.hpp"

namespace brisko::contract {

// The text catalogue.
BRISKO_SHAPE_TAG(LangCode);
BRISKO_SHAPE_TAG(Language);
BRISKO_SHAPE_TAG(LanguageList);
BRISKO_SHAPE_TAG(TextTable);
BRISKO_SHAPE_TAG(TextParams);
BRISKO_SHAPE_TAG(Said);

// The device's own preferences.
BRISKO_SHAPE_TAG(DevicePrefs);
BRISKO_SHAPE_TAG(PrefText);

// The menu.
BRISKO_SHAPE_TAG(NavItem);
BRISKO_SHAPE_TAG(SidebarItem);
BRISKO_SHAPE_TAG(NavView);
BRISKO_SHAPE_TAG(RouteAccess);
BRISKO_SHAPE_TAG(MoveDirection);

// Keyboard shortcuts.
BRISKO_SHAPE_TAG(ShortcutItem);
BRISKO_SHAPE_TAG(ShortcutsView);
BRISKO_SHAPE_TAG(ShortcutOutcome);
BRISKO_SHAPE_TAG(ComboText);

}  // namespace brisko::contract
