// Onboarding: workshops from business types, layouts, the wizard's step
// checks, the profile it builds, and its draft on the device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "platform/storage/device_storage.hpp"
#include "profile/onboarding.hpp"
#include "profile/workshops.hpp"
#include "shell/device_prefs.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

// These tests check onboarding from its pure functions up to the stored draft. The workshop and
// template lookups come first, followed by the wizard functions, which take a form as JSON and,
// for drafts, the time as a plain argument, so neither needs a store or a clock. Only the last two
// tests go through the operation registry, with a real database file in a temporary directory.
// Most tests walk a table of cases and print the failing input.
TEST(Workshops, ATypeMapsToItsWorkshopByTheFirstRuleThatMatches) {
  const struct {
    const char* type;
    const char* workshop;
  } cases[] = {
      {"Dental Clinic", "clinic"},
      {"Gems & Jewellery", "jewellery"},
      {"Kirana", "retail"},
      {"Wholesaler / Distributor", "retail"},
      {"", "retail"},
      {"HOTEL & Lodge", "restaurant"},
      // Restaurant words come before clinic words: a health-food cafe is a restaurant.
      {"Health food cafe", "restaurant"},
      {"Hair & Beauty Parlour", "salon"},
      {"Gold loan and pawn", "jewellery"},
      {"Tuition classes", "coaching"},  // coaching is tried before school
      {"Public School", "school"},
      {"Wedding Video Studio", "agency"},
      {"Customer service centre", "agency"},
      // A type named in a template's list, whatever its case.
      {"cloud kitchen", "restaurant"},
      {"nursing home", "clinic"},
  };
  // A blank type is a valid input and gives retail, so the lookup needs no separate error path.
  // The streamed type names the row that failed, since every row shares this one line.
  for (const auto& c : cases) EXPECT_EQ(workshopForType(c.type), c.workshop) << c.type;
}

TEST(Workshops, LayoutAndJewelleryFollowWorkshopThenTypeThenConfiguration) {
  // The two answers are independent: "Bullion trader" counts as jewellery yet keeps the default
  // layout, while "Silver ornaments" under the restaurant workshop gets both. Stored rates alone
  // also make a Kirana a jewellery business, but empty rate and purity lists do not.
  const struct {
    const char* profile;
    const char* layout;
    bool jewellery;
  } cases[] = {
      {R"({"workshop":"retail","type":"Wholesaler / Distributor"})", "default", false},
      {R"({"workshop":"clinic","type":"Kirana"})", "clinic", false},
      // The workshop is not a layout of its own: the type decides.
      {R"({"workshop":"restaurant","type":"Silver ornaments"})", "jewellery", true},
      {R"({"type":"Bullion trader"})", "default", true},
      {R"({"type":"Kirana","jewellery":{"rates":[{"metal":"Gold","rate":7000}]}})", "default", true},
      {R"({"type":"Kirana","jewellery":{"rates":[],"purities":[]}})", "default", false},
      {R"({"workshop":"coaching"})", "coaching", false},
      {R"({})", "default", false},
  };
  // The page asks about the profile it edits, the screens about the stored one: both read alike.
  for (const auto& c : cases) {
    const Json p = parseJson(c.profile).value();
    EXPECT_EQ(layoutFor(p), c.layout) << c.profile;
    EXPECT_EQ(isJewelleryBiz(p), c.jewellery) << c.profile;
    // The same text is parsed a second time into the record form the store holds, because
    // layoutFor and isJewelleryBiz accept both forms and must not drift apart.
    const RecordPtr stored = parseRecord(c.profile).value();
    EXPECT_EQ(layoutFor(*stored), c.layout) << c.profile;
    EXPECT_EQ(isJewelleryBiz(*stored), c.jewellery) << c.profile;
  }
}

