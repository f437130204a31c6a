// Keyboard shortcuts: the fixed table, which combinations fire while typing,
// and the business's own assignments with their refusals and take-overs,
// saved with the business.
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "shell/shortcuts.hpp"

namespace brisko {
namespace {

// Drives the shortcut operations through the same registry call as other operations, against a
// real store, and checks the replies, the resulting combinations and whether a save is waiting. A
// change made by call() lands in the state's "shortcuts" field; combos() works out the effective
// table from that field, while item() reads the view the "shortcuts" operation gives. SetUp
// supplies what the changing operations demand: an unlocked business, open, with the owner signed
// in. The timers move only by hand, so a save once scheduled stays pending and can be observed.
struct Shortcuts : ::testing::Test {
  ManualTimers timers;
  Store store{systemClock(), systemRandom(), timers};
  OpContext ctx{store};

  // Sets only these three fields, so calling it again inside a test restores access but leaves
  // shortcut overrides as they are.
  void SetUp() override {
    store.setState({{"locked", Field::of(Json(false))},
                    {"activeBizId", Field::of(Json("biz_1"))},
                    {"session", Field::of(Json{{"kind", "owner"}})}});
  }
  Result<Json> call(std::string_view op, Json args = Json::array()) { return operations().call(ctx, op, args); }
  Json combos() { return effectiveCombos(store.getState().value("shortcuts")); }
  Json item(std::string_view id) {
    // The view is kept in a local because a loop straight over a part of the temporary result
    // could read an object already destroyed. An unknown id gives null.
    const Json view = call("shortcuts").value();
    for (const Json& i : view["items"])
      if (i["id"] == id) return i;
    return nullptr;
  }
};

TEST_F(Shortcuts, TheTableHoldsTheActionsInOrderWithTheirDefaults) {
  std::vector<std::string> rows;
  for (const Shortcut& s : shortcutTable())
    rows.push_back(std::string(s.id) + " " + std::string(s.combo) + " " + std::string(s.route) + "|" + std::string(s.group));
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "app.search Ctrl+K |General", "app.help Shift+? |General", "sale.new F2 /sales|Billing",
                      "invoice.new F3 /invoices|Billing", "purchase.new F4 /purchases|Billing",
                      "order.new F6 /orders|Billing", "payment.take F8 /crm|Billing", "form.save Ctrl+S |In forms",
                      "nav.1 Alt+1 |Go to", "nav.2 Alt+2 |Go to", "nav.3 Alt+3 |Go to", "nav.4 Alt+4 |Go to",
                      "nav.5 Alt+5 |Go to", "nav.6 Alt+6 |Go to", "nav.7 Alt+7 |Go to", "nav.8 Alt+8 |Go to",
                      "nav.9 Alt+9 |Go to"}));
  EXPECT_EQ(findShortcut("nav.7")->label, "Sidebar app 7");
  EXPECT_EQ(reservedCombos().size(), 16u);
}

