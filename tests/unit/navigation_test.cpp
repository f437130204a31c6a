// The menu: who sees which app, the owner's order and hiding kept on the
// device, the phone bar and the More page, through the real operations on a
// real device database.
#include <gtest/gtest.h>

#include <filesystem>

#include "device_fixture.hpp"
#include "shell/navigation.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;
using Routes = std::vector<std::string>;

// The Brisko menu in its default order: the primary set, then the rest of its route list.
const Routes kDefaultSidebar = {"/",      "/invoices", "/crm",     "/orders", "/inventory",  "/purchases",
                                "/bank",  "/sales",    "/expenses", "/assets", "/reports",   "/analytics",
                                "/staff", "/attendance", "/salary", "/leave",  "/audit",     "/settings",
                                "/help",  "/scan"};

// Builds the session of a staff member as the state holds it. The default id stands for someone
// linked to a staff record; an empty id makes an unlinked login, which loses the staff screens
// unless a right opens them.
Json staffSession(Json perms, std::string staffId = "st_1") {
  return Json{{"kind", "staff"}, {"staffId", std::move(staffId)}, {"name", "Ravi"}, {"perms", std::move(perms)}};
}

// Tests on one folder, so devices opened one after another on its database act as restarts of the
// same machine.
struct Navigation : FolderTest {
  // One start of the program on the folder's database, with a business open.
  struct Device : TestDevice {
    // Puts the open business straight into the state instead of unlocking a vault. The session is
    // left as the store starts it, and the tests that never call `as` rely on that counting as the
    // owner.
    explicit Device(const fs::path& file) : TestDevice(file) {
      store.setState({{"locked", Field::of(Json(false))}, {"activeBizId", Field::of(Json("biz_1"))}});
    }
    Json view() { return call("navView").value(); }
    void as(Json session) { store.setState({{"session", Field::of(std::move(session))}}); }
    // Replaces the whole business field, not just its mode. A device on which this was not called
    // behaves as a team: hiding Staff is refused there.
    void staffMode(std::string mode) {
      store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}, {"staffMode", std::move(mode)}})}});
    }
    // Writes raw text under the key, past the checks of hideApp and moveApp, so a test can plant
    // lists those operations would not write. A failed assertion here leaves this helper only; the
    // calling test runs on.
    void pref(std::string_view key, std::string value) { ASSERT_TRUE(call("setDevicePref", {key, value}).ok()); }
  };
  // The device is built in place in the caller's variable, so it needs no move. A second call
  // opens the same file again.
  Device device() { return Device(dir / "brisko.db"); }
};

// Keeps order and duplicates, so comparing the result also checks the sequence and that no app is
// listed twice.
Routes hrefs(const Json& items) {
  Routes out;
  for (const Json& i : items) out.push_back(i["href"].get<std::string>());
  return out;
}

// Works on its own copy of the list and keeps the rest in order, which lets tests derive an
// expected menu from kDefaultSidebar without changing it.
Routes without(Routes list, const Routes& gone) {
  std::erase_if(list, [&](const std::string& r) { return std::find(gone.begin(), gone.end(), r) != gone.end(); });
  return list;
}

TEST_F(Navigation, TheOwnerSeesTheWholeMenuOfThisBuildInItsDefaultOrder) {
  Device d = device();
  // A null session and one of kind "owner" both mean the owner and must give the same view.
  for (Json owner : {Json(nullptr), Json{{"kind", "owner"}}}) {
    d.as(owner);
    const Json v = d.view();
    EXPECT_EQ(hrefs(v["sidebar"]), kDefaultSidebar);
    // With no quick choices saved, the bar is Home and the next three apps of the sidebar. The
    // More page has a list and order of its own, with apps such as /deals and /news that the
    // sidebar lacks.
    EXPECT_EQ(hrefs(v["bar"]), (Routes{"/", "/invoices", "/crm", "/orders"}));
    EXPECT_EQ(hrefs(v["more"]), (Routes{"/invoices", "/inventory", "/reports", "/crm", "/staff", "/appointments",
                                        "/deals", "/calculator", "/projects", "/news", "/help", "/settings"}));
    EXPECT_EQ(v["who"], (Json{{"kind", "owner"}}));
    EXPECT_EQ(v["hiddenCount"], 0);
    EXPECT_EQ(v["hasSavedOrder"], false);
    EXPECT_EQ(v["collapsed"], false);
  }
  // The label key need not follow the path: /crm is labelled by nav_khata, so a route cannot be
  // turned into its label by rule.
  EXPECT_EQ(d.view()["sidebar"][2], (Json{{"href", "/crm"}, {"labelKey", "nav_khata"}, {"canHide", true}, {"quick", false}}));
}

