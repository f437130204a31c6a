#include "shell/contract.hpp"

namespace brisko::contract {

using namespace shapes;

// ---- The text catalogue ----------------------------------------------------------

BRISKO_SHAPE(LangCode, oneOf({"en", "hi", "bn", "mr"}))
BRISKO_SHAPE(Language, object({{"code", LangCode::shape()}, {"label", text()}}))
BRISKO_INLINE_SHAPE(LanguageList, listOf(Language::shape()))
// Key -> text, English filled in where the language lacks a key.
BRISKO_SHAPE(TextTable, recordOf(text()))
// The values for a text's "{name}" placeholders.
BRISKO_SHAPE(TextParams, recordOf(either({text(), number()})))
// A sentence by its catalogue text, for the page to say in its language.
BRISKO_SHAPE(Said, object({{"key", text()}, {"params", TextParams::shape()}}))

// ---- The device's own preferences --------------------------------------------------

// The local-storage key a browser build would use -> the stored text.
BRISKO_INLINE_SHAPE(DevicePrefs, recordOf(text()))
// A preference's value: always text (anything else is refused with a sentence).
BRISKO_INLINE_SHAPE(PrefText, text())

// ---- The menu ------------------------------------------------------------------------

BRISKO_SHAPE(NavItem, object({{"href", text()}, {"labelKey", text()}}))
BRISKO_SHAPE(SidebarItem,
             object({{"href", text()}, {"labelKey", text()}, {"canHide", boolean()}, {"quick", boolean()}}))
BRISKO_SHAPE(NavView, object({
                          {"sidebar", listOf(SidebarItem::shape())},
                          {"bar", listOf(NavItem::shape())},
                          {"more", listOf(NavItem::shape())},
                          {"who", either({object({{"kind", literal("owner")}}),
                                          object({{"kind", literal("staff")}, {"name", text()}})})},
                          {"hidden", listOf(NavItem::shape())},
                          {"hiddenCount", number()},
                          {"hasSavedOrder", boolean()},
                          {"collapsed", boolean()},
                          {"individual", boolean()},
                      }))
// `needs`: "owner" or the permission key the screen needs; empty when allowed.
BRISKO_SHAPE(RouteAccess, object({{"allowed", boolean()}, {"needs", text()}}))
BRISKO_INLINE_SHAPE(MoveDirection, oneOf({"up", "down"}))

// ---- Keyboard shortcuts ----------------------------------------------------------------

BRISKO_SHAPE(ShortcutItem, object({
                               {"id", text()},
                               {"label", text()},
                               {"labelKey", text()},
                               {"group", text()},
                               {"groupKey", text()},
                               {"default", text()},
                               {"combo", text()},
                               {"route", text()},
                               {"changed", boolean()},
                               {"whileTyping", boolean()},
                           }))
BRISKO_SHAPE(ShortcutsView, object({{"items", listOf(ShortcutItem::shape())}, {"changedCount", number()}}))
// The English sentence, and the catalogue text to show in the screen's language.
BRISKO_SHAPE(ShortcutOutcome, object({
                                  {"ok", boolean()},
                                  {"message", text()},
                                  {"textKey", text()},
                                  {"params",
                                   object({opt("combo", text()), opt("label", text()), opt("labelKey", text())})},
                              }))
// A key combination as written ("Ctrl+K"); "" turns the shortcut off.
BRISKO_INLINE_SHAPE(ComboText, text())

}  // namespace brisko::contract