TEST(Workshops, EveryBuiltInTemplateIsCompleteAndAnUnknownIdGivesRetail) {
  for (auto id : WORKSHOP_IDS) {
    // The template is bound as const, so looking up a key cannot quietly add it and make a later
    // check pass.
    const Json& t = bundledTemplate(id);
    EXPECT_EQ(t["id"], std::string(id));
    for (const char* key : {"name", "tagline"}) EXPECT_FALSE(textField(t, key).empty()) << id << " " << key;
    for (const char* key : {"items", "addItem", "stock"}) EXPECT_TRUE(t["labels"][key].is_string()) << id;
    // An empty list fails here just as a null value does, so a template must have at least one
    // module, one type and one feature.
    for (const char* key : {"modules", "forTypes", "features"}) EXPECT_FALSE(t[key].empty()) << id << " " << key;
  }
  EXPECT_EQ(bundledTemplate("clinic")["labels"]["addItem"], "Register patient");
  // The caller gets a full template even for an id that does not exist, so it has no null case to
  // handle.
  EXPECT_EQ(bundledTemplate("nope")["id"], "retail");
  EXPECT_TRUE(bundledTemplate("restaurant").contains("recipeUnits"));
  EXPECT_TRUE(bundledTemplate("agency").contains("skillLevels"));
}

TEST(WizardProfile, AnEmptyFormStillMakesAUsableBusiness) {
  const Json p = wizardProfile(Json::object());
  EXPECT_EQ(p["name"], "My Business");
  EXPECT_EQ(p["owner"], "Owner");
  // The country stands in as the address only when no address part was given. The full form in the
  // next test gets its address without "India" at the end.
  EXPECT_EQ(p["address"], "India");
  // The UPI name follows the business name, including its fallback, so the two agree even when
  // nothing was typed.
  EXPECT_EQ(p["upiName"], "My Business");
  for (const char* absent : {"addrLine", "city", "state", "pin", "gstin", "logo", "signatureImage"})
    EXPECT_FALSE(p.contains(absent)) << absent;
  EXPECT_EQ(p["gstStatus"], "registered");
  EXPECT_EQ(p["staffMode"], "team");  // "1–5 staff" is the preset
}

TEST(WizardProfile, AFullFormGivesTheWholesaleProfile) {
  // The values are untidy on purpose: outer spaces, a phone number with a plus, a space and a
  // dash, and a lower-case GSTIN with a gap. No business type is given, so the one expected below
  // is the preset.
  const Json form = {{"first", "  Ramesh "},  {"last", "Gupta"},          {"bizName", " Gupta Traders "},
                     {"staff", "solo"},       {"phone", "+91 98765-43210"}, {"email", " ramesh@example.in "},
                     {"addr", "12 Mandi Road"}, {"pin", "452001"},         {"city", "Indore"},
                     {"state", "Madhya Pradesh"}, {"gstStatus", "unsure"}, {"gstin", "23aapfu 0939f1zv"},
                     {"upiId", "gupta@okaxis"}, {"logo", "data:image/png;base64,AAAA"},
                     {"signature", "javascript:alert(1)"}};
  const Json p = wizardProfile(form);
  // Traced through: "+91 98765-43210" is reduced to its digits, 919876543210, and "23aapfu
  // 0939f1zv" loses its gap and becomes upper case. The address joins street, city, state and PIN
  // in that order, and "solo" turns into the individual staff mode.
  const Json want = {{"app", "brisko"},
                     {"name", "Gupta Traders"},
                     {"owner", "Ramesh Gupta"},
                     {"type", "Wholesaler / Distributor"},
                     {"sells", "products"},
                     {"mode", "both"},
                     {"dialCode", "+91"},
                     {"phone", "919876543210"},
                     {"email", "ramesh@example.in"},
                     {"address", "12 Mandi Road, Indore, Madhya Pradesh, 452001"},
                     {"addrLine", "12 Mandi Road"},
                     {"city", "Indore"},
                     {"state", "Madhya Pradesh"},
                     {"pin", "452001"},
                     {"country", "India"},
                     {"currency", "INR"},
                     {"workshop", "retail"},
                     {"staffMode", "individual"},
                     {"gstStatus", "unsure"},
                     {"gstin", "23AAPFU0939F1ZV"},
                     {"logo", "data:image/png;base64,AAAA"},
                     // Only image data is taken as a picture.
                     {"upiId", "gupta@okaxis"},
                     {"upiName", "Gupta Traders"},
                     {"qrImage", ""},
                     {"branches", Json::array()}};
  // The whole objects are compared, so an extra field fails as surely as a missing one. This is
  // what proves the script address given as a signature left no signatureImage behind.
  EXPECT_EQ(p, want);
}