TEST_F(Navigation, AStaffMemberSeesOnlyTheAppsTheirRightsOpen) {
  Device d = device();
  const struct {
    const char* name;
    Json session;
    Routes sidebar;
    Routes more;
  } cases[] = {
      // Sales opens the stock and trade screens (not Home, which needs its own right); every
      // staff member has their own staff screens; Help is everyone's.
      {"sales only",
       staffSession({"sales"}),
       {"/inventory", "/purchases", "/bank", "/sales", "/expenses", "/staff", "/attendance", "/salary", "/leave",
        "/help", "/scan"},
       {"/inventory", "/staff", "/news", "/help"}},
      // Without a linked record the staff screens need one of their four rights.
      {"unlinked, no rights", staffSession(Json::array(), ""), {"/help"}, {"/news", "/help"}},
      {"unlinked, leave right",
       staffSession({"leave"}, ""),
       {"/staff", "/attendance", "/salary", "/leave", "/help"},
       {"/staff", "/news", "/help"}},
      {"invoices, reports, audit, calculator",
       staffSession({"invoices", "reports", "audit", "calculator", "home"}, ""),
       {"/", "/invoices", "/orders", "/reports", "/analytics", "/audit", "/help"},
       {"/invoices", "/reports", "/calculator", "/news", "/help"}},
  };
  // The same session filters both lists. One right can open several apps: "invoices" brings
  // /orders along, "reports" brings /analytics, and "leave" alone opens all four staff screens to
  // an unlinked login.
  for (const auto& c : cases) {
    d.as(c.session);
    const Json v = d.view();
    EXPECT_EQ(hrefs(v["sidebar"]), c.sidebar) << c.name;
    EXPECT_EQ(hrefs(v["more"]), c.more) << c.name;
    // The whole object is compared, so the view must give the name and kind without the rights or
    // the staff id.
    EXPECT_EQ(v["who"], (Json{{"kind", "staff"}, {"name", "Ravi"}})) << c.name;
  }
}

// The more specific entry decides: "audit" opens /settings/audit though /settings itself is the
// owner's, and /leave/analytics needs "leave" though a linked member may open /leave. A query or a
// closing slash does not change the match, and `needs` is empty when the route is allowed.
TEST_F(Navigation, OpeningAScreenFollowsTheRouteTable) {
  Device d = device();
  const struct {
    Json perms;
    const char* staffId;
    const char* path;
    bool allowed;
    const char* needs;
  } cases[] = {
      {{"sales"}, "st_1", "/sales", true, ""},
      {{"sales"}, "st_1", "/expenses", true, ""},  // not in the table: open
      {{"sales"}, "st_1", "/reports", false, "reports"},
      {{"sales"}, "st_1", "/analytics?period=week", false, "reports"},
      {{"sales"}, "st_1", "/attendance", true, ""},  // every staff member's own screen
      {{"sales"}, "st_1", "/leave", true, ""},
      {{"sales"}, "st_1", "/leave/analytics", false, "leave"},
      {{"leave"}, "st_1", "/leave/analytics", true, ""},
      {Json::array(), "", "/salary", false, "staff"},
      {{"salary"}, "", "/staff", true, ""},
      {{"invoices"}, "st_1", "/invoices/INV-0042", true, ""},
      {{"invoices"}, "st_1", "/invoicesx", true, ""},  // a different path, not a folder below /invoices
      {{"invoices"}, "st_1", "/orders/", true, ""},
      {{"audit"}, "st_1", "/settings/audit", true, ""},
      {{"audit"}, "st_1", "/settings/appearance", false, "owner"},
      {{"audit"}, "st_1", "/settings", false, "owner"},
      {{"home", "sales", "invoices", "crm", "reports"}, "st_1", "/assets", false, "owner"},
      {{"sales"}, "st_1", "/", false, "home"},
      {{"sales"}, "st_1", "/no/such/screen", true, ""},
  };
  for (const auto& c : cases) {
    d.as(staffSession(c.perms, c.staffId));
    const Json got = d.call("canOpenRoute", {c.path}).value();
    EXPECT_EQ(got, (Json{{"allowed", c.allowed}, {"needs", c.needs}})) << c.path << " with " << c.perms.dump();
  }
  // A null session is the owner, who may open the settings screens that staff were just refused.
  d.as(nullptr);
  EXPECT_EQ(d.call("canOpenRoute", {"/settings/shortcuts"}).value()["allowed"], true);
}

