#pragma once
// The menu of this build: which apps exist, who may see and open each, the
// owner's order and hiding on this device, the phone bar's quick access and
// the entries of the More page.
//
// The apps of the Brisko build are a fixed list of routes. The sidebar is the
// primary set (without More) followed by the rest of the list; the device's
// saved order, hidden list, collapsed flag and quick-access choices
// (preferences "tandora.nav.*" and "tandora.mobile.quick_access") shape it.
// Rights come from the session: an owner, or no session, sees everything.
//
// Thread: core thread only (reads and changes the store).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class DeviceStorage;
class Store;

namespace nav {

inline constexpr std::string_view kOwnerOnly = "__owner__";
inline constexpr std::string_view kHome = "/";
inline constexpr std::string_view kMore = "/more";
inline constexpr std::string_view kStaff = "/staff";

// One app: its route, the catalogue key of its name, and the right it needs
// (a permission key, kOwnerOnly, or empty for everyone).
struct App {
  std::string_view href;
  std::string_view labelKey;
  std::string_view perm;
};

// Every app of this build: the menu's routes in menu order, then the apps
// reached only from the More page (calculator, bookings, deals, projects, news).
const std::vector<App>& apps();
const App* findApp(std::string_view href);
// The menu's own route list (what the menu can ever show, More included).
bool inMenuList(std::string_view href);
// The primary set of this build, in order, More last.
const std::vector<std::string_view>& primaryRoutes();
// The sidebar in its default order: the primary set without More, then the
// other routes of the menu list.
const std::vector<std::string_view>& defaultSidebar();

// Who is looking, as far as the menu cares.
struct Viewer {
  bool owner = true;
  std::vector<std::string> perms;
  bool linkedToStaff = false;  // a staff session always names its staff record
  std::string name;

  // From the session field: null or an owner session is the owner.
  static Viewer fromSession(const Value& session);
  bool holds(std::string_view perm) const;
};

// Whether an app needing `perm` is shown to `viewer`. The "staff" right is
// granted by any of staff, attendance, salary or leave, or by being linked
// to a staff record; kOwnerOnly apps are the owner's; empty is everyone's.
bool maySee(const Viewer& viewer, std::string_view perm);

// Whether `viewer` may open the screen at `path`, and what it needs when not
// ("owner" or a permission key). Paths below a listed path follow it
// (/invoices/INV-1 needs what /invoices needs); settings pages are the
// owner's except the audit log; paths the table does not know are open.
struct RouteAccess {
  bool allowed = true;
  std::string needs;
};
RouteAccess routeAccess(const Viewer& viewer, std::string_view path);

// The device's menu preferences; unreadable stored lists count as empty.
struct NavPrefs {
  std::vector<std::string> order;
  std::vector<std::string> hidden;
  std::vector<std::string> quick;
  bool collapsed = false;
};
NavPrefs readNavPrefs(const Store& store);

// The sidebar routes in the owner's order: the saved routes that still exist
// first (duplicates dropped), then the others in default order; Home on top.
std::vector<std::string> orderedSidebar(const std::vector<std::string>& saved);

// Whether an app can be hidden: never Home, and not Staff while the business
// works as a team (`individual` false).
bool canHide(std::string_view href, bool individual);

// The sidebar as `viewer` sees it: ordered, without apps the rights or the
// individual staff mode remove, without hidden apps (except those that
// cannot be hidden).
std::vector<std::string> visibleSidebar(const Viewer& viewer, bool individual, const NavPrefs& prefs);

// The whole sidebar order after moving `href` one place up (`up` true) or
// down among the apps `viewer` sees: it is put before (after) its visible
// neighbour. nullopt when there is nothing to move past (first or last, or
// right below Home, which stays on top) or the app is not shown.
std::optional<std::vector<std::string>> movedOrder(const Viewer& viewer, bool individual, const NavPrefs& prefs,
                                                   std::string_view href, bool up);

// Quick access after choosing `href`: a chosen app is taken off, a new one
// added at the end; a fifth choice drops the oldest.
inline constexpr size_t kQuickAccessMax = 4;
std::vector<std::string> toggledQuickAccess(std::vector<std::string> quick, std::string_view href);

// The phone bar's apps (More follows them and closes the bar). Four slots
// (five places less the one More takes). With quick-access choices: Home,
// then the chosen apps that are visible in their chosen order, then other
// visible apps until the slots are full; the bar grows to hold Home and
// every choice. Without choices: the first visible apps, Home first.
inline constexpr size_t kBarPlaces = 5;
std::vector<std::string> phoneBar(const std::vector<std::string>& visible, const std::vector<std::string>& quick);

// The More page's app entries `viewer` may open, in page order.
std::vector<const App*> moreEntries(const Viewer& viewer, bool individual);

// Everything the frame draws, as one record:
// {sidebar: [{href, labelKey, canHide, quick}], bar: [{href, labelKey}],
//  more: [{href, labelKey}], who: {kind: "owner"} | {kind: "staff", name},
//  hidden: [{href, labelKey}], hiddenCount, hasSavedOrder, collapsed,
//  individual}.
Json navView(const Store& store);

// The operations that change the menu. Each writes the device preference
// through setDevicePref (so the change is announced) and gives true when
// something changed, false when nothing needed to; refusals are Errors with
// the sentence to show.
Result<bool> moveApp(Store& store, DeviceStorage* storage, std::string_view href, std::string_view direction);
Result<bool> hideApp(Store& store, DeviceStorage* storage, std::string_view href);
Result<bool> unhideApp(Store& store, DeviceStorage* storage, std::string_view href);
Result<bool> unhideAllApps(Store& store, DeviceStorage* storage);
Result<bool> resetAppOrder(Store& store, DeviceStorage* storage);
Result<bool> toggleQuickAccess(Store& store, DeviceStorage* storage, std::string_view href);
Result<bool> setNavCollapsed(Store& store, DeviceStorage* storage, bool collapsed);

}  // namespace nav
}  // namespace brisko