TEST_F(Shortcuts, OnlyCtrlAltAndFunctionKeysFireWhileTyping) {
  // Shift alone does not make a key fire (Shift+A), yet does not stop a function key (Shift+F4).
  // The function keys end at F12, and F0 and F01 are not among them.
  const struct {
    const char* combo;
    bool fires;
  } cases[] = {
      {"Ctrl+K", true}, {"Alt+3", true},  {"Ctrl+Alt+Shift+P", true}, {"F2", true},    {"F12", true},
      {"Shift+F4", true}, {"F13", false}, {"F0", false},            {"F01", false},  {"A", false},
      {"7", false},     {"Shift+?", false}, {"Shift+A", false},     {"Space", false}, {"Enter", false},
      {"ArrowUp", false}, {"[", false},   {"", false},             {"Alt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(worksWhileTyping(c.combo), c.fires) << c.combo;
}

TEST_F(Shortcuts, CombinationsAreReadInTheWrittenFormOnly) {
  // Modifiers are case-sensitive, come in a fixed order and appear once, so "Shift+Ctrl+K" and
  // "ctrl+K" are refused, while a lower-case letter key is raised: "Ctrl+k" reads as "Ctrl+K". The
  // plus sign can itself be the key: "Shift++" is Shift with +, but "Ctrl+" has no key. "Ctrl+ß"
  // passes although ß takes two bytes in UTF-8; the lone byte \xC3 is half a character and does
  // not.
  const struct {
    const char* text;
    const char* reads;  // nullptr: not a combination
  } cases[] = {
      {"Ctrl+K", "Ctrl+K"},     {"Ctrl+k", "Ctrl+K"},   {"Shift+?", "Shift+?"}, {"Shift++", "Shift++"},
      {"+", "+"},               {"F4", "F4"},           {"Alt+ArrowUp", "Alt+ArrowUp"}, {"Ctrl+ß", "Ctrl+ß"},
      {"", nullptr},            {"Ctrl+", nullptr},     {"Ctrl", nullptr},      {"Alt+Shift", nullptr},
      {"Shift+Ctrl+K", nullptr}, {"Ctrl+Ctrl+K", nullptr}, {"ctrl+K", nullptr}, {"Ctrl+K+L", nullptr},
      {"Ctrl+Key A", nullptr},  {"Ctrl+Unidentified", nullptr}, {"Ctrl+\x01", nullptr}, {"Ctrl+\xC3", nullptr},
  };
  for (const auto& c : cases) {
    auto got = normaliseCombo(c.text);
    if (c.reads) {
      // Must be an ASSERT: it leaves the test before the next line would read an empty optional.
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(*got, c.reads) << c.text;
    } else {
      EXPECT_FALSE(got.has_value()) << c.text;
    }
  }
}

TEST_F(Shortcuts, AssigningACombinationInUseTakesItFromTheOtherShortcut) {
  // Ctrl+S is the default of form.save, so this one call writes two overrides: invoice.new becomes
  // "Ctrl+S" and form.save becomes "". That is why changedCount below is 2.
  auto r = call("setShortcut", {"invoice.new", "Ctrl+S"});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), (Json{{"ok", true},
                             {"message", "Set. Removed it from \"Save the open bill or form\"."},
                             {"textKey", "sc_msg_taken"},
                             {"params", {{"label", "Save the open bill or form"}, {"labelKey", "sc_form_save"}}}}));
  EXPECT_EQ(combos()["invoice.new"], "Ctrl+S");
  // An empty text is an override meaning "off"; without any override form.save would fall back to
  // Ctrl+S.
  EXPECT_EQ(combos()["form.save"], "");
  EXPECT_EQ(item("form.save")["changed"], true);
  EXPECT_EQ(call("shortcuts").value()["changedCount"], 2);
  // Saved with the business: the save timer runs and the snapshot carries the overrides.
  EXPECT_TRUE(store.savePending());
  EXPECT_NE(businessSnapshot(store.getState()).find(R"("shortcuts":{"form.save":"","invoice.new":"Ctrl+S"})"),
            std::string::npos);

  // Taking a default from a shortcut that still has it.
  EXPECT_EQ(call("setShortcut", {"sale.new", "Alt+2"}).value()["message"], "Set. Removed it from \"Sidebar app 2\".");
  EXPECT_EQ(combos()["nav.2"], "");
  // A free combination, and one's own again, are simply set.
  EXPECT_EQ(call("setShortcut", {"sale.new", "Ctrl+Alt+N"}).value()["message"], "Set.");
  EXPECT_EQ(call("setShortcut", {"sale.new", "Ctrl+Alt+N"}).value()["message"], "Set.");
  // Back on its default it no longer counts as changed; the shortcut it was taken from stays off.
  EXPECT_EQ(call("setShortcut", {"invoice.new", "F3"}).value()["message"], "Set.");
  EXPECT_EQ(item("invoice.new")["changed"], false);
  EXPECT_EQ(combos()["form.save"], "");
}

TEST_F(Shortcuts, ReservedAndSingleKeyCombinationsAreRefusedWithTheirSentence) {
  // The text is normalised before it is checked, so "Ctrl+v" is refused under the name Ctrl+V.
  // Space is a single key too, but gets the reserved sentence, not the single-key one.
  const struct {
    const char* combo;
    const char* says;
    const char* textKey;
  } cases[] = {
      {"Ctrl+C", "Ctrl+C is needed for typing or by the browser. Pick another.", "sc_msg_reserved"},
      {"Ctrl+v", "Ctrl+V is needed for typing or by the browser. Pick another.", "sc_msg_reserved"},
      {"Alt+F4", "Alt+F4 is needed for typing or by the browser. Pick another.", "sc_msg_reserved"},
      {"Shift+Tab", "Shift+Tab is needed for typing or by the browser. Pick another.", "sc_msg_reserved"},
      {"Space", "Space is needed for typing or by the browser. Pick another.", "sc_msg_reserved"},
      {"P", "A single letter or number would fire while typing. Add Ctrl or Alt.", "sc_msg_single"},
      {"q", "A single letter or number would fire while typing. Add Ctrl or Alt.", "sc_msg_single"},
      {"5", "A single letter or number would fire while typing. Add Ctrl or Alt.", "sc_msg_single"},
  };
  for (const auto& c : cases) {
    auto r = call("setShortcut", {"order.new", c.combo});
    // A refused combination is still a successful call: the refusal is the "ok" false inside the
    // value. Only bad arguments or missing rights, tested at the end, make the call itself fail.
    ASSERT_TRUE(r.ok()) << c.combo;
    EXPECT_EQ(r.value()["ok"], false) << c.combo;
    EXPECT_EQ(r.value()["message"], c.says) << c.combo;
    EXPECT_EQ(r.value()["textKey"], c.textKey) << c.combo;
  }
  EXPECT_EQ(call("setShortcut", {"order.new", "Ctrl+C"}).value()["params"], (Json{{"combo", "Ctrl+C"}}));
  // Overrides from an empty record give the plain defaults, so this shows that no refused call
  // changed anything.
  EXPECT_EQ(combos(), effectiveCombos(Value::emptyObject()));
  // SetUp's setState leaves no save pending, so one found here would come from a refused call.
  EXPECT_FALSE(store.savePending());
  // Not single keys: shifted letters and symbols outside a text field.
  EXPECT_EQ(call("setShortcut", {"order.new", "Shift+O"}).value()["message"], "Set.");
  EXPECT_EQ(call("setShortcut", {"app.help", "?"}).value()["message"], "Set.");
}