TEST_F(Navigation, IndividualModeRemovesTheTeamAppsAndLetsStaffBeHidden) {
  Device d = device();
  d.staffMode("individual");
  const Json v = d.view();
  EXPECT_EQ(hrefs(v["sidebar"]), without(kDefaultSidebar, {"/staff", "/attendance", "/salary", "/leave"}));
  EXPECT_EQ(v["individual"], true);
  const Routes more = hrefs(v["more"]);
  EXPECT_EQ(std::count(more.begin(), more.end(), "/staff"), 0);
  // Staff can be hidden here although the mode already removes it. The choice is stored and must
  // lose its effect when the team mode returns.
  EXPECT_TRUE(d.call("hideApp", {"/staff"}).ok());

  d.staffMode("team");
  // Hiding /salary as well shows that the stored list is still applied in team mode and that just
  // its /staff entry is passed over.
  ASSERT_TRUE(d.call("hideApp", {"/salary"}).ok());
  // Hidden in individual mode, Staff shows again once the business works as a team.
  EXPECT_EQ(hrefs(d.view()["sidebar"]), without(kDefaultSidebar, {"/salary"}));
}

TEST_F(Navigation, HidingEveryAppStillLeavesHomeAndStaffInTeamMode) {
  Device d = device();
  // Goes through all 20 routes of the menu. Home and Staff are refused with their own messages,
  // which leaves 18 hidden.
  for (const auto& href : kDefaultSidebar) {
    auto r = d.call("hideApp", {href});
    if (href == "/") {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), "Home cannot be hidden.");
    } else if (href == "/staff") {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), "Staff stays in the menu while the business works as a team.");
    } else {
      EXPECT_EQ(r.value(), true) << href;
    }
  }
  Json v = d.view();
  EXPECT_EQ(hrefs(v["sidebar"]), (Routes{"/", "/staff"}));
  EXPECT_EQ(v["hiddenCount"], 18);
  EXPECT_EQ(hrefs(v["hidden"]).size(), 18u);
  // The bar shrinks when too few apps are visible; it is not filled up with hidden ones.
  EXPECT_EQ(hrefs(v["bar"]), (Routes{"/", "/staff"}));
  // The More page is not the menu: it still offers what the rights allow.
  EXPECT_EQ(hrefs(v["more"]).size(), 12u);

  // Individual mode takes away Staff too, so Home is the least a menu can hold.
  d.staffMode("individual");
  EXPECT_EQ(hrefs(d.view()["sidebar"]), (Routes{"/"}));

  // The answer tells whether anything changed, not whether the call was accepted: showing an app
  // that is already visible succeeds with false.
  EXPECT_EQ(d.call("unhideApp", {"/reports"}).value(), true);
  EXPECT_EQ(d.call("unhideApp", {"/reports"}).value(), false);
  EXPECT_EQ(hrefs(d.view()["sidebar"]), (Routes{"/", "/reports"}));
  EXPECT_EQ(d.call("unhideAllApps").value(), true);
  EXPECT_EQ(d.view()["hiddenCount"], 0);
  EXPECT_EQ(d.call("unhideAllApps").value(), false);
}

