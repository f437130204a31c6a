// Settings → Business on a real vault: profile edits and the registry name,
// bank accounts and their single default, branches, the team mode and the
// menu, the UPI QR text, and the mailbox password that never comes back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "core/vault/vault.hpp"
#include "platform/storage/device_storage.hpp"
#include "profile/business_profile.hpp"
#include "shell/device_prefs.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

// Drives the business settings the way the page does, by operation name, against a real vault and
// database in a temporary folder. SetUp builds the storage and the vault, hands both to the
// context, and creates a business that is open when each test starts. Tests then change it with ok
// or refusal and read the result from the store's profile, from the businesses list or from the
// businessSettings view. Device preferences, used by the menu test, are stored apart from the
// profile. The final test calls upiPayload directly, without a vault.
struct BusinessSettings : ::testing::Test {
  // The process id and the test's name keep tests that run at the same time out of each other's
  // folders.
  fs::path dir = fs::temp_directory_path() / ("brisko-bizset-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  FixedClock clock{1'767'225'600'000};
  SeededRandom random{5};
  ManualTimers timers;
  // Built from the three members above, which must therefore be declared before it. The vault in
  // turn uses the store and the storage, so it comes last and is destroyed first.
  Store store{clock, random, timers};
  std::unique_ptr<DeviceStorage> storage;
  std::unique_ptr<Vault> vault;
  // Starts with the store alone; SetUp fills in the vault and storage once they exist.
  OpContext ctx{store};

  void SetUp() override {
    fs::create_directories(dir);
    storage = DeviceStorage::open((dir / "brisko.db").string()).value();
    vault = std::make_unique<Vault>(store, *storage);
    store.attachVault(vault.get());
    ctx.vault = vault.get();
    ctx.storage = storage.get();
    loadDevicePrefs(store, *storage);
    vault->checkVault();
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a half-made
    // vault.
    ASSERT_TRUE(vault->setupPin("123456", Json::object()).ok());
    ASSERT_TRUE(vault->createBusiness({{"name", "Gupta Traders"}}, false).ok());
  }
  // Runs before the members are destroyed, so the database file is removed while it is still open,
  // which POSIX systems allow.
  void TearDown() override { fs::remove_all(dir); }

  Result<Json> call(std::string_view op, Json args) { return operations().call(ctx, op, args); }
  Json profile() { return toJson(store.getState().value("business")); }
  // For calls that must succeed. A refusal is reported with the operation's name and message, and
  // the test goes on with a null value.
  Json ok(std::string_view op, Json args) {
    auto r = call(op, std::move(args));
    EXPECT_TRUE(r.ok()) << op << ": " << (r.ok() ? "" : r.error());
    return r.ok() ? r.value() : Json();
  }
  std::string refusal(std::string_view op, Json args) {
    auto r = call(op, std::move(args));
    return r.ok() ? "(accepted)" : r.error();
  }
  // The four single-bank fields of the profile, which follow the default account. The profile is
  // const here, so all four keys must already exist when this is called.
  Json bankFields() {
    const Json p = profile();
    return {p["bankName"], p["bankAccount"], p["bankIfsc"], p["bankBranch"]};
  }
};

TEST_F(BusinessSettings, EditsAreKeptInTheirStoredFormAndARenameReachesTheRegistry) {
  // The phone has 14 digits and the last two are cut; the PIN code has seven and loses its final
  // 7. The address is not in the patch: it is put together from the city and the PIN code.
  ok("setBusiness", {{{"name", "Gupta & Sons"}, {"phone", "+91 98765 43210 99"}, {"pin", "45 20 01 7"},
                      {"city", "Indore"}, {"gstin", "23aapfu 0939f1zv"}, {"smtpPass", "abcd efgh ijkl mnop"}}});
  const Json p = profile();
  EXPECT_EQ(p["phone"], "919876543210");  // digits, at most 12
  EXPECT_EQ(p["pin"], "452001");
  EXPECT_EQ(p["gstin"], "23AAPFU0939F1ZV");
  EXPECT_EQ(p["smtpPass"], "abcdefghijklmnop");
  EXPECT_EQ(p["address"], "Indore, 452001");
  EXPECT_EQ(store.getState().value("businesses")[0]["name"], "Gupta & Sons");
  // The new name survives the save and a fresh unlock.
  EXPECT_TRUE(store.flushSave());
  // ASSERT, because the profile cannot be checked if the vault fails to close or open again. The
  // save above has to come first, so that the rename is stored before the lock.
  ASSERT_TRUE(vault->lock().ok());
  ASSERT_TRUE(vault->unlock("123456").opened());
  EXPECT_EQ(profile()["name"], "Gupta & Sons");
  EXPECT_EQ(store.getState().value("businesses")[0]["name"], "Gupta & Sons");
}

// Each profile edit leaves one activity entry naming the business, with the
// old and new values of what changed and the mailbox password hidden.
TEST_F(BusinessSettings, EveryProfileEditIsRecordedInTheActivityLog) {
  ok("setBusiness", {{{"name", "Gupta & Sons"}, {"smtpPass", "abcdefghijklmnop"}}});
  ok("saveBankAccount", {{{"bankName", "HDFC"}, {"accountNumber", "5010 0012 3456"}, {"ifsc", "hdfc0001234"}}});
  const Records& logs = *store.getState().list("auditLogs");
  // Guards the two indexes below.
  ASSERT_GE(logs.size(), 2u);
  // The newest entry comes first, so the bank account saved second is at 0 and the rename at 1.
  const Value& bank = *logs[0];
  const Value& rename = *logs[1];
  EXPECT_EQ(rename["action"], "settings.business_update");
  EXPECT_EQ(rename["module"], "settings");
  EXPECT_EQ(rename["summary"], "Updated business profile: Gupta & Sons");
  EXPECT_EQ(toJson(rename["diff"]["name"]), (Json{{"old", "Gupta Traders"}, {"new", "Gupta & Sons"}}));
  EXPECT_EQ(rename["diff"]["smtpPass"]["new"], "[REDACTED]");
  // Searches the whole entry, so the password may not turn up in any other field either.
  EXPECT_EQ(toJsonText(rename).find("abcdefghijklmnop"), std::string::npos);
  EXPECT_EQ(bank["action"], "settings.business_update");
  EXPECT_TRUE(bank["diff"].contains("bankAccounts"));
  // The log holds the value as stored, in capitals, and not as it was typed. One saved account
  // changes both the list and the single-bank fields.
  EXPECT_EQ(bank["diff"]["bankIfsc"]["new"], "HDFC0001234");
}

TEST_F(BusinessSettings, AGstinIsDroppedWhenTheBusinessIsNotRegistered) {
  ok("setBusiness", {{{"gstStatus", "registered"}, {"gstin", "27AAPFU0939F1ZV"}}});
  // The patch names only the status, yet the stored GSTIN must go with it.
  ok("setBusiness", {{{"gstStatus", "unregistered"}}});
  EXPECT_EQ(profile()["gstin"], "");
  ok("setBusiness", {{{"gstin", "27AAPFU0939F1ZV"}}});  // typed while not registered
  EXPECT_EQ(profile()["gstin"], "");
  // Status and GSTIN arrive together, and the GSTIN is judged by the new status. Going by the
  // stored "unregistered" would drop it.
  ok("setBusiness", {{{"gstStatus", "unsure"}, {"gstin", "27AAPFU0939F1ZV"}}});
  EXPECT_EQ(profile()["gstin"], "27AAPFU0939F1ZV");
  // A composition dealer is registered and prints the GSTIN on his bills of supply.
  ok("setBusiness", {{{"gstStatus", "composition"}}});
  EXPECT_EQ(profile()["gstin"], "27AAPFU0939F1ZV");
}

// A GSTIN carries its state in its first two digits; when the profile names
// another state the settings say so and offer the GSTIN's, spelled as the
// settings' list spells it.
TEST_F(BusinessSettings, AGstinOfAnotherStateIsPointedOut) {
  // A null mismatch means there is nothing to point out. That covers a state that differs only in
  // capitals and outer spaces, an empty state, a GSTIN cut short, and an unregistered business,
  // whose GSTIN is dropped before it could be compared.
  const struct {
    const char* status;
    const char* gstin;
    const char* state;
    Json mismatch;
  } cases[] = {
      {"registered", "27AAPFU0939F1ZV", "Rajasthan", {{"gstinState", "Maharashtra"}, {"state", "Rajasthan"}}},
      {"composition", "27AAPFU0939F1ZV", "Rajasthan", {{"gstinState", "Maharashtra"}, {"state", "Rajasthan"}}},
      {"registered", "27AAPFU0939F1ZV", " maharashtra ", nullptr},
      {"registered", "26AAPFU0939F1ZV", "Dadra and Nagar Haveli and Daman and Diu", nullptr},  // "&" in the code table
      {"registered", "26AAPFU0939F1ZV", "Goa",
       {{"gstinState", "Dadra and Nagar Haveli and Daman and Diu"}, {"state", "Goa"}}},
      {"registered", "27AAPFU0939F1ZV", "", nullptr},
      {"registered", "27AAPF", "Rajasthan", nullptr},
      {"unregistered", "27AAPFU0939F1ZV", "Rajasthan", nullptr},
  };
  for (const auto& c : cases) {
    // Sets all three fields every time, so nothing carries over from the row before.
    ok("setBusiness", {{{"gstStatus", c.status}, {"gstin", c.gstin}, {"state", c.state}}});
    EXPECT_EQ(ok("businessSettings", Json::array())["gstinStateMismatch"], c.mismatch) << c.status << " " << c.gstin
                                                                                         << " " << c.state;
  }
}

TEST_F(BusinessSettings, AnEmailAndAPinCodeMustLookRight) {
  // "a@b" has no dot after the @, and "@shop.in" has nothing before it. Spaces around an address
  // are trimmed, but one inside is refused. For a PIN code the space goes before the digits are
  // counted, so "302 001" has its six. Empty text is allowed for both and clears the field.
  const struct {
    Json patch;
    const char* says;  // nullptr: kept
  } cases[] = {
      {{{"email", "not-an-email"}}, "Type an e-mail address like name@example.com."},
      {{{"email", "a@b"}}, "Type an e-mail address like name@example.com."},
      {{{"email", "a b@shop.in"}}, "Type an e-mail address like name@example.com."},
      {{{"email", "@shop.in"}}, "Type an e-mail address like name@example.com."},
      {{{"email", " gupta@shop.co.in "}}, nullptr},
      {{{"email", ""}}, nullptr},
      {{{"pin", "30200"}}, "A PIN code has 6 digits and does not start with 0."},
      {{{"pin", "012345"}}, "A PIN code has 6 digits and does not start with 0."},
      {{{"pin", "302 001"}}, nullptr},
      {{{"pin", ""}}, nullptr},
  };
  for (const auto& c : cases) {
    // Taken again for each row, because the accepted rows change the profile.
    const Json before = profile();
    if (c.says) {
      EXPECT_EQ(refusal("setBusiness", {c.patch}), c.says) << c.patch.dump();
      EXPECT_EQ(profile(), before) << c.patch.dump();
    } else {
      ok("setBusiness", {c.patch});
    }
  }
  // The last accepted row for each field was the empty one.
  EXPECT_EQ(profile()["email"], "");
  EXPECT_EQ(profile()["pin"], "");
  // The loop only showed that these two are accepted; here their stored form is checked.
  ok("setBusiness", {{{"email", " gupta@shop.co.in "}, {"pin", "302 001"}}});
  EXPECT_EQ(profile()["email"], "gupta@shop.co.in");
  EXPECT_EQ(profile()["pin"], "302001");
}

TEST_F(BusinessSettings, UnknownChoicesAndStaffSessionsChangeNothing) {
  const Json before = profile();
  // Each field has its own message, and a number in place of a text gets the same one as an
  // unknown word.
  const struct {
    Json patch;
    const char* says;
  } cases[] = {
      {{{"gstStatus", "maybe"}}, "Choose one of the four GST statuses."},
      {{{"sells", "rice"}}, "Choose products, services or both for what you sell."},
      {{{"mode", 3}}, "Choose offline, online or both for where you work."},
      {{{"staffMode", "crowd"}}, "Choose Individual or Team."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal("setBusiness", {c.patch}), c.says) << c.patch.dump();
  // Written directly to the store, which makes the session a staff one without adding a staff
  // member or logging in.
  store.setState({{"session", Field::of(Json{{"kind", "staff"}, {"staffId", "st_1"}})}});
  // Every settings page is the owner's: a staff session changes and reads none of them.
  const struct {
    const char* op;
    Json args;
  } ownersOnly[] = {
      {"setBusiness", {{{"name", "Taken over"}}}},
      {"businessSettings", Json::array()},
      {"saveBankAccount", {{{"bankName", "HDFC"}, {"accountNumber", "5010"}, {"ifsc", "HDFC0001234"}}}},
      {"deleteBankAccount", {"default_legacy"}},
      {"setDefaultBankAccount", {"default_legacy"}},
      {"addBranch", {{{"name", "Godown 2"}}}},
      {"deleteBranch", {"br_1"}},
      {"setTeamMode", {"individual"}},
  };
  // No branch or bank account has been added, yet the answer is about the owner and not the false
  // that an unknown id gets elsewhere. The session is checked before the id is looked up.
  for (const auto& c : ownersOnly) EXPECT_EQ(refusal(c.op, c.args), "Only the owner can do this.") << c.op;
  // Covers both tables: neither the bad choices nor the staff calls left a trace.
  EXPECT_EQ(profile(), before);
  // The overview still answers a staff session and tells it that it is not the owner's.
  EXPECT_EQ(ok("settingsOverview", Json::array())["owner"], false);
  // Comes last, since after this every call meets the lock.
  ASSERT_TRUE(vault->lock().ok());
  EXPECT_EQ(refusal("setBusiness", {{{"name", "Locked"}}}), "The business is locked.");
}

TEST_F(BusinessSettings, BankAccountsCheckInOrderAndKeepExactlyOneDefault) {
  // The first row leaves all three fields blank and the second leaves two, yet only the first
  // missing one is named. "hdfc 00" has six characters once its space is gone, too few for an IFSC
  // code.
  const struct {
    Json input;
    const char* says;
  } refusals[] = {
      {{{"bankName", " "}, {"accountNumber", ""}, {"ifsc", ""}}, "Please enter the bank name."},
      {{{"bankName", "HDFC"}, {"accountNumber", "  "}, {"ifsc", ""}}, "Please enter the account number."},
      {{{"bankName", "HDFC"}, {"accountNumber", "5010"}, {"ifsc", " "}}, "Please enter the IFSC code."},
      {{{"bankName", "HDFC"}, {"accountNumber", "5010"}, {"ifsc", "hdfc 00"}},
       "IFSC code is invalid (usually 11 characters, e.g. HDFC0001234)."},
  };
  for (const auto& r : refusals) EXPECT_EQ(refusal("saveBankAccount", {r.input}), r.says) << r.input.dump();
  // A refused account does not even create an empty list.
  EXPECT_FALSE(profile().contains("bankAccounts"));

  // The first account is the default even unticked; spaces leave the number and IFSC.
  const std::string hdfc =
      ok("saveBankAccount", {{{"bankName", "HDFC Bank"}, {"accountNumber", "5010 0012 3456"}, {"ifsc", "hdfc 0001234"},
                              {"branch", "Vijay Nagar"}}});
  EXPECT_EQ(hdfc.substr(0, 5), "bank_");
  // The default account is copied into the single-bank fields, with spaces removed and the IFSC in
  // capitals.
  EXPECT_EQ(bankFields(), (Json{"HDFC Bank", "501000123456", "HDFC0001234", "Vijay Nagar"}));
  // A second one ticked as default takes over.
  const std::string sbi =
      ok("saveBankAccount", {{{"bankName", "SBI"}, {"accountNumber", "3344"}, {"ifsc", "SBIN0000123"}, {"isDefault", true}}});
  // Collects every account marked as default, so comparing it with a list of one id checks both
  // which account it is and that there is no second.
  auto defaults = [&] {
    std::vector<std::string> out;
    // Kept in a named variable, because looping over part of a temporary would leave the loop
    // reading freed memory.
    const Json p = profile();
    for (const Json& a : p["bankAccounts"])
      if (a["isDefault"] == true) out.push_back(a["id"]);
    return out;
  };
  // Ticking the new account must also have cleared the mark on the old one.
  EXPECT_EQ(defaults(), std::vector<std::string>{sbi});
  EXPECT_EQ(bankFields()[0], "SBI");
  ok("setDefaultBankAccount", {hdfc});
  EXPECT_EQ(defaults(), std::vector<std::string>{hdfc});
  // Editing the default without the tick keeps it the default.
  ok("saveBankAccount", {{{"id", hdfc}, {"bankName", "HDFC Bank Ltd"}, {"accountNumber", "501000123456"}, {"ifsc", "HDFC0001234"}}});
  EXPECT_EQ(defaults(), std::vector<std::string>{hdfc});
  EXPECT_EQ(bankFields()[0], "HDFC Bank Ltd");
  // Deleting the default makes the first remaining one the default.
  EXPECT_EQ(ok("deleteBankAccount", {hdfc}), true);
  EXPECT_EQ(defaults(), std::vector<std::string>{sbi});
  // An unknown id is answered with false and is not an error.
  EXPECT_EQ(ok("deleteBankAccount", {"bank_nope"}), false);
  // Deleting the only one leaves no default and empty single-bank fields.
  EXPECT_EQ(ok("deleteBankAccount", {sbi}), true);
  EXPECT_EQ(profile()["bankAccounts"], Json::array());
  // The fields are emptied along with the list, so the deleted bank's details do not stay behind.
  EXPECT_EQ(bankFields(), (Json{"", "", "", ""}));
}

TEST_F(BusinessSettings, OlderSingleBankFieldsReadAsOneDefaultAccount) {
  // Fills only the single-bank fields and leaves the list of accounts out.
  ok("setBusiness", {{{"legalName", "Gupta Traders Pvt Ltd"}, {"bankName", "ICICI"}, {"bankAccount", "0077"},
                      {"bankIfsc", "ICIC0000077"}, {"bankBranch", "MG Road"}}});
  const Json view = ok("businessSettings", Json::array());
  ASSERT_EQ(view["bankAccounts"].size(), 1u);
  // The view makes an account out of those fields, with a fixed id and the legal name as its
  // holder.
  EXPECT_EQ(view["bankAccounts"][0]["id"], "default_legacy");
  EXPECT_EQ(view["bankAccounts"][0]["accountHolder"], "Gupta Traders Pvt Ltd");
  EXPECT_EQ(view["bankAccounts"][0]["isDefault"], true);
  // A second account joins the legacy one, which stays the default.
  ok("saveBankAccount", {{{"bankName", "Axis"}, {"accountNumber", "12"}, {"ifsc", "UTIB0000012"}}});
  // Saving the second account writes the older one into the stored list too, ahead of the new one.
  // Without that its details would be lost once the list is in use.
  ASSERT_EQ(profile()["bankAccounts"].size(), 2u);
  EXPECT_EQ(profile()["bankAccounts"][0]["id"], "default_legacy");
  // The new account came without a tick, so the single-bank fields still show the first bank.
  EXPECT_EQ(bankFields()[0], "ICICI");
}

TEST_F(BusinessSettings, BranchesNeedANameAndGetTheirOwnIds) {
  // A name of spaces counts as missing, even when other details are given.
  EXPECT_EQ(refusal("addBranch", {{{"name", "  "}, {"city", "Pune"}}}), "Please enter the branch name.");
  const std::string id = ok("addBranch", {{{"name", "Godown 2"}, {"phone", "98-765"}, {"pin", "411001x"}}});
  // "br_" + time in base 36 + 4 random characters.
  EXPECT_EQ(id.rfind("br_", 0), 0u);
  // The search starts after the prefix, so the id holds no further underscore.
  EXPECT_EQ(id.find('_', 3), std::string::npos);
  // Eight characters for the time: the fixed clock's 1.767 x 10^12 lies between 36^7, about 7.8 x
  // 10^10, and 36^8, about 2.8 x 10^12.
  EXPECT_EQ(id.size(), 3 + 8 + 4u);
  EXPECT_EQ(profile()["branches"][0]["phone"], "98765");
  EXPECT_EQ(profile()["branches"][0]["pin"], "411001");
  EXPECT_EQ(ok("deleteBranch", {"br_none"}), false);
  EXPECT_EQ(ok("deleteBranch", {id}), true);
  EXPECT_EQ(profile()["branches"], Json::array());
}

TEST_F(BusinessSettings, SwitchingToTeamBringsTheStaffScreensBackIntoTheMenu) {
  // Both preferences are JSON lists kept as text. Team mode takes staff, salary and attendance out
  // of the hidden list and leaves orders there. If staff is missing from the order it goes right
  // after invoices, or to the end when invoices is not listed, as in the third row.
  const struct {
    const char* hidden;
    const char* order;
    const char* hiddenAfter;
    const char* orderAfter;
  } cases[] = {
      {R"(["/staff","/orders","/salary","/attendance"])", R"(["/","/invoices","/attendance","/salary"])",
       R"(["/orders"])", R"(["/","/invoices","/staff","/attendance","/salary"])"},
      {R"([])", R"(["/","/invoices","/reports"])", R"([])", R"(["/","/invoices","/staff","/reports"])"},
      {R"([])", R"(["/","/reports"])", R"([])", R"(["/","/reports","/staff"])"},
      // Already there: nothing moves.
      {R"([])", R"(["/staff","/"])", R"([])", R"(["/staff","/"])"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(setDevicePref(store, storage.get(), prefkeys::kNavHidden, c.hidden).ok());
    ASSERT_TRUE(setDevicePref(store, storage.get(), prefkeys::kNavOrder, c.order).ok());
    // Going to individual first makes the next call a real switch in every round.
    ok("setTeamMode", {"individual"});
    EXPECT_EQ(profile()["staffMode"], "individual");
    // Compared as raw text, since this step must not rewrite the preference at all.
    EXPECT_EQ(devicePref(store, prefkeys::kNavHidden), c.hidden);  // going solo leaves the menu alone
    ok("setTeamMode", {"team"});
    EXPECT_EQ(profile()["staffMode"], "team");
    // Compared after parsing, so the spacing of the rewritten list does not matter.
    EXPECT_EQ(parseJson(devicePref(store, prefkeys::kNavHidden)).value(), parseJson(c.hiddenAfter).value()) << c.hidden;
    EXPECT_EQ(parseJson(devicePref(store, prefkeys::kNavOrder)).value(), parseJson(c.orderAfter).value()) << c.order;
  }
  EXPECT_EQ(refusal("setTeamMode", {"crowd"}), "Choose Individual or Team.");
}

TEST_F(BusinessSettings, TheSettingsViewNeverGivesBackTheMailboxPassword) {
  // The user name has outer spaces and the password an inner one; both are stored without them.
  ok("setBusiness", {{{"smtpUser", " shop@gmail.com "}, {"smtpPass", "abcd efgh"}, {"upiId", "gupta@okaxis"},
                      {"upiName", "Gupta & Sons"}}});
  const Json view = ok("businessSettings", Json::array());
  EXPECT_FALSE(view["profile"].contains("smtpPass"));
  // Looks for the stored form, without the space, anywhere in the view.
  EXPECT_EQ(view.dump().find("abcdefgh"), std::string::npos);
  // The page learns only that a password is set.
  EXPECT_EQ(view["smtpPassSet"], true);
  EXPECT_EQ(view["mail"], (Json{{"linked", true}, {"sending", true}, {"sender", "shop@gmail.com"}}));
  // The & in the name must be written as %26, or it would end the pn parameter early; @ and the
  // spaces are encoded as well.
  EXPECT_EQ(view["upiPayload"], "upi://pay?pa=gupta%40okaxis&pn=Gupta%20%26%20Sons&cu=INR");
  EXPECT_EQ(view["states"].size(), 36u);
  ok("setBusiness", {{{"smtpPass", "short"}}});
  // With "short" as the password the mailbox no longer counts as linked, although the user name is
  // still there.
  EXPECT_EQ(ok("businessSettings", Json::array())["mail"]["linked"], false);
}

TEST(UpiPayload, NameFallsBackToTheBusinessThenMerchant) {
  EXPECT_EQ(upiPayload("a@b", "", "Sharma Store"), "upi://pay?pa=a%40b&pn=Sharma%20Store&cu=INR");
  // A name of one space counts as no name, and with no business name either the text falls back to
  // Merchant.
  EXPECT_EQ(upiPayload("a@b", " ", ""), "upi://pay?pa=a%40b&pn=Merchant&cu=INR");
  // Without a UPI ID there is nothing to pay to, so the result is empty whatever the names are.
  EXPECT_EQ(upiPayload("  ", "X", "Y"), "");
}

}  // namespace
}  // namespace brisko