TEST(WizardProfile, AGstinIsKeptOnlyForRegisteredAndUnsure) {
  for (const char* status : {"registered", "unregistered", "composition", "unsure"}) {
    // The GSTIN is well formed in every round, so only the status can decide whether it is kept.
    const Json p = wizardProfile({{"gstStatus", status}, {"gstin", "27AAPFU0939F1ZV"}});
    const bool kept = std::string(status) != "unregistered";  // composition dealers have a GSTIN too
    EXPECT_EQ(p.contains("gstin"), kept) << status;
    EXPECT_EQ(p["gstStatus"], status);
  }
}

TEST(WizardSteps, NamesNeedTwoLettersAndAWrongGstinHoldsTheTaxStep) {
  const struct {
    const char* step;
    Json form;
    const char* field;  // null: the step may be left
  } cases[] = {
      {"you", {{"first", "R"}}, "first"},
      {"you", {{"first", " 7 "}}, "first"},
      {"you", {{"first", "Ra"}}, nullptr},
      {"you", {{"first", "रमेश"}}, nullptr},
      {"biz", {{"bizName", "A1"}}, "bizName"},
      {"biz", {{"bizName", "AB"}}, nullptr},
      {"contact", Json::object(), nullptr},
      {"contact", {{"email", "not-an-email"}}, "email"},
      {"contact", {{"email", "ram@shop.in"}, {"pin", "30200"}}, "pin"},
      {"contact", {{"email", "ram@shop.in"}, {"pin", "302001"}}, nullptr},
      {"tax", {{"gstStatus", "composition"}, {"gstin", "27AAPFU0939F1ZX"}}, "gstin"},
      {"tax", {{"gstStatus", "registered"}, {"gstin", "27AAPFU0939F1ZX"}}, "gstin"},
      {"tax", {{"gstStatus", "registered"}, {"gstin", "27aapfu0939f1zv"}}, nullptr},
      {"tax", {{"gstStatus", "registered"}, {"gstin", ""}}, nullptr},
      // Not registered: the field is not shown and nothing typed earlier is kept.
      {"tax", {{"gstStatus", "unregistered"}, {"gstin", "junk"}}, nullptr},
  };
  for (const auto& c : cases) {
    // The answer is null when the step may be left. Otherwise it is an object whose "field" names
    // the input at fault and whose "error" is the sentence to show.
    const Json e = wizardStepError(c.step, c.form);
    // Letters are counted, not characters: "A1" has one letter and is held, "AB" passes, and so
    // does a name in Devanagari. A GSTIN may be left blank, but one ending in X instead of V is
    // held although its length is right.
    if (!c.field) {
      EXPECT_TRUE(e.is_null()) << c.step << " " << c.form.dump();
      continue;
    }
    // A null answer ends the test here, because the next line can only look up "field" in an
    // object.
    ASSERT_TRUE(e.is_object()) << c.step << " " << c.form.dump();
    EXPECT_EQ(e["field"], c.field);
  }
  EXPECT_EQ(wizardStepError("you", Json::object())["error"], "Please enter at least 2 letters.");
  // The form carries no GST status, yet the number is still checked, in line with the preset
  // status being registered.
  EXPECT_EQ(wizardStepError("tax", {{"gstin", "27AAPFU0939F1ZX"}})["error"],
            "This GSTIN does not look right. Check all 15 characters.");
}

TEST(WizardDraft, ResumesWithinSevenDaysOnly) {
  const int64_t at = 1'767'225'600'000;
  const std::string text = wizardDraftText(at, "contact", {{"bizName", "Gupta Traders"}});
  const struct {
    int64_t age;
    bool resumes;
  } cases[] = {{0, true}, {kDraftMaxAgeMs - 1, true}, {kDraftMaxAgeMs, false}, {8 * 86'400'000LL, false}, {-1000, false}};
  for (const auto& c : cases) {
    // The text stays the same and only the reading time moves. The limit itself is already too
    // old, one millisecond less still resumes, and a draft dated after the present, as when the
    // clock was set back, is refused.
    auto d = readWizardDraft(text, at + c.age);
    EXPECT_EQ(d.has_value(), c.resumes) << c.age;
    if (d) {
      // The saved time is not handed back, only the step and the form. The extra parentheses keep
      // the macro from splitting its argument at the commas inside the braces.
      EXPECT_EQ(*d, (Json{{"step", "contact"}, {"form", {{"bizName", "Gupta Traders"}}}}));
    }
  }
  for (const char* broken : {"", "{", "[]", R"({"at":"x","form":{}})", R"({"at":1767225600000})"})
    EXPECT_FALSE(readWizardDraft(broken, at).has_value()) << broken;
  // An unknown step starts the wizard from the beginning with the form kept.
  EXPECT_EQ((*readWizardDraft(wizardDraftText(at, "nowhere", {{"first", "Ra"}}), at))["step"], "you");
  // The form comes back as the wizard keeps it: its own fields, as text, and
  // only the choices it offers, whatever else the stored draft holds.
  const Json stored = {{"first", "Ra"},        {"staff", "crowd"},   {"gstStatus", "unsure"}, {"pin", 411001},
                       {"bizName", "Rao & Co"}, {"password", "x"},   {"logo", nullptr}};
  // Three fields remain of seven: "crowd" is not a staff choice, the PIN is a number instead of
  // text, "password" is not a wizard field, and the logo is null.
  EXPECT_EQ((*readWizardDraft(wizardDraftText(at, "tax", stored), at))["form"],
            (Json{{"first", "Ra"}, {"bizName", "Rao & Co"}, {"gstStatus", "unsure"}}));
}