TEST_F(Navigation, OnlyRoutesOfThisBuildsMenuCountAsHidden) {
  Device d = device();
  // Planted as raw text because hideApp would refuse several of these. /reports stands in it twice
  // and must count once.
  d.pref("tandora.nav.hidden", R"(["/reports","/deals","/recipes","/reports","/","/staff","/more"])");
  const Json v = d.view();
  // Only /reports: /deals and /recipes are not in this build's menu, More is no menu app,
  // and Home and (in team mode) Staff cannot be hidden.
  EXPECT_EQ(v["hiddenCount"], 1);
  EXPECT_EQ(hrefs(v["hidden"]), (Routes{"/reports"}));
  EXPECT_EQ(hrefs(v["sidebar"]), without(kDefaultSidebar, {"/reports"}));

  // /deals is on the More page but not in the menu, so it gets the same refusal as a made-up route
  // or an empty one.
  for (const char* bad : {"/deals", "/nope", "", "/more"}) {
    auto r = d.call("hideApp", {bad});
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error(), "There is no app at \"" + std::string(bad) + "\".");
  }
}

TEST_F(Navigation, ASavedOrderSkipsRoutesNoLongerThereAndNewAppsFollowAtTheEnd) {
  Device d = device();
  // The second /reports and the number 7 are skipped without spoiling the rest of the list. Home
  // comes fourth among the usable entries, yet the menu still puts it first.
  d.pref("tandora.nav.order", R"(["/reports","/recipes","/crm","/reports",7,"/","/more","/sales"])");
  const Json v = d.view();
  EXPECT_EQ(v["hasSavedOrder"], true);
  Routes expected = {"/", "/reports", "/crm", "/sales"};
  // Apps the saved list does not name follow in their default order, so /invoices comes right
  // after /sales.
  for (const auto& r : kDefaultSidebar)
    if (std::find(expected.begin(), expected.end(), r) == expected.end()) expected.push_back(r);
  EXPECT_EQ(hrefs(v["sidebar"]), expected);

  // True means there was a saved order to drop; the second reset finds none and answers false.
  EXPECT_EQ(d.call("resetAppOrder").value(), true);
  EXPECT_EQ(hrefs(d.view()["sidebar"]), kDefaultSidebar);
  EXPECT_EQ(d.view()["hasSavedOrder"], false);
  EXPECT_EQ(d.call("resetAppOrder").value(), false);
}

TEST_F(Navigation, UnreadableStoredListsCountAsEmpty) {
  // The planted text is not valid JSON. The view must fall back to the defaults for all three
  // lists instead of failing.
  Device d = device();
  for (const char* key : {"tandora.nav.order", "tandora.nav.hidden", "tandora.mobile.quick_access"})
    d.pref(key, "{not a list");
  const Json v = d.view();
  EXPECT_EQ(hrefs(v["sidebar"]), kDefaultSidebar);
  EXPECT_EQ(hrefs(v["bar"]), (Routes{"/", "/invoices", "/crm", "/orders"}));
  EXPECT_EQ(v["hiddenCount"], 0);
  // A change writes a readable list again.
  EXPECT_EQ(d.call("hideApp", {"/bank"}).value(), true);
  // The list is written afresh from an empty one, with nothing of the unreadable text carried
  // over.
  EXPECT_EQ(devicePref(d.store, prefkeys::kNavHidden), R"(["/bank"])");
}

