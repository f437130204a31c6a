/*
 * Works out which screens a person may open and what the sidebar, phone bar and More page show.
 * The fixed app table supplies a default order; the saved order is laid over it, then rights,
 * staff mode and the hidden list filter the result, which navView turns into one object for the
 * page. Screen access is answered separately, from a path table of its own. The changing functions
 * read the current lists from the store and save new ones through setDevicePref, so the
 * preferences must be loaded first and the next navView shows the change.
 */
#include "shell/navigation.hpp"

#include <algorithm>

#include "core/store.hpp"
#include "shell/device_prefs.hpp"

namespace brisko::nav {

namespace {

// How many of apps() belong to the menu's route list; the rest are reached
// from the More page only.
constexpr size_t kMenuApps = 21;

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Apps that individual staff mode (one person runs the business) removes.
bool isTeamApp(std::string_view href) {
  return href == "/staff" || href == "/attendance" || href == "/leave" || href == "/salary";
}

// Needs the exact text "individual"; with no business object in the store the menu behaves as for
// a team.
bool individualMode(const Store& store) {
  const Value& business = store.getState().value("business");
  return business.is_object() && textField(business, "staffMode") == "individual";
}

Json appJson(const App& app) { return Json{{"href", app.href}, {"labelKey", app.labelKey}}; }

// An empty list becomes "[]", which devicePrefList reads as empty but devicePref reports as set
// text.
std::string listText(const std::vector<std::string>& list) {
  Json arr = Json::array();
  for (const auto& s : list) arr.push_back(s);
  return toJsonText(arr);
}

Result<bool> saveList(Store& store, DeviceStorage* storage, std::string_view key, const std::vector<std::string>& list) {
  auto done = setDevicePref(store, storage, key, listText(list));
  if (!done.ok()) return done.failure();
  return true;
}

Error noSuchApp(std::string_view href) { return Error{"There is no app at \"" + std::string(href) + "\"."}; }

}  // namespace

// Position matters: the first 21 rows, "/" to "/scan", are the part kMenuApps cuts off, so adding
// or removing a row there means changing that number too. The list is built once and stays
// unchanged, so pointers from findApp remain valid.
const std::vector<App>& apps() {
  static const std::vector<App> list = {
      // The menu's route list.
      {"/", "nav_home", "home"},
      {"/invoices", "nav_invoices", "invoices"},
      {"/orders", "nav_orders", "invoices"},
      {"/inventory", "nav_inventory", "sales"},
      {"/purchases", "nav_purchases", "sales"},
      {"/crm", "nav_khata", "crm"},
      {"/bank", "nav_bank", "sales"},
      {"/sales", "nav_sales", "sales"},
      {"/expenses", "nav_expenses", "sales"},
      {"/assets", "nav_assets", kOwnerOnly},
      {"/reports", "nav_reports", "reports"},
      {"/analytics", "nav_analytics", "reports"},
      {"/staff", "nav_staff", "staff"},
      {"/attendance", "nav_attendance", "staff"},
      {"/salary", "nav_salary", "staff"},
      {"/leave", "nav_leave", "staff"},
      {"/audit", "nav_audit", "audit"},
      {"/settings", "nav_settings", kOwnerOnly},
      {"/help", "nav_ai", ""},
      {"/more", "nav_more", ""},
      {"/scan", "nav_scan", "sales"},
      // Reached from the More page.
      {"/calculator", "nav_calculator", "calculator"},
      {"/appointments", "nav_bookings", "bookings"},
      {"/deals", "nav_deals", "deals"},
      {"/projects", "nav_projects", "projects"},
      {"/news", "nav_news", ""},
  };
  return list;
}

const App* findApp(std::string_view href) {
  for (const App& a : apps())
    if (a.href == href) return &a;
  return nullptr;
}

// Goes by position, so "/calculator", the first row after the menu part, gives false although
// findApp knows it.
bool inMenuList(std::string_view href) {
  const auto& list = apps();
  for (size_t i = 0; i < kMenuApps && i < list.size(); ++i)
    if (list[i].href == href) return true;
  return false;
}

const std::vector<std::string_view>& primaryRoutes() {
  static const std::vector<std::string_view> list = {"/", "/invoices", "/crm", "/orders", "/inventory", "/purchases", kMore};
  return list;
}

// The six primary routes lead, then the remaining menu rows follow in table order. "/bank"
// therefore comes seventh, and the 21 rows give 20 entries because More is left out. Every saved
// order is checked against this list.
const std::vector<std::string_view>& defaultSidebar() {
  static const std::vector<std::string_view> list = [] {
    std::vector<std::string_view> out;
    for (std::string_view href : primaryRoutes())
      if (href != kMore) out.push_back(href);
    const auto& all = apps();
    for (size_t i = 0; i < kMenuApps; ++i) {
      const std::string_view href = all[i].href;
      if (href != kMore && std::find(out.begin(), out.end(), href) == out.end()) out.push_back(href);
    }
    return out;
  }();
  return list;
}

// ---- Rights -------------------------------------------------------------------

Viewer Viewer::fromSession(const Value& session) {
  Viewer v;
  if (!session.is_object() || textField(session, "kind") != "staff") return v;
  // From here the session is a staff member's: without a readable `perms` list the person holds no
  // permission, though a staffId still opens the staff screens.
  v.owner = false;
  if (const Value* perms = field(session, "perms"); perms && perms->is_array())
    for (const Value& p : *perms)
      if (p.is_string()) v.perms.emplace_back(p.string());
  v.linkedToStaff = !textField(session, "staffId").empty();
  v.name = textField(session, "name");
  return v;
}

bool Viewer::holds(std::string_view perm) const { return contains(perms, perm); }

namespace {

bool holdsStaffRight(const Viewer& v) {
  return v.linkedToStaff || v.holds("staff") || v.holds("attendance") || v.holds("salary") || v.holds("leave");
}

}  // namespace

// kOwnerOnly is settled before the person's own list is asked, so no entry there can open an
// owner's app. An empty permission means the app is for everyone.
bool maySee(const Viewer& viewer, std::string_view perm) {
  if (viewer.owner) return true;
  if (perm.empty()) return true;
  if (perm == kOwnerOnly) return false;
  if (perm == "staff") return holdsStaffRight(viewer);
  return viewer.holds(perm);
}

RouteAccess routeAccess(const Viewer& viewer, std::string_view path) {
  // The table is by path: a query, a fragment and a trailing slash do not count.
  path = path.substr(0, path.find_first_of("?#"));
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // The empty answer `{}` means allowed; the owner does not go through the table.
  if (viewer.owner) return {};

  // kOwnScreens: a staff member's own screens (register, attendance, leave,
  // salary), open with any of the four rights or a linked staff record.
  static constexpr std::string_view kOwnScreens = "@staff";
  // Row order carries no meaning, since the longest match decides. "/leave/analytics" has its own
  // row because it needs the leave right itself, while a linked staff record is enough for
  // "/leave".
  static const std::vector<std::pair<std::string_view, std::string_view>> table = {
      {"/", "home"},
      {"/classes", "home"},
      {"/timetable", "home"},
      {"/opd", "home"},
      {"/patients", "home"},
      {"/prescriptions", "home"},
      {"/medical-reports", "home"},
      {"/specialty", "home"},
      {"/equipment", "home"},
      {"/recalls", "home"},
      {"/sales", "sales"},
      {"/inventory", "sales"},
      {"/import", "sales"},
      {"/purchases", "sales"},
      {"/bank", "sales"},
      {"/workshop", "sales"},
      {"/jewellery", "sales"},
      {"/clinic", "sales"},
      {"/dispensary", "sales"},
      {"/deals", "deals"},
      {"/staff", kOwnScreens},
      {"/attendance", kOwnScreens},
      {"/salary", kOwnScreens},
      {"/leave", kOwnScreens},
      {"/leave/analytics", "leave"},
      {"/appointments", "bookings"},
      {"/invoices", "invoices"},
      {"/orders", "invoices"},
      {"/calculator", "calculator"},
      {"/reports", "reports"},
      {"/analytics", "reports"},
      {"/crm", "crm"},
      {"/projects", "projects"},
      {"/audit", "audit"},
      {"/settings/audit", "audit"},
      {"/settings", kOwnerOnly},
      {"/assets", kOwnerOnly},
  };
  // The longest listed path that is `path` or a folder above it.
  std::string_view needs;
  size_t best = 0;
  for (const auto& [listed, perm] : table) {
    // A row covers its own path and what lies below it, but only at a slash: "/sales/7" falls
    // under "/sales", "/salesman" does not. "/" matches only itself, or it would cover every path.
    // For "/settings/audit" both "/settings" (9 characters) and the full row (15) match; the
    // longer wins, so the audit right is enough there.
    const bool match = listed == "/" ? path == "/"
                                     : path.substr(0, listed.size()) == listed &&
                                           (path.size() == listed.size() || path[listed.size()] == '/');
    if (match && listed.size() > best) {
      best = listed.size();
      needs = perm;
    }
  }
  if (needs.empty()) return {};
  // kOwnScreens is a marker, not a permission key, so a refusal names "staff" instead.
  if (needs == kOwnScreens) return holdsStaffRight(viewer) ? RouteAccess{} : RouteAccess{false, "staff"};
  if (needs == kOwnerOnly) return {false, "owner"};
  if (viewer.holds(needs)) return {};
  return {false, std::string(needs)};
}

// ---- Order, hiding, quick access -------------------------------------------------

NavPrefs readNavPrefs(const Store& store) {
  NavPrefs p;
  p.order = devicePrefList(store, prefkeys::kNavOrder);
  p.hidden = devicePrefList(store, prefkeys::kNavHidden);
  p.quick = devicePrefList(store, prefkeys::kQuickAccess);
  p.collapsed = devicePref(store, prefkeys::kNavCollapsed) == "1";
  return p;
}

// Saved entries come first, without unknown routes and repeats; the defaults they lack follow in
// default order. The result thus holds each default route exactly once, and an app missing from an
// older saved order still appears. Saved ["/crm", "/x", "/crm"] gives "/", "/crm", "/invoices" and
// so on.
std::vector<std::string> orderedSidebar(const std::vector<std::string>& saved) {
  const auto& defaults = defaultSidebar();
  std::vector<std::string> out;
  out.reserve(defaults.size());
  for (const auto& href : saved) {
    const bool exists = std::find(defaults.begin(), defaults.end(), href) != defaults.end();
    if (exists && !contains(out, href)) out.push_back(href);
  }
  for (std::string_view href : defaults)
    if (!contains(out, href)) out.emplace_back(href);
  // Home always leads.
  auto home = std::find(out.begin(), out.end(), kHome);
  // Rotating keeps the others in their order, which a swap would not: /crm, /bank, / becomes /,
  // /crm, /bank.
  if (home != out.end()) std::rotate(out.begin(), home, home + 1);
  return out;
}

bool canHide(std::string_view href, bool individual) {
  if (href == kHome) return false;
  if (href == kStaff && !individual) return false;
  return true;
}

namespace {

// The apps `viewer` may have in the sidebar in this mode, before hiding.
bool offered(const Viewer& viewer, bool individual, std::string_view href) {
  const App* app = findApp(href);
  if (!app) return false;
  // Tested before rights, so in individual mode even the owner is not offered the team apps.
  if (individual && isTeamApp(href)) return false;
  return maySee(viewer, app->perm);
}

}  // namespace

std::vector<std::string> visibleSidebar(const Viewer& viewer, bool individual, const NavPrefs& prefs) {
  std::vector<std::string> out;
  for (auto& href : orderedSidebar(prefs.order)) {
    if (!offered(viewer, individual, href)) continue;
    // canHide is asked again because the stored list can outlive the mode it was made in: Staff
    // hidden in individual mode comes back once the business works as a team.
    if (contains(prefs.hidden, href) && canHide(href, individual)) continue;
    out.push_back(std::move(href));
  }
  return out;
}

// Moves an app past its visible neighbour but edits the full order, so one step always shows even
// when hidden apps lie between. With /, /crm, /bank (hidden), /orders, moving /orders up gives /,
// /orders, /crm, /bank. Gives nullopt when the app is not visible, is Home, is already at that
// end, or would pass Home.
std::optional<std::vector<std::string>> movedOrder(const Viewer& viewer, bool individual, const NavPrefs& prefs,
                                                   std::string_view href, bool up) {
  const std::vector<std::string> visible = visibleSidebar(viewer, individual, prefs);
  auto at = std::find(visible.begin(), visible.end(), href);
  if (at == visible.end() || href == kHome) return std::nullopt;
  if (up ? at == visible.begin() : at + 1 == visible.end()) return std::nullopt;
  const std::string neighbour = up ? *(at - 1) : *(at + 1);
  if (neighbour == kHome) return std::nullopt;

  std::vector<std::string> order = orderedSidebar(prefs.order);
  order.erase(std::find(order.begin(), order.end(), href));
  // Looked up after the erase, which shifts positions and invalidates earlier iterators.
  auto n = std::find(order.begin(), order.end(), neighbour);
  order.insert(up ? n : n + 1, std::string(href));
  return order;
}

// An app already in the list is taken out. A new one goes to the back, and the oldest picks at the
// front drop off until the list fits kQuickAccessMax.
std::vector<std::string> toggledQuickAccess(std::vector<std::string> quick, std::string_view href) {
  auto at = std::find(quick.begin(), quick.end(), href);
  if (at != quick.end()) {
    quick.erase(at);
    return quick;
  }
  quick.emplace_back(href);
  while (quick.size() > kQuickAccessMax) quick.erase(quick.begin());
  return quick;
}

std::vector<std::string> phoneBar(const std::vector<std::string>& visible, const std::vector<std::string>& quick) {
  // One of the places is More's.
  const size_t slots = kBarPlaces - 1;
  std::vector<std::string> bar;
  // With no picks the bar is simply the top of the visible sidebar.
  if (quick.empty()) {
    for (const auto& href : visible) {
      if (bar.size() >= slots) break;
      bar.push_back(href);
    }
    return bar;
  }
  // With picks, Home leads if visible and the picks follow in saved order. A pick that is hidden
  // or not permitted is passed over here but stays in the preference, so it returns when the app
  // does.
  if (contains(visible, kHome)) bar.emplace_back(kHome);
  for (const auto& href : quick)
    if (contains(visible, href) && !contains(bar, href)) bar.push_back(href);
  // Places still free are filled from the sidebar's top, without repeating what is already on the
  // bar.
  for (const auto& href : visible) {
    if (bar.size() >= slots) break;
    if (!contains(bar, href)) bar.push_back(href);
  }
  return bar;
}

// Follows its own order and ignores the hidden list, so an app hidden from the sidebar can still
// be reached from More. Staff is the only team app listed, hence the single test for individual
// mode.
std::vector<const App*> moreEntries(const Viewer& viewer, bool individual) {
  static const std::string_view order[] = {"/invoices", "/inventory", "/reports",  "/crm",  "/staff", "/appointments",
                                           "/deals",    "/calculator", "/projects", "/news", "/help",  "/settings"};
  std::vector<const App*> out;
  for (std::string_view href : order) {
    if (individual && href == kStaff) continue;
    const App* app = findApp(href);
    if (app && maySee(viewer, app->perm)) out.push_back(app);
  }
  return out;
}

Json navView(const Store& store) {
  const Viewer viewer = Viewer::fromSession(store.getState().value("session"));
  const bool individual = individualMode(store);
  const NavPrefs prefs = readNavPrefs(store);
  const std::vector<std::string> visible = visibleSidebar(viewer, individual, prefs);

  Json sidebar = Json::array();
  for (const auto& href : visible) {
    // The dereference holds because visibleSidebar keeps only routes that findApp knows.
    Json item = appJson(*findApp(href));
    item["canHide"] = canHide(href, individual);
    item["quick"] = contains(prefs.quick, href);
    sidebar.push_back(std::move(item));
  }
  Json bar = Json::array();
  for (const auto& href : phoneBar(visible, prefs.quick)) bar.push_back(appJson(*findApp(href)));
  Json more = Json::array();
  for (const App* app : moreEntries(viewer, individual)) more.push_back(appJson(*app));

  // Hidden apps this person would otherwise see, in menu order, and how many
  // routes of this build's menu are really hidden on this device (another
  // brand's routes in the stored list, Home, More and a team's Staff are not).
  Json hidden = Json::array();
  for (const auto& href : orderedSidebar(prefs.order))
    if (contains(prefs.hidden, href) && canHide(href, individual) && offered(viewer, individual, href))
      hidden.push_back(appJson(*findApp(href)));
  // Unlike `hidden`, this count ignores rights: a staff member without the sales right who has
  // "/bank" hidden gets an empty list but a count of 1. Repeats count once, so ["/bank", "/bank",
  // "/"] also gives 1.
  std::vector<std::string> counted;
  for (const auto& href : prefs.hidden)
    if (inMenuList(href) && href != kMore && canHide(href, individual) && !contains(counted, href))
      counted.push_back(href);

  Json who = viewer.owner ? Json{{"kind", "owner"}} : Json{{"kind", "staff"}, {"name", viewer.name}};
  return Json{{"sidebar", std::move(sidebar)},
              {"bar", std::move(bar)},
              {"more", std::move(more)},
              {"who", std::move(who)},
              {"hidden", std::move(hidden)},
              {"hiddenCount", counted.size()},
              {"hasSavedOrder", !devicePref(store, prefkeys::kNavOrder).empty()},
              {"collapsed", prefs.collapsed},
              {"individual", individual}};
}

// ---- Changing the menu ----------------------------------------------------------

Result<bool> moveApp(Store& store, DeviceStorage* storage, std::string_view href, std::string_view direction) {
  // As in the other changing functions, an Error means refused or not saved, and false means there
  // was nothing to change and nothing was written. Routes outside the sidebar, such as "/more" or
  // "/calculator", are refused.
  if (direction != "up" && direction != "down") return Error{"Say whether the app moves \"up\" or \"down\"."};
  const auto& sidebar = defaultSidebar();
  if (std::find(sidebar.begin(), sidebar.end(), href) == sidebar.end()) return noSuchApp(href);
  const Viewer viewer = Viewer::fromSession(store.getState().value("session"));
  auto order = movedOrder(viewer, individualMode(store), readNavPrefs(store), href, direction == "up");
  if (!order) return false;
  // The whole order is saved, including apps this person cannot see, so their places are kept.
  auto saved = saveList(store, storage, prefkeys::kNavOrder, *order);
  if (!saved.ok()) return saved;
  return true;
}

Result<bool> hideApp(Store& store, DeviceStorage* storage, std::string_view href) {
  if (!inMenuList(href) || href == kMore) return noSuchApp(href);
  if (href == kHome) return Error{"Home cannot be hidden."};
  const bool individual = individualMode(store);
  if (!canHide(href, individual)) return Error{"Staff stays in the menu while the business works as a team."};
  std::vector<std::string> hidden = devicePrefList(store, prefkeys::kNavHidden);
  if (contains(hidden, href)) return false;
  hidden.emplace_back(href);
  auto saved = saveList(store, storage, prefkeys::kNavHidden, hidden);
  if (!saved.ok()) return saved;
  return true;
}

Result<bool> unhideApp(Store& store, DeviceStorage* storage, std::string_view href) {
  std::vector<std::string> hidden = devicePrefList(store, prefkeys::kNavHidden);
  const size_t before = hidden.size();
  // Removes every copy of the route. It is not checked against the menu, so an entry this menu
  // does not know can be cleared too.
  std::erase(hidden, std::string(href));
  if (hidden.size() == before) return false;
  auto saved = saveList(store, storage, prefkeys::kNavHidden, hidden);
  if (!saved.ok()) return saved;
  return true;
}

Result<bool> unhideAllApps(Store& store, DeviceStorage* storage) {
  // Tests the raw text, not the parsed list, so a leftover "[]" or unreadable text is also
  // removed. Removing the key leaves the preference unset.
  if (devicePref(store, prefkeys::kNavHidden).empty()) return false;
  auto done = setDevicePref(store, storage, prefkeys::kNavHidden, std::nullopt);
  if (!done.ok()) return done.failure();
  return true;
}

Result<bool> resetAppOrder(Store& store, DeviceStorage* storage) {
  // The same test as `hasSavedOrder` in navView, so a reset has work to do exactly when that flag
  // is true.
  if (devicePref(store, prefkeys::kNavOrder).empty()) return false;
  auto done = setDevicePref(store, storage, prefkeys::kNavOrder, std::nullopt);
  if (!done.ok()) return done.failure();
  return true;
}

Result<bool> toggleQuickAccess(Store& store, DeviceStorage* storage, std::string_view href) {
  if (!inMenuList(href) || href == kMore) return noSuchApp(href);
  if (href == kHome) return Error{"Home is always on the bar."};
  // Taking out the last pick stores "[]", and phoneBar then falls back to the top of the sidebar.
  auto quick = toggledQuickAccess(devicePrefList(store, prefkeys::kQuickAccess), href);
  return saveList(store, storage, prefkeys::kQuickAccess, quick);
}

Result<bool> setNavCollapsed(Store& store, DeviceStorage* storage, bool collapsed) {
  const std::string value = collapsed ? "1" : "0";
  // Compares stored text, so a first call with false on an unset preference still writes "0" and
  // returns true, although the sidebar was already expanded.
  if (devicePref(store, prefkeys::kNavCollapsed) == value) return false;
  auto done = setDevicePref(store, storage, prefkeys::kNavCollapsed, value);
  if (!done.ok()) return done.failure();
  return true;
}

}  // namespace brisko::nav
