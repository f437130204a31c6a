// The buyers of bills made before parties were kept become parties once per
// business, when the owner opens it: the step the vault runs after opening a
// business, on a store holding old bills and no parties.
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/records.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

// A list field of the business, as the vault loads one.
Field listOf(const Json& records) {
  Records out;
  for (const Json& r : records) out.push_back(makeRecord(r));
  return Field::of(makeList(std::move(out)));
}

struct BuyersImport : PageOnOpenBusiness {
  BuyersImport() : PageOnOpenBusiness(31) {
    store.setOpenSteps(operations().businessOpenSteps());
    store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}})},
                    {"sales", listOf(Json::array({
                                  {{"id", "s3"}, {"date", "2025-03-02"}, {"customer", "Ravi Kumar"}, {"custPhone", "98765 43210"}},
                                  {{"id", "s2"}, {"date", "2025-01-20"}, {"customer", "Walk-in"}},
                                  {{"id", "s1"}, {"date", "2025-01-05"}, {"customer", "ravi kumar"}, {"custPhone", "+91 9876543210"}},
                              }))},
                    {"jewellerySales", listOf(Json::array({{{"id", "j1"}, {"date", "2025-02-10"}, {"customer", "Meena Devi"}}}))}});
  }
  // What happens when the vault has opened the business.
  void opened() {
    store.businessOpened();
    timers.advance(0);
  }
  Json contacts() const {
    Json out = Json::array();
    for (const auto& c : *store.getState().list("contacts")) out.push_back(toJson(*c));
    return out;
  }
  std::string imported() const { return textField(store.getState().value("business"), "buyersImported"); }
};

TEST_F(BuyersImport, EachBuyerOfOldBillsBecomesOnePartyDatedItsFirstBill) {
  opened();
  const Json parties = contacts();
  ASSERT_EQ(parties.size(), 2u) << parties.dump();
  // Oldest first; the two spellings of Ravi's phone are one party.
  EXPECT_EQ(parties[0]["name"], "ravi kumar");
  EXPECT_EQ(parties[0]["createdDate"], "2025-01-05");
  EXPECT_EQ(parties[1]["name"], "Meena Devi");
  EXPECT_EQ(imported(), "2025-06-15");
  const auto& log = *store.getState().list("auditLogs");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(textField(*log[0], "action"), "crm.contacts_create");
}

TEST_F(BuyersImport, ItRunsOnceSoADeletedPartyStaysDeleted) {
  opened();
  const std::string meena = contacts()[1]["id"];
  page.ok("crmDelete", {meena});
  opened();
  EXPECT_EQ(contacts().size(), 1u);
}

TEST_F(BuyersImport, AStaffSessionOrABusinessWithoutBillsLeavesItForLater) {
  store.setState({{"session", Field::of(Json{{"staffId", "st1"}, {"perms", {"sales"}}})}});
  opened();
  EXPECT_TRUE(contacts().empty());
  EXPECT_EQ(imported(), "");

  store.setState({{"session", Field::of(Json(nullptr))},
                  {"sales", listOf(Json::array())},
                  {"jewellerySales", listOf(Json::array())}});
  opened();
  EXPECT_EQ(imported(), "");
}

}  // namespace
}  // namespace brisko
