// The business state's shape: the empty business and its snapshot.
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/state.hpp"
#include "core/store.hpp"
#include "jewellery/defaults.hpp"
#include "staff/defaults.hpp"

namespace brisko {
namespace {

// Checks the text a business is stored as, what is kept out of it, how stored data is read back,
// and the built-in defaults. A state starts from initialState() and is changed through with(),
// which returns a new state; businessSnapshot() then writes the stored fields as text. Loading
// runs the other way: parsed text goes through loadBusinessFields() and is laid over the empty
// state. The last test checks that such a replacement shares the untouched fields.
TEST(Snapshot, AnEmptyBusinessListsTheStoredFieldsInOrderWithTheirEmptyValues) {
  // Compared character for character, so order, spacing and the kind of each empty value all
  // count: lists are [], schoolTiming is null, recipes is {} and invoiceSeq starts at 1. Adding or
  // moving a stored field changes this text.
  const std::string expected =
      R"({"business":{"name":"","owner":"","type":"","phone":"","email":"","address":"","gstin":"","upiId":"",)"
      R"("upiName":"","qrImage":"","sells":"both","mode":"both","dialCode":"+91","currency":"INR"},)"
      R"("staff":[],"attendance":[],"advances":[],"salaries":[],"sales":[],"expenses":[],"products":[],)"
      R"("appointments":[],"invoices":[],"jewellerySales":[],"invoiceSeq":1,"invoiceSeqBy":{},)"
      R"("receiptPrefs":{"title":"Payment Receipt","showQR":true,"footer":"Thank you for your business!"},)"
      R"("invoiceTemplates":[],"deals":[],"recurring":[],"contacts":[],"leads":[],"leadCustom":[],"tickets":[],)"
      R"("feedbacks":[],"projects":[],"ingredients":[],"recipes":{},"students":[],"batches":[],"fees":[],"team":[],)"
      R"("agencyProjects":[],"schoolClasses":[],"sections":[],"teachers":[],"subjects":[],"schoolTiming":null,)"
      R"("timetable":[],"studentAttendance":[],"marks":[],"leaveRequests":[],"attendanceAudit":[],)"
      R"("attendanceRule":{"weeklyOffs":[0],"holidays":[],"shiftStart":"09:00","shiftEnd":"18:00",)"
      R"("graceMinutes":10,"halfDayHours":4,"flagMissingPunch":true,"entitlements":{"casual":12,"sick":12,)"
      R"("earned":18,"emergency":0,"unpaid":0}},"punches":[],"deviceUserMaps":[],"auditLogs":[],)"
      R"("clinicPatients":[],"clinicQueue":[],"clinicPrescriptions":[],"clinicBills":[],"clinicBeds":[],)"
      R"("clinicDocuments":[],"clinicInventory":[],"clinicEquipment":[],"clinicTasks":[],"suppliers":[],)"
      R"("purchaseBills":[],"supplierPayments":[],"shortcuts":{},"creditNotes":[],"debitNotes":[],)"
      R"("salesOrders":[],"godowns":[],"orderLinks":[],"linkInboxDone":[],"aiChats":[],"assets":[]})";
  EXPECT_EQ(businessSnapshot(initialState()), expected);
  // The JSON form, turned into text, must match the directly made snapshot exactly, key order
  // included.
  EXPECT_EQ(toJsonText(businessSnapshotJson(initialState())), expected);
}

TEST(Snapshot, ChatListsAndSessionFieldsAreNeverStored) {
  // Both fields are filled first; left empty, they would prove little by being absent from the
  // text.
  State s = initialState().with({{"chatMessages", Field::of(makeList({makeRecord({{"id", "msg_1"}})}))},
                                 {"syncToken", Field::of(Json("secret"))}});
  const std::string text = businessSnapshot(s);
  EXPECT_EQ(text.find("chatMessages"), std::string::npos);
  EXPECT_EQ(text.find("msg_1"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
}

TEST(Snapshot, LoadedDataIsLaidOverTheEmptyStateAndAbsentListsAreWrittenEmpty) {
  // Only a few fields are given, so the checks below can tell loaded values from those the empty
  // state supplies.
  auto stored = parseRecord(R"({"business":{"name":"Old Shop"},"sales":[{"id":"sale_1","amount":10}],
                              "invoicePrefs":{"prefix":"GST-","pad":5},"chatMessages":[{"id":"x"}]})");
  ASSERT_TRUE(stored.ok());
  State s = initialState().with(loadBusinessFields(*stored.value()));
  EXPECT_EQ(s.value("business")["name"], "Old Shop");
  ASSERT_EQ(s.list("sales")->size(), 1u);
  EXPECT_EQ((*s.list("sales"))[0]->at("amount"), 10);
  EXPECT_FALSE(s.has("assets"));  // a business stored before assets existed
  EXPECT_FALSE(s.has("aiChats"));
  // Not in the stored text, so the value 1 of the empty state shows through.
  EXPECT_EQ(s.value("invoiceSeq"), 1);
  const std::string text = businessSnapshot(s);
  EXPECT_NE(text.find(R"("aiChats":[],"assets":[])"), std::string::npos);
  // The empty business's text has no invoicePrefs at all; once set, it is written at its own
  // place, just before clinicPatients, and not at the end.
  EXPECT_NE(text.find(R"("invoicePrefs":{"prefix":"GST-","pad":5},"clinicPatients")"), std::string::npos);
}

TEST(Defaults, ModulesStaffColoursAndPurities) {
  // An ASSERT, since entry 14 is read below and exists only if the list has 15.
  ASSERT_EQ(modulesList().size(), 15u);
  EXPECT_EQ(modulesList()[0]["key"], "home");
  EXPECT_EQ(modulesList()[14]["label"], "Undo entries");
  EXPECT_EQ(staffColour(0), "#0E7A4F");
  // The same colour that STAFF_COLOURS holds at position 1, checked at the end of this test, so
  // different indexes can share a colour.
  EXPECT_EQ(staffColour(7), "#B45309");
  EXPECT_EQ(defaultPurities()[1]["factor"], 0.916);
  EXPECT_EQ(defaultJewelleryConfig()["defaultGstRate"], 3);
  // The empty profile's name is "", and the display name falls back to this text.
  EXPECT_EQ(businessDisplayName(emptyBusinessProfile()), "My Business");
  // The page reads every area's exported constants through one operation.
  ManualTimers timers;
  // No business is opened and no session set, so the operation has to answer without either.
  Store store(systemClock(), systemRandom(), timers);
  OpContext ctx{store};
  auto all = operations().call(ctx, "defaults", Json::array());
  ASSERT_TRUE(all.ok()) << all.error();
  for (const char* name : {"DEFAULT_ATTENDANCE_RULE", "MODULES", "DEFAULT_PURITIES", "JEWELLERY_METALS",
                           "DEFAULT_JEWELLERY_CONFIG", "STAFF_COLOURS"})
    EXPECT_TRUE(all.value().contains(name)) << name;
  EXPECT_EQ(all.value()["STAFF_COLOURS"][1], "#B45309");
}

TEST(StateIdentity, ReplacingOneFieldSharesEveryOther) {
  State a = initialState();
  State b = a.with({{"sales", Field::of(makeList({makeRecord({{"id", "sale_1"}})}))}});
  EXPECT_EQ(b.changedFrom(a), std::vector<std::string>{"sales"});
  // Lists are held by pointer, so equality here means the very same list, not one with equal
  // contents.
  EXPECT_EQ(a.list("products"), b.list("products"));
  // Comparing addresses makes a copied profile fail even if its contents were equal.
  EXPECT_EQ(&a.value("business"), &b.value("business"));
}

}  // namespace
}  // namespace brisko
