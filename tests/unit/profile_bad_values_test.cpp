// The business profile takes only its own fields, each within its limits:
// settings edits, a new business's profile, bank accounts and branches on a
// real vault. A refusal names the field and changes nothing; what the wizard
// and the settings page send still goes through, and fields a stored
// profile already holds stay.
#include <gtest/gtest.h>

#include "core/store.hpp"
#include "core/vault/vault.hpp"
#include "device_fixture.hpp"
#include "vault_device.hpp"

namespace brisko {
namespace {

// Sends bad and good profile values through the registry's operations against a real vault in a
// test folder. SetUp opens the device, points an OpContext at it and sets a PIN, after which call
// and refusal run operations by name. The first test snapshots the profile and the list of
// businesses, runs a table of refusals and compares both at the end. The second follows a good
// profile from the wizard's form to a created business and then edits it.
struct ProfileBadValues : FolderTest {
  std::unique_ptr<VaultDevice> d;
  // Carries raw pointers into d, so d has to outlive it. Members are destroyed in reverse order of
  // declaration, which puts ctx first.
  std::unique_ptr<OpContext> ctx;

  void SetUp() override {
    // Overriding SetUp replaces the base one, so it is called by hand, before dir is used.
    FolderTest::SetUp();
    d = std::make_unique<VaultDevice>(dir / "brisko.db");
    ctx = std::make_unique<OpContext>(OpContext{d->store, d->vault.get(), d->storage.get()});
    ASSERT_TRUE(d->vault->setupPin("123456", {{"name", "Gupta Traders"}}).ok());
  }
  Result<Json> call(std::string_view op, Json args) { return operations().call(*ctx, op, args); }
  Json profile() const { return toJson(d->state().value("business")); }
  // An accepted call gives "(accepted)", so a table row that expected a refusal fails with
  // readable text instead of asking a successful result for its error.
  std::string refusal(std::string_view op, Json args) {
    auto r = call(op, std::move(args));
    return r.ok() ? "(accepted)" : r.error();
  }
};

TEST_F(ProfileBadValues, FieldsTheProfileDoesNotHaveAndValuesBeyondTheirLimitsAreRefused) {
  const std::string tenMegabytes(10'000'000, 'x');
  // args is the list of an operation's arguments, so a patch sits one brace level deeper than its
  // fields, and createBusiness has a second argument after it. The lengths 121 and 81 are one past
  // their limits. The address passes its length of 13 to std::string, because otherwise the text
  // would end at the embedded zero character. In the second row a good name travels with an
  // unknown field, and neither may be saved.
  const struct {
    const char* op;
    Json args;
    std::string says;
  } cases[] = {
      {"setBusiness", {{{"isAdmin", true}}}, "The business has no detail \"isAdmin\"."},
      {"setBusiness", {{{"name", "Gupta & Sons"}, {"notes", tenMegabytes}}}, "The business has no detail \"notes\"."},
      {"setBusiness", {{{"name", std::string(121, 'n')}}}, "Business name must be text of at most 120 characters."},
      {"setBusiness", {{{"owner", tenMegabytes}}}, "Owner's name must be text of at most 80 characters."},
      {"setBusiness", {{{"email", 5}}}, "E-mail must be text."},
      {"setBusiness", {{{"address", std::string("12 Mandi\0Road", 13)}}}, "Address cannot hold control characters."},
      {"setBusiness", {{{"logo", "javascript:alert(1)"}}}, "Logo: choose a PNG, JPEG or WebP picture."},
      {"setBusiness", {{{"qrImage", "data:image/png;base64," + std::string(2'000'000, 'A')}}},
       "QR picture must be text of at most 20,00,000 characters."},
      {"setBusiness", {{{"dialCode", "+999"}}}, "Pick a country code from the list."},
      {"setBusiness", {{{"workshop", "casino"}}}, "Pick a kind of business from the list."},
      {"setBusiness", {{{"sells", nullptr}}}, "Choose products, services or both for what you sell."},
      {"setBusiness", {{{"branches", Json::array()}}}, "Branches are added and removed one at a time."},
      {"setBusiness", {{{"counterGodownId", "gd_1"}}}, "The counter's godown is chosen with the godowns."},
      {"saveBankAccount", {{{"bankName", std::string(81, 'b')}, {"accountNumber", "5010"}, {"ifsc", "HDFC0001234"}}},
       "Bank name must be text of at most 80 characters."},
      {"saveBankAccount", {{{"bankName", "HDFC"}, {"accountNumber", "5010"}, {"ifsc", "HDFC0001234"}, {"upiId", 7}}},
       "UPI ID must be text of at most 80 characters."},
      {"addBranch", {{{"name", "Godown 2"}, {"landmark", tenMegabytes}}}, "Landmark must be text of at most 120 characters."},
      {"createBusiness", {{{"name", "Second Shop"}, {"notes", tenMegabytes}}, false},
       "The business has no detail \"notes\"."},
      {"createBusiness", {{{"name", "Second Shop"}, {"branches", {{{"name", "Back"}}}}}, false},
       "Branches are added and removed one at a time."},
      {"createBusiness", {{{"name", tenMegabytes}}, false}, "Business name must be text of at most 120 characters."},
  };
  const Json before = profile();
  // Kept apart from the profile, because a createBusiness that went through would show in this
  // list.
  const Json businesses = toJson(d->state().value("businesses"));
  // The arguments are cut to 200 characters because some hold ten million.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.op, c.args), c.says) << c.op << " " << c.args.dump().substr(0, 200);
  EXPECT_EQ(profile(), before);
  EXPECT_EQ(toJson(d->state().value("businesses")), businesses);
}

TEST_F(ProfileBadValues, TheWizardsProfileAndTheSettingsEditsStillGoThroughAndOlderFieldsStay) {
  // The form has its own field names, such as bizName and addr; onboardingProfile turns them into
  // a profile that createBusiness must accept as it is.
  const Json form = {{"first", "Ramesh"}, {"last", "Gupta"}, {"bizName", "Gupta Traders"}, {"phone", "+91 98765 43210"},
                     {"addr", "12 Mandi Road"}, {"city", "Indore"}, {"pin", "452001"}, {"gstStatus", "registered"},
                     {"gstin", "23aapfu0939f1zv"}, {"upiId", "gupta@okaxis"}, {"logo", "data:image/png;base64,iVBOR"}};
  auto wizard = call("onboardingProfile", {form});
  ASSERT_TRUE(wizard.ok());
  auto made = call("createBusiness", {wizard.value(), false});
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(profile()["gstin"], "23AAPFU0939F1ZV");
  EXPECT_EQ(profile()["branches"], Json::array());

  // A profile an older version stored, with fields this one no longer offers.
  Json stored = profile();
  // These two fields are put straight into the store, past the checks setBusiness makes on a
  // patch.
  stored["securityQuestion"] = "First school?";
  stored["jewellery"] = {{"rates", {{{"metal", "gold"}, {"rate", 7000}}}}};
  d->store.setState({{"business", Field::of(stored)}});
  // Only the fields in the patch are judged, so older fields in the stored profile do not block
  // the edit. Null is accepted here for a text, while the table above refuses it for a choice such
  // as sells.
  ASSERT_TRUE(call("setBusiness", {{{"website", "https://gupta.example"}, {"email", nullptr}, {"phone", "98-765"}}}).ok());
  EXPECT_EQ(profile()["website"], "https://gupta.example");
  EXPECT_EQ(profile()["email"], "");  // null clears a text
  EXPECT_EQ(profile()["phone"], "98765");
  EXPECT_EQ(profile()["securityQuestion"], "First school?");
  EXPECT_EQ(profile()["jewellery"], stored["jewellery"]);
}

}  // namespace
}  // namespace brisko