TEST_F(Navigation, MovingSwapsWithTheVisibleNeighbourAndSavesTheWholeOrder) {
  {
    // This device lives in an inner block so that it is gone before the same database is opened
    // again below.
    Device d = device();
    d.pref("tandora.nav.hidden", R"(["/orders"])");
    // /inventory moves up past the hidden /orders: it lands before /crm.
    EXPECT_EQ(d.call("moveApp", {"/inventory", "up"}).value(), true);
    // The moved route is taken out and put directly before its visible neighbour: /crm, /orders,
    // /inventory becomes /inventory, /crm, /orders. Exchanging the two places would instead leave
    // /orders between them.
    Routes order = kDefaultSidebar;
    order.erase(std::find(order.begin(), order.end(), "/inventory"));
    order.insert(std::find(order.begin(), order.end(), "/crm"), "/inventory");
    EXPECT_EQ(devicePrefList(d.store, prefkeys::kNavOrder), order);
    EXPECT_EQ(hrefs(d.view()["sidebar"]), without(order, {"/orders"}));

    // A move that has nowhere to go is an ordinary answer of false. An unknown direction or a
    // route outside the menu, tried further down, is an error.
    EXPECT_EQ(d.call("moveApp", {"/scan", "down"}).value(), false);    // already last
    EXPECT_EQ(d.call("moveApp", {"/invoices", "up"}).value(), false);  // Home stays on top
    EXPECT_EQ(d.call("moveApp", {"/", "down"}).value(), false);
    EXPECT_EQ(d.call("moveApp", {"/orders", "down"}).value(), false);  // hidden: not in the list to move in
    EXPECT_EQ(d.call("moveApp", {"/crm", "down"}).value(), true);
    // Going down, /crm passes the hidden /orders and lands after /purchases. The view leaves
    // /orders out, so its place in the saved order is not checked here.
    EXPECT_EQ(hrefs(d.view()["sidebar"]),
              without(Routes{"/", "/invoices", "/inventory", "/orders", "/purchases", "/crm", "/bank", "/sales",
                             "/expenses", "/assets", "/reports", "/analytics", "/staff", "/attendance", "/salary",
                             "/leave", "/audit", "/settings", "/help", "/scan"},
                      {"/orders"}));

    auto bad = d.call("moveApp", {"/crm", "left"});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "Say whether the app moves \"up\" or \"down\".");
    EXPECT_FALSE(d.call("moveApp", {"/calculator", "up"}).ok());
  }
  // The order is the device's: a restart keeps it.
  Device again = device();
  // Both moves left /inventory third, after Home and /invoices.
  EXPECT_EQ(hrefs(again.view()["sidebar"])[2], "/inventory");
}

TEST_F(Navigation, AStaffMemberMovesAmongTheirOwnAppsWithoutLosingTheOthers) {
  Device d = device();
  d.as(staffSession({"sales"}));
  // /staff going up passes /expenses, the app above it in their list; the apps they cannot
  // see keep their places in the saved order.
  EXPECT_EQ(d.call("moveApp", {"/staff", "up"}).value(), true);
  // The saved list must hold all 20 routes. Saving just the 11 apps this member sees would lose
  // the owner's places for the others.
  const Routes saved = devicePrefList(d.store, prefkeys::kNavOrder);
  EXPECT_EQ(saved.size(), kDefaultSidebar.size());
  // Looking as the owner shows the whole order. By default /assets, /reports and /analytics stand
  // between /expenses and /staff; the move puts /staff directly before /expenses and leaves those
  // three behind it.
  d.as(nullptr);
  const Routes owner = hrefs(d.view()["sidebar"]);
  auto pos = [&](const char* r) { return std::find(owner.begin(), owner.end(), r) - owner.begin(); };
  EXPECT_EQ(pos("/staff") + 1, pos("/expenses"));
  EXPECT_LT(pos("/assets"), pos("/reports"));
}