struct WizardOnDevice : ::testing::Test {
  // The process id and the test's name make the directory unique, so tests running at the same
  // time never share a database. The name can be read here because the fixture is built while its
  // test is already current.
  fs::path dir = fs::temp_directory_path() / ("brisko-wizard-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  // The test body's storage objects are local to it and so are gone before the directory is
  // removed.
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(WizardOnDevice, ADraftSurvivesARestartAndAnEightDayOldOneStartsAgain) {
  FixedClock clock{1'767'225'600'000};
  SeededRandom random{3};
  const auto file = (dir / "brisko.db").string();
  {
    // Everything declared in this block is destroyed at its closing brace, as when the program
    // exits. Only the file, the clock and the random source live on.
    ManualTimers timers;
    Store store{clock, random, timers};
    auto storage = DeviceStorage::open(file).value();
    loadDevicePrefs(store, *storage);
    OpContext ctx{store, nullptr, storage.get()};
    EXPECT_EQ(operations().call(ctx, "onboardingStart", Json::array()).value(),
              (Json{{"step", "you"}, {"form", Json::object()}, {"resumed", false}}));
    ASSERT_TRUE(operations().call(ctx, "saveOnboardingDraft", {"biz", {{"bizName", "Sharma"}}}).ok());
  }
  // Each call is a fresh start on the same file, with a new store and a newly opened storage, so
  // whatever it answers must have come from the disk. The answer is returned by value and outlives
  // both.
  const auto start = [&]() {
    ManualTimers timers;
    Store store{clock, random, timers};
    auto storage = DeviceStorage::open(file).value();
    loadDevicePrefs(store, *storage);
    OpContext ctx{store, nullptr, storage.get()};
    return operations().call(ctx, "onboardingStart", Json::array()).value();
  };
  clock.advance(6 * 86'400'000LL);
  EXPECT_EQ(start(), (Json{{"step", "biz"}, {"form", {{"bizName", "Sharma"}}}, {"resumed", true}}));
  // The draft is now 6 + 2 = 8 days old. It was resumed two days ago, so this also shows that
  // resuming does not renew its age.
  clock.advance(2 * 86'400'000LL);
  EXPECT_EQ(start()["step"], "you");
  EXPECT_EQ(start()["form"], Json::object());
  // The stale draft is gone from the device, not just skipped.
  auto storage = DeviceStorage::open(file).value();
  EXPECT_FALSE(storage->getKv(prefkeys::kOnboardingDraft).has_value());
}

TEST_F(WizardOnDevice, TheSignedInAccountFillsTheFirstStep) {
  ManualTimers timers;
  Store store{systemClock(), systemRandom(), timers};
  auto storage = DeviceStorage::open((dir / "brisko.db").string()).value();
  OpContext ctx{store, nullptr, storage.get()};
  // The account has to be in the store before the wizard starts. The first word of the name
  // becomes the first name and the rest the last name, with the doubled space between them
  // dropped.
  store.setState({{"user", Field::of(Json{{"uid", "u1"}, {"name", "Anita  Rao Desai"}, {"email", "anita@example.in"}})}});
  EXPECT_EQ(operations().call(ctx, "onboardingStart", Json::array()).value()["form"],
            (Json{{"first", "Anita"}, {"last", "Rao Desai"}, {"email", "anita@example.in"}}));
}

}  // namespace
}  // namespace brisko