TEST_F(Shortcuts, TurningOffAndPuttingBackTheDefault) {
  // The two ways to clear differ: an empty text stores "off", while null removes the override and
  // brings the default F4 back.
  EXPECT_EQ(call("setShortcut", {"purchase.new", ""}).value(),
            (Json{{"ok", true}, {"message", "Turned off."}, {"textKey", "sc_msg_off"}, {"params", Json::object()}}));
  EXPECT_EQ(combos()["purchase.new"], "");
  // Without a combination nothing can fire while typing, so the flag follows the effective
  // combination, not the default F4.
  EXPECT_EQ(item("purchase.new")["whileTyping"], false);
  EXPECT_EQ(call("setShortcut", {"purchase.new", nullptr}).value()["message"], "Back to F4.");
  EXPECT_EQ(combos()["purchase.new"], "F4");
  EXPECT_EQ(item("purchase.new")["whileTyping"], true);

  ASSERT_TRUE(call("setShortcut", {"nav.1", "Ctrl+1"}).ok());
  ASSERT_TRUE(call("setShortcut", {"app.search", "Ctrl+P"}).ok());
  // The reset answers with the number of overrides it removed: nav.1 and app.search. purchase.new
  // is not counted, as null already put it back, and neither new combination was taken from
  // another shortcut.
  EXPECT_EQ(call("resetShortcuts").value(), 2);
  EXPECT_EQ(combos(), effectiveCombos(Value::emptyObject()));
  EXPECT_EQ(call("shortcuts").value()["changedCount"], 0);
}

TEST_F(Shortcuts, StoredOverridesThatMeanNothingAreIgnored) {
  // Written straight into the state, past the checks of setShortcut, as loaded data could be. The
  // unknown id is dropped, the number 12 leaves sale.new on F2, and only order.new counts as
  // changed.
  store.setState({{"shortcuts", Field::of(Json{{"no.such", "F9"}, {"sale.new", 12}, {"order.new", "F9"}})}});
  const Json c = combos();
  EXPECT_EQ(c["sale.new"], "F2");
  EXPECT_EQ(c["order.new"], "F9");
  EXPECT_FALSE(c.contains("no.such"));
  EXPECT_EQ(call("shortcuts").value()["changedCount"], 1);
}

TEST_F(Shortcuts, OnlyTheOwnerWithABusinessOpenChangesThem) {
  const struct {
    FieldChanges state;
    const char* says;
  } cases[] = {
      {{{"session", Field::of(Json{{"kind", "staff"}, {"staffId", "st_1"}, {"perms", {"sales"}}})}},
       "Only the owner can do this."},
      {{{"locked", Field::of(Json(true))}}, "The business is locked."},
      {{{"activeBizId", Field::of(nullRecord())}}, "Open a business first."},
  };
  for (const auto& c : cases) {
    // Each case breaks one condition, so the others must be restored first; otherwise the staff
    // session of the first case would still be there when the locked case runs.
    SetUp();
    store.setState(c.state);
    // F9 is a free, valid combination, so the refusal can only come from the state.
    for (const auto& [op, args] : {std::pair<const char*, Json>{"setShortcut", {"sale.new", "F9"}},
                                   std::pair<const char*, Json>{"resetShortcuts", Json::array()}}) {
      auto r = call(op, args);
      ASSERT_FALSE(r.ok()) << op;
      EXPECT_EQ(r.error(), c.says) << op;
    }
  }
  // Reopens the business the last case closed, so that the bad arguments below are judged on their
  // own and not refused for want of a business.
  SetUp();
  const struct {
    Json args;
    const char* says;
  } bad[] = {
      {{"sale.old", "F9"}, "There is no shortcut named \"sale.old\"."},
      {{"sale.new", "Shift+Ctrl+K"}, "\"Shift+Ctrl+K\" is not a key combination."},
      {{"sale.new", 9}, "A key combination is written as text, such as \"Ctrl+K\"."},
  };
  for (const auto& c : bad) {
    auto r = call("setShortcut", c.args);
    ASSERT_FALSE(r.ok()) << c.args.dump();
    EXPECT_EQ(r.error(), c.says);
  }
  // Covers both loops: neither the refused rights nor the bad arguments scheduled a save.
  EXPECT_FALSE(store.savePending());
}

}  // namespace
}  // namespace brisko