TEST_F(Navigation, QuickAccessFillsThePhoneBarAndAFifthChoiceDropsTheOldest) {
  Device d = device();
  for (const char* r : {"/reports", "/sales", "/bank"}) EXPECT_EQ(d.call("toggleQuickAccess", {r}).value(), true);
  Json v = d.view();
  EXPECT_EQ(hrefs(v["bar"]), (Routes{"/", "/reports", "/sales", "/bank"}));
  // Being a quick choice marks the app but does not move it: /reports keeps its default index of
  // 10 in the sidebar.
  EXPECT_EQ(v["sidebar"][10]["href"], "/reports");
  EXPECT_EQ(v["sidebar"][10]["quick"], true);

  // A fourth choice still shows: the bar holds Home and every choice.
  EXPECT_EQ(d.call("toggleQuickAccess", {"/audit"}).value(), true);
  EXPECT_EQ(hrefs(d.view()["bar"]), (Routes{"/", "/reports", "/sales", "/bank", "/audit"}));
  EXPECT_EQ(d.call("toggleQuickAccess", {"/scan"}).value(), true);
  // Four choices are the limit. /scan is the fifth, so /reports, the first one chosen, drops out,
  // and the others keep the order in which they were chosen.
  EXPECT_EQ(devicePrefList(d.store, prefkeys::kQuickAccess), (Routes{"/sales", "/bank", "/audit", "/scan"}));

  // Choosing again takes it off; hidden choices give their place to the next visible app.
  EXPECT_EQ(d.call("toggleQuickAccess", {"/bank"}).value(), true);
  EXPECT_TRUE(d.call("hideApp", {"/audit"}).ok());
  // With /bank taken off and /audit hidden, /sales and /scan remain. The bar is filled to four
  // with /invoices, the first visible app not yet on it.
  EXPECT_EQ(hrefs(d.view()["bar"]), (Routes{"/", "/sales", "/scan", "/invoices"}));

  auto home = d.call("toggleQuickAccess", {"/"});
  ASSERT_FALSE(home.ok());
  EXPECT_EQ(home.error(), "Home is always on the bar.");
  EXPECT_FALSE(d.call("toggleQuickAccess", {"/more"}).ok());
}

TEST_F(Navigation, TheCollapsedSidebarIsRememberedAsOneOrZero) {
  Device d = device();
  // The answer is true when the stored value changes, so setting the same state again gives false.
  EXPECT_EQ(d.call("setNavCollapsed", {true}).value(), true);
  EXPECT_EQ(devicePref(d.store, prefkeys::kNavCollapsed), "1");
  EXPECT_EQ(d.view()["collapsed"], true);
  EXPECT_EQ(d.call("setNavCollapsed", {true}).value(), false);
  EXPECT_EQ(d.call("setNavCollapsed", {false}).value(), true);
  EXPECT_EQ(devicePref(d.store, prefkeys::kNavCollapsed), "0");
  EXPECT_EQ(d.view()["collapsed"], false);
}

TEST_F(Navigation, ThemeAndLanguageAreKeptOnTheDevice) {
  {
    Device d = device();
    const struct {
      const char* given;
      const char* kept;
    } themes[] = {{"dark", "dark"}, {"system", "system"}, {"light", "light"}, {"purple", "light"}, {"", "light"}};
    // An unknown theme is accepted and kept as "light", in the answer as well as in the state. An
    // unknown language, below, is refused and leaves the current one standing.
    for (const auto& c : themes) {
      EXPECT_EQ(d.call("setTheme", {c.given}).value(), c.kept) << c.given;
      EXPECT_EQ(d.store.getState().value("theme"), c.kept) << c.given;
    }
    // The loop ended on "light", which is also the fallback. Choosing "dark" makes the check after
    // the restart tell a remembered theme from a default one.
    EXPECT_EQ(d.call("setTheme", {"dark"}).value(), "dark");
    EXPECT_EQ(d.call("setLang", {"mr"}).value(), "mr");
    auto refused = d.call("setLang", {"es"});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "\"es\" is not one of the languages this app offers.");
    EXPECT_EQ(d.store.getState().value("lang"), "mr");
  }
  // Nothing is set on the second device, so both values must come from the database.
  Device again = device();
  EXPECT_EQ(again.store.getState().value("theme"), "dark");
  EXPECT_EQ(again.store.getState().value("lang"), "mr");
}

}  // namespace
}  // namespace brisko
