// The GSTR-1 return of a month: its sections in the portal's field names,
// the thresholds, credit notes, the split HSN table, the documents issued,
// the warnings, and the split into files above the portal's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "billing/gst/gstr1.hpp"
#include "gst_fixture.hpp"

namespace brisko {
namespace {

using namespace gsttest;

// The records of a return, held while the return reads them.
struct Books {
  // A test fills these lists and then calls file(). They start as empty arrays, so a test sets
  // only the records its rule needs.
  Json invoices = Json::array(), notes = Json::array(), sales = Json::array(), products = Json::array();
  Json biz = business();
  // Counter sales are passed to the return either way; this flag tells it whether to file them.
  bool counter = false;

  // Turns the JSON lists into records, hands the return pointers into them and runs it. Each call
  // builds the records afresh, so a test can change a field and call again, as the composition
  // check does with gstStatus.
  gst::Gstr1Result file(const std::string& month, size_t perFile = gst::kGstr1ItemsPerFile) {
    // The order fixes the indexes used below: 0 invoices, 1 notes, 2 sales, 3 products, 4
    // business. Adding a list in the middle would shift them.
    held_ = {makeRecord(invoices), makeRecord(notes), makeRecord(sales), makeRecord(products), makeRecord(biz)};
    gst::Gstr1Input in;
    auto pointers = [](const RecordPtr& list) {
      std::vector<const Value*> out;
      // The loop variable must stay a reference: the address of a copy would be dead as soon as
      // the loop moved on.
      for (const Value& v : *list) out.push_back(&v);
      return out;
    };
    in.invoices = pointers(held_[0]);
    in.creditNotes = pointers(held_[1]);
    in.business = held_[4].get();
    in.month = month;
    in.withCounterSales = counter;
    in.sales = pointers(held_[2]);
    in.products = pointers(held_[3]);
    return gst::gstr1Json(in, perFile);
  }

 private:
  // Owns the records that Gstr1Input points into, so it has to keep them until gstr1Json has
  // returned. The next file() call replaces them.
  std::vector<RecordPtr> held_;
};

// Starts from the fixture's invoice and replaces what decides the section: buyer, place of supply,
// tax type and items. Nothing checks that the place and the tax type agree, which lets the
// warnings test build invoices where they don't.
Json sale(const std::string& no, const std::string& date, const std::string& buyerGstin, const std::string& pos,
          const std::string& taxType, Json items) {
  Json inv = invoice();
  // The id follows from the number, so a credit note or counter sale can point at INV-0001 with
  // invoiceId "inv_INV-0001".
  inv["id"] = "inv_" + no;
  inv["no"] = no;
  inv["date"] = date;
  inv["billGstin"] = buyerGstin;
  inv["placeOfSupply"] = pos;
  inv["taxType"] = taxType;
  inv["items"] = std::move(items);
  return inv;
}
// One line of `taxable` rupees at 18 %.
Json worth(double taxable, const std::string& hsn = "85171300") {
  // The quantity is 1, so the rate is the taxable value: worth(50000) carries 9,000 of tax and
  // comes to 59,000.
  return Json::array({line("Mobile handset", hsn, 1, taxable, 18)});
}

// For tests that care which warning was given and not how it is worded; english() below gives the
// full sentences.
std::vector<std::string> keysOf(const std::vector<Said>& list) {
  std::vector<std::string> out;
  for (const Said& s : list) out.push_back(s.key);
  return out;
}
std::vector<std::string> english(const std::vector<Said>& list) {
  std::vector<std::string> out;
  for (const Said& s : list) out.push_back(s.english());
  return out;
}
// Matches whole strings, so a warning with one word changed counts as absent.
bool has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}
// Being a set, it leaves the order of members out of the comparison, while a missing member and an
// extra one both make it differ.
std::set<std::string> membersOf(const Json& obj) {
  std::set<std::string> out;
  for (auto it = obj.begin(); it != obj.end(); ++it) out.insert(it.key());
  return out;
}

// A month with one document of every section.
Books everySection() {
  Books b;
  // The first note names this buyer's GSTIN and lands in cdnr. The second names no buyer, but its
  // invoice of 1,20,000 plus 18 % is 1,41,600, above the B2CL limit, so it lands in cdnur.
  const std::string kar = gstinOf("29", 4321);
  b.invoices.push_back(sale("INV-0001", "2025-08-02", kar, "29", "igst", worth(50000)));
  b.invoices.push_back(sale("INV-0002", "2025-08-03", "", "29", "igst", worth(120000)));    // B2CL
  b.invoices.push_back(sale("INV-0003", "2025-08-04", "", "27", "cgst-sgst", worth(2000)));  // B2CS
  b.notes.push_back({{"id", "cn_1"}, {"no", "CN-0001"}, {"date", "2025-08-10"}, {"invoiceId", "inv_INV-0001"},
                     {"custGstin", kar}, {"taxType", "igst"}, {"items", worth(1000)}, {"total", 1180}});
  b.notes.push_back({{"id", "cn_2"}, {"no", "CN-0002"}, {"date", "2025-08-11"}, {"invoiceId", "inv_INV-0002"},
                     {"taxType", "igst"}, {"items", worth(10000)}, {"total", 11800}});
  return b;
}

TEST(Gstr1, SectionsUseThePortalsFieldNames) {
  Books b = everySection();
  const Json j = b.file("2025-08").json;
  EXPECT_EQ(membersOf(j), (std::set<std::string>{"gstin", "fp", "version", "hash", "b2b", "b2cl", "b2cs", "cdnr",
                                                  "cdnur", "hsn", "doc_issue"}));
  EXPECT_EQ(j["fp"], "082025");
  EXPECT_EQ(j["version"], "GST3.1.6");
  using S = std::set<std::string>;
  // Each entry pairs one object of the return with the exact members it must have. The first
  // element of each list is enough, since everySection() puts one document in each section.
  const struct {
    const char* where;
    Json value;
    S members;
  } shapes[] = {
      {"b2b", j["b2b"][0], S{"ctin", "inv"}},
      {"b2b.inv", j["b2b"][0]["inv"][0], S{"inum", "idt", "val", "pos", "rchrg", "inv_typ", "itms"}},
      {"b2b.itms", j["b2b"][0]["inv"][0]["itms"][0], S{"num", "itm_det"}},
      {"b2b.itm_det (IGST)", j["b2b"][0]["inv"][0]["itms"][0]["itm_det"], S{"rt", "txval", "iamt", "csamt"}},
      {"b2cl", j["b2cl"][0], S{"pos", "inv"}},
      // The place of supply is the group's: the invoice itself carries none.
      {"b2cl.inv", j["b2cl"][0]["inv"][0], S{"inum", "idt", "val", "itms"}},
      {"b2cs", j["b2cs"][0], S{"sply_ty", "pos", "typ", "rt", "txval", "camt", "samt", "csamt"}},
      {"cdnr", j["cdnr"][0], S{"ctin", "nt"}},
      {"cdnr.nt", j["cdnr"][0]["nt"][0], S{"ntty", "nt_num", "nt_dt", "val", "pos", "rchrg", "inv_typ", "itms"}},
      {"cdnur", j["cdnur"][0], S{"typ", "ntty", "nt_num", "nt_dt", "val", "pos", "itms"}},
      {"hsn", j["hsn"], S{"hsn_b2b", "hsn_b2c"}},
      {"hsn row", j["hsn"]["hsn_b2b"][0],
       S{"num", "hsn_sc", "desc", "uqc", "qty", "rt", "txval", "iamt", "camt", "samt", "csamt"}},
      {"doc_issue", j["doc_issue"], S{"doc_det"}},
      {"doc_det", j["doc_issue"]["doc_det"][0], S{"doc_num", "docs"}},
      {"docs", j["doc_issue"]["doc_det"][0]["docs"][0], S{"num", "from", "to", "totnum", "cancel", "net_issue"}},
  };
  for (const auto& s : shapes) EXPECT_EQ(membersOf(s.value), s.members) << s.where << ": " << s.value;
  // Dates DD-MM-YYYY, places two-digit text, amounts numbers.
  EXPECT_EQ(j["b2b"][0]["inv"][0]["idt"], "02-08-2025");
  EXPECT_EQ(j["b2b"][0]["inv"][0]["pos"], "29");
  // 50,000 taxable plus 9,000 IGST.
  EXPECT_EQ(j["b2b"][0]["inv"][0]["val"], 59000);
  EXPECT_EQ(j["b2b"][0]["inv"][0]["itms"][0], Json({{"num", 1801}, {"itm_det", {{"rt", 18}, {"txval", 50000}, {"iamt", 9000}, {"csamt", 0}}}}));
  EXPECT_EQ(j["cdnur"][0]["typ"], "B2CL");
  // Builds the return a second time from the same books, and expects one document counted in each
  // section.
  const gst::Gstr1Counts c = b.file("2025-08").counts;
  EXPECT_EQ((std::vector<size_t>{c.b2b, c.b2cl, c.b2cs, c.cdnr, c.cdnur}), (std::vector<size_t>{1, 1, 1, 1, 1}));
}

TEST(Gstr1, EmptySectionsAreLeftOutButHsnAndDocumentsStay) {
  // No records at all: the five sales and note sections vanish, while the HSN table and the
  // documents issued are still members, the latter with an empty list.
  Books b;
  const Json j = b.file("2025-08").json;
  EXPECT_EQ(membersOf(j), (std::set<std::string>{"gstin", "fp", "version", "hash", "hsn", "doc_issue"}));
  EXPECT_EQ(j["doc_issue"]["doc_det"], Json::array());
}

TEST(Gstr1, UnregisteredInterStateSalesGoToB2clOnlyAboveOneLakh) {
  // The limit is on the total with tax. For 84,745.76 the tax is 15,254.2368, or 15,254.24 to the
  // paisa, which brings the total to exactly 1,00,000.00 and leaves the sale in the summary. The
  // next case is 24 paise dearer before tax and crosses over.
  const struct {
    double taxable;  // at 18 %: grand total = 1.18 × taxable
    const char* taxType;
    bool b2cl;
  } cases[] = {
      {101695, "igst", true},           // 1,20,000.10
      {76271.19, "igst", false},        // 90,000: the B2C summary
      {84745.76, "igst", false},        // exactly 1,00,000: not above
      {84746, "igst", true},            // 1,00,000.28
      {200000, "cgst-sgst", false},     // intra-state is never B2CL
  };
  for (const auto& c : cases) {
    Books b;
    // The place of supply follows the tax type, 29 for IGST and 27 for CGST+SGST, so no case is
    // also a mismatch between the two.
    b.invoices.push_back(sale("INV-0001", "2025-08-02", "", c.taxType[0] == 'i' ? "29" : "27", c.taxType, worth(c.taxable)));
    const auto r = b.file("2025-08");
    // Both counts are checked, so a sale filed in two sections or in neither fails.
    EXPECT_EQ(r.counts.b2cl, c.b2cl ? 1u : 0u) << c.taxable;
    EXPECT_EQ(r.counts.b2cs, c.b2cl ? 0u : 1u) << c.taxable;
    if (!c.b2cl && c.taxType[0] == 'i') {
      EXPECT_EQ(r.json["b2cs"][0]["sply_ty"], "INTER");
      EXPECT_EQ(r.json["b2cs"][0]["pos"], "29");
      EXPECT_EQ(r.json["b2cs"][0]["txval"], c.taxable);
    }
    if (c.b2cl) {
      EXPECT_EQ(r.json["b2cl"][0]["pos"], "29");
    }
  }
}

TEST(Gstr1, DocumentsIssuedGiveOneRangePerSeries) {
  Books b;
  // Two series that differ in their prefix, INV-000 and INV-B000. Each must get its own row, with
  // from, to and count taken from its own numbers.
  for (int i : {1, 2, 3, 4, 5}) b.invoices.push_back(sale("INV-000" + std::to_string(i), "2025-08-0" + std::to_string(i), "", "27", "cgst-sgst", worth(100)));
  for (int i : {1, 2, 3}) b.invoices.push_back(sale("INV-B000" + std::to_string(i), "2025-08-1" + std::to_string(i), "", "27", "cgst-sgst", worth(100)));
  // A series past 9: ordered by number, not by text.
  b.notes.push_back({{"no", "CN-9"}, {"date", "2025-08-20"}, {"items", worth(10)}, {"total", 11.8}});
  // As text CN-10 sorts before CN-9, so a text sort would give the range the wrong way round.
  b.notes.push_back({{"no", "CN-10"}, {"date", "2025-08-20"}, {"items", worth(10)}, {"total", 11.8}});
  // If this invoice were counted, the first range would end at INV-0006 with a total of 6.
  b.invoices.push_back(sale("INV-0006", "2025-09-01", "", "27", "cgst-sgst", worth(100)));  // next month
  const Json det = b.file("2025-08").json["doc_issue"]["doc_det"];
  // One entry for invoices and one for credit notes. The test stops here on another size, because
  // det[1] is read below.
  ASSERT_EQ(det.size(), 2u);
  EXPECT_EQ(det[0]["doc_num"], 1);
  EXPECT_EQ(det[0]["docs"], Json::parse(R"([
    {"num":1,"from":"INV-0001","to":"INV-0005","totnum":5,"cancel":0,"net_issue":5},
    {"num":2,"from":"INV-B0001","to":"INV-B0003","totnum":3,"cancel":0,"net_issue":3}])"));
  EXPECT_EQ(det[1]["doc_num"], 5);
  EXPECT_EQ(det[1]["docs"][0]["from"], "CN-9");
  EXPECT_EQ(det[1]["docs"][0]["to"], "CN-10");
}

TEST(Gstr1, CreditNotesGoWhereTheirBuyerAndInvoiceSendThem) {
  const std::string kar = gstinOf("29", 4321);
  // Each case is one note filed against the same three invoices. What differs is whether the note
  // names a buyer, an invoice that is in the books, an invoice that isn't, or none.
  const struct {
    const char* what;
    Json note;
    const char* section;  // cdnr, cdnur or b2cs
    const char* pos;
    bool stateUnknown;
  } cases[] = {
      {"buyer GSTIN, no invoice: the GSTIN's state",
       {{"no", "CN-1"}, {"date", "2025-08-09"}, {"custGstin", kar}, {"taxType", "igst"}, {"items", worth(100)}, {"total", 118}},
       "cdnr", "29", false},
      {"against a B2CL invoice",
       {{"no", "CN-2"}, {"date", "2025-08-09"}, {"invoiceId", "inv_INV-0002"}, {"taxType", "igst"}, {"items", worth(100)}, {"total", 118}},
       "cdnur", "29", false},
      {"IGST note, invoice unknown: the seller's state, with a warning",
       {{"no", "CN-3"}, {"date", "2025-08-09"}, {"invoiceId", "inv_gone"}, {"taxType", "igst"}, {"items", worth(100)}, {"total", 118}},
       "b2cs", "27", true},
      {"intra-state note without invoice: the seller's state",
       {{"no", "CN-4"}, {"date", "2025-08-09"}, {"taxType", "cgst-sgst"}, {"items", worth(100)}, {"total", 118}},
       "b2cs", "27", false},
  };
  for (const auto& c : cases) {
    Books b;
    // INV-0002 comes to 1,41,600 and is B2CL. The other two put a 5,000 row in the B2C summary for
    // state 27 and for state 29, so the row that drops to 4,900 shows which place the note was
    // charged to.
    b.invoices.push_back(sale("INV-0002", "2025-08-03", "", "29", "igst", worth(120000)));
    b.invoices.push_back(sale("INV-0003", "2025-08-03", "", "27", "cgst-sgst", worth(5000)));
    b.invoices.push_back(sale("INV-0004", "2025-08-03", "", "29", "igst", worth(5000)));
    b.notes.push_back(c.note);
    const auto r = b.file("2025-08");
    const std::string section = c.section;
    if (section == "cdnr") {
      EXPECT_EQ(r.json["cdnr"][0]["ctin"], kar) << c.what;
      EXPECT_EQ(r.json["cdnr"][0]["nt"][0]["pos"], c.pos) << c.what;
    } else if (section == "cdnur") {
      EXPECT_EQ(r.json["cdnur"][0]["pos"], c.pos) << c.what;
    } else {
      EXPECT_FALSE(r.json.contains("cdnr")) << c.what;
      EXPECT_FALSE(r.json.contains("cdnur")) << c.what;
      // Taken off the B2C row of that place (the 5000 sales there less the 100 returned).
      bool found = false;
      for (const Json& row : r.json["b2cs"])
        if (row["pos"] == c.pos && row["txval"] == 4900) found = true;
      EXPECT_TRUE(found) << c.what << ": " << r.json["b2cs"];
    }
    // Compared in both directions: the case with the unknown invoice must warn, and the others
    // must not.
    EXPECT_EQ(has(keysOf(r.warnings), "gf_r1_note_state"), c.stateUnknown) << c.what;
  }
}

TEST(Gstr1, RowsBelowZeroAreNamedNotFiled) {
  Books b;
  // One piece at 1,000 is sold and three are returned, so the month nets to -2,000 taxable and -2
  // pieces. The B2C row is dropped with a warning, while the HSN row stays with its quantity
  // raised to 0.
  b.invoices.push_back(sale("INV-0001", "2025-08-03", "", "27", "cgst-sgst", worth(1000, "3004")));
  b.notes.push_back({{"no", "CN-1"}, {"date", "2025-08-09"}, {"taxType", "cgst-sgst"},
                     {"items", Json::array({line("Cough syrup", "3004", 3, 1000, 18)})}, {"total", 3540}});
  const auto r = b.file("2025-08");
  EXPECT_FALSE(r.json.contains("b2cs")) << r.json["b2cs"];
  const auto said = english(r.warnings);
  EXPECT_TRUE(has(said, "B2C INTRA sales to state 27 at 18%: returns are ₹2,000 more than sales this month, so "
                        "the row is left out of the file. Show it in the return of the month of the sale."))
      << testing::PrintToString(said);
  EXPECT_TRUE(has(said, "HSN 3004: returns are more than sales this month, quantity sent as 0."));
  EXPECT_EQ(r.json["hsn"]["hsn_b2c"][0]["qty"], 0);
}

TEST(Gstr1, HsnTablesSplitByBuyerAndKeepEachUnitApart) {
  Books b;
  // The two carton lines share HSN and rate, so the unit alone must keep them in separate rows.
  // The ring and the freight add another rate and a service code.
  Json packs = Json::array({line("Biscuit carton", "19053100", 2, 600, 18), line("Biscuit carton", "19053100", 5, 50, 18),
                            line("Gold ring", "71131910", 1, 30000, 3), line("Freight", "996511", 1, 500, 18)});
  // line() sets every unit to pcs, so the carton box and the ring's pc are put in afterwards. The
  // freight keeps pcs and must still come out as NA with quantity 0.
  packs[0]["unit"] = "box";
  packs[0]["packSize"] = 12;
  packs[2]["unit"] = "pc";
  b.invoices.push_back(sale("INV-0001", "2025-08-03", gstinOf("27", 1), "27", "cgst-sgst", packs));
  b.invoices.push_back(sale("INV-0002", "2025-08-04", "", "27", "cgst-sgst", worth(700, "19053100")));
  const Json hsn = b.file("2025-08").json["hsn"];
  ASSERT_EQ(hsn["hsn_b2b"].size(), 4u) << hsn;
  // Two boxes of twelve are 2 BOX, beside the 5 pieces sold loose.
  EXPECT_EQ(hsn["hsn_b2b"][0]["uqc"], "BOX");
  EXPECT_EQ(hsn["hsn_b2b"][0]["qty"], 2);
  EXPECT_EQ(hsn["hsn_b2b"][1]["uqc"], "NOS");
  EXPECT_EQ(hsn["hsn_b2b"][1]["qty"], 5);
  EXPECT_EQ(hsn["hsn_b2b"][2]["uqc"], "NOS");  // the jewellery piece
  EXPECT_EQ(hsn["hsn_b2b"][2]["rt"], 3);
  EXPECT_EQ(hsn["hsn_b2b"][3]["uqc"], "NA");   // a service
  EXPECT_EQ(hsn["hsn_b2b"][3]["qty"], 0);
  // Two cartons at 600 are 1,200 taxable; 18 % of that is 216, and half of it is CGST.
  EXPECT_EQ(hsn["hsn_b2b"][0]["camt"], 108);
  EXPECT_EQ(hsn["hsn_b2b"][0]["desc"], "Biscuit carton");
  ASSERT_EQ(hsn["hsn_b2c"].size(), 1u);
  // Rows are numbered within each table, so the B2C table starts again at 1.
  EXPECT_EQ(hsn["hsn_b2c"][0]["num"], 1);
  EXPECT_EQ(hsn["hsn_b2c"][0]["txval"], 700);
}

TEST(Gstr1, WarningsNameTheInvoiceAndLineAtFault) {
  Books b;
  // Withholds a valid seller GSTIN from the whole test; the first two invoices then show that the
  // tax-type checks still work from its state digits.
  b.biz["gstin"] = withWrongCheck(kSellerGstin);
  b.invoices.push_back(sale("INV-0001", "2025-08-03", "", "29", "cgst-sgst", worth(100)));
  b.invoices.push_back(sale("INV-0002", "2025-08-03", "", "27", "igst", worth(100)));
  b.invoices.push_back(sale("INV-0003", "2025-08-03", withWrongCheck(gstinOf("27", 9)), "27", "cgst-sgst", worth(100)));
  // This number has 18 characters, two more than fit, so the warning must quote the first 16.
  b.invoices.push_back(sale("INV/2025-26/000004", "2025-08-03", "", "27", "cgst-sgst", worth(100)));
  Json noHsn = Json::array({line("Tea", "0902", 1, 10, 5), line("Sugar", "170", 1, 10, 5), line("Salt", "", 1, 10, 5)});
  b.invoices.push_back(sale("INV-0005", "2025-08-03", "", "27", "cgst-sgst", noHsn));
  // Seller state from a failing GSTIN is still read for the checks below.
  const auto said = english(b.file("2025-08").warnings);
  for (const char* expected : {
           "Your GSTIN is missing or wrong (Settings > Business). The portal will reject the file.",
           "INV-0001: supplied to state 29 but billed CGST+SGST. The portal rejects this; cancel it with a credit note "
           "and bill again (it will be IGST).",
           "INV-0002: supplied in your own state but billed IGST. Cancel it with a credit note and bill again as "
           "CGST+SGST.",
           "INV/2025-26/000004: invoice no is longer than 16 characters, cut to INV/2025-26/0000.",
           "1 bill has an item without a valid HSN (4, 6 or 8 digits): INV-0005 (2, 3) (line numbers in brackets). Add "
           "HSN on the items in Inventory; the HSN table needs it.",
       })
    EXPECT_TRUE(has(said, expected)) << expected << "\n" << testing::PrintToString(said);
  // Looks only at the start of the sentence, so the reason given for the bad GSTIN may be worded
  // freely.
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& s) { return s.rfind("INV-0003: buyer GSTIN ", 0) == 0; }));
  // A set drops repeats, so equal sizes mean each warning was given once.
  EXPECT_EQ(std::set<std::string>(said.begin(), said.end()).size(), said.size()) << "warnings repeat";
}

TEST(Gstr1, CounterSalesWithoutAnInvoiceJoinTheB2cSummary) {
  Books b;
  b.counter = true;
  // The notebook has no gstRate, which is what sends its sale to the 0 % row and raises the
  // warning below.
  b.products = Json::array({{{"id", "p1"}, {"name", "Tea 1kg"}, {"hsn", "0902"}, {"gstRate", 5}},
                            {{"id", "p2"}, {"name", "Notebook"}, {"hsn", "4820"}}});
  b.invoices.push_back(sale("INV-0001", "2025-08-03", "", "27", "cgst-sgst", worth(100)));
  // Two of these sales belong in the 5 % row. The one tied to INV-0001 and the one dated July must
  // leave no trace in it, or the totals below would be higher.
  b.sales = Json::array({
      // 2 × 105 with GST inside at 5 %: 200 taxable, 10 tax.
      {{"date", "2025-08-05"}, {"amount", 210}, {"lines", Json::array({{{"productId", "p1"}, {"qty", 2}, {"price", 105}}})}},
      // Its invoice was deleted as paperwork only: a counter sale again.
      {{"date", "2025-08-06"}, {"amount", 105}, {"invoiceId", "inv_gone"},
       {"lines", Json::array({{{"productId", "p1"}, {"qty", 1}, {"price", 105}}})}},
      // Belongs to an invoice already filed.
      {{"date", "2025-08-06"}, {"amount", 118}, {"invoiceId", "inv_INV-0001"},
       {"lines", Json::array({{{"productId", "p1"}, {"qty", 1}, {"price", 118}}})}},
      // An item with no GST rate: filed at 0 % with a warning.
      {{"date", "2025-08-07"}, {"amount", 50}, {"lines", Json::array({{{"productId", "p2"}, {"qty", 1}, {"price", 50}}})}},
      {{"date", "2025-07-31"}, {"amount", 999}, {"lines", Json::array({{{"productId", "p1"}, {"qty", 1}, {"price", 999}}})}},
  });
  const auto r = b.file("2025-08");
  const Json& rows = r.json["b2cs"];
  bool tea = false, zero = false;
  for (const Json& row : rows) {
    if (row["rt"] == 5) {
      tea = true;
      // 200 from the first sale plus 105 / 1.05 = 100 from the one whose invoice is gone. The tax
      // on 300 is 15, half of it CGST.
      EXPECT_EQ(row["txval"], 300);
      EXPECT_EQ(row["camt"], 7.5);
      EXPECT_EQ(row["pos"], "27");
    }
    if (row["rt"] == 0) {
      zero = true;
      EXPECT_EQ(row["txval"], 50);
    }
  }
  EXPECT_TRUE(tea && zero) << rows;
  EXPECT_TRUE(has(english(r.warnings), "1 counter-sale line has an item with no GST rate, filed at 0%. Set GST % on "
                                       "those items in Inventory."));
  EXPECT_EQ(r.json["hsn"]["hsn_b2c"][1]["hsn_sc"], "0902");
  // Two pieces and one piece, from the same two sales that make up the 5 % row.
  EXPECT_EQ(r.json["hsn"]["hsn_b2c"][1]["qty"], 3);
  // A composition business shows no GST: its counter sales are not filed.
  b.biz["gstStatus"] = "composition";
  // The counter flag is still on, so the business status alone must keep the counter sales out.
  // The row that stays is that of INV-0001.
  EXPECT_EQ(b.file("2025-08").json["b2cs"].size(), 1u);
}

// Line items of a file as the portal's offline tool counts them.
size_t itemsIn(const Json& f) {
  // Counts apart from the program's own lineItems, so the limit is tested against what a file
  // really holds.
  size_t n = 0;
  // These sections are lists of groups, by buyer or by place, with documents inside; the documents
  // sit under nt in cdnr and under inv in the other two. Each rate row of a document counts as
  // one.
  for (const char* s : {"b2b", "b2cl", "cdnr"})
    if (f.contains(s))
      for (const Json& g : f[s])
        for (const Json& e : g[std::string(s) == "cdnr" ? "nt" : "inv"]) n += e["itms"].size();
  // Has no groups: each entry is itself a note.
  if (f.contains("cdnur"))
    for (const Json& e : f["cdnur"]) n += e["itms"].size();
  // Here a row is already one item, as in the HSN tables.
  if (f.contains("b2cs")) n += f["b2cs"].size();
  if (f.contains("hsn")) n += f["hsn"]["hsn_b2b"].size() + f["hsn"]["hsn_b2c"].size();
  if (f.contains("doc_issue"))
    for (const Json& d : f["doc_issue"]["doc_det"]) n += d["docs"].size();
  return n;
}

TEST(Gstr1, AReturnAboveTheLimitIsSplitIntoFilesThePortalTakes) {
  Books b;
  // 2,800 B2B invoices of seven rates each: 19,600 rate rows, and more with the HSN rows.
  Json lines = Json::array();
  int k = 0;
  // Seven rates with seven HSN codes. k runs from 1 to 7, so each code has eight digits and the
  // HSN table gets seven rows.
  for (double rate : {0.0, 0.25, 3.0, 5.0, 12.0, 18.0, 28.0}) {
    const std::string n = std::to_string(++k);
    lines.push_back(line("Item " + n, "8517130" + n, 1, 100, rate));
  }
  for (int i = 0; i < 2800; ++i) {
    char no[20];
    std::snprintf(no, sizeof no, "INV-%05d", i + 1);
    // The day is i % 28 + 1, from 1 to 28, and needs a leading zero while i % 28 is below 9: i = 8
    // gives 09 and i = 9 gives 10.
    b.invoices.push_back(sale(no, "2025-08-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28),
                              gstinOf("27", i % 50), "27", "cgst-sgst", lines));
  }
  const auto r = b.file("2025-08");
  ASSERT_GT(r.lineItems, gst::kGstr1ItemsPerFile);
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_TRUE(has(keysOf(r.warnings), "gf_r1_split"));
  // Keeps repeats, so its size counts every filing. Together with the set's size below, 2,800 for
  // both means that no invoice is lost and none is filed twice.
  std::multiset<std::string> filed;
  for (const Json& f : r.files) {
    EXPECT_LE(itemsIn(f), gst::kGstr1ItemsPerFile);
    EXPECT_EQ(f["gstin"], kSellerGstin);
    EXPECT_EQ(f["fp"], "082025");
    for (const Json& g : f["b2b"])
      for (const Json& inv : g["inv"]) filed.insert(inv["inum"].get<std::string>());
  }
  EXPECT_EQ(filed.size(), 2800u);
  EXPECT_EQ(std::set<std::string>(filed.begin(), filed.end()).size(), 2800u) << "an invoice filed twice";
  // The HSN table and documents issued are filed once, in full.
  size_t hsnRows = 0, docFiles = 0;
  for (const Json& f : r.files) {
    if (f.contains("hsn")) hsnRows += f["hsn"]["hsn_b2b"].size();
    if (f.contains("doc_issue")) ++docFiles;
  }
  // Summed over the files, so a second copy of the table would make 14.
  EXPECT_EQ(hsnRows, 7u);
  EXPECT_EQ(docFiles, 1u);
  // Under the limit: the return is the one file.
  Books small = everySection();
  // files is filled only when a split is needed; otherwise the return is read from json.
  EXPECT_TRUE(small.file("2025-08").files.empty());
}

TEST(Gstr1, SplitKeepsEachBuyersInvoicesUnderTheirGstin) {
  Books b = everySection();
  // A limit of 2 forces the small return apart, so grouping can be checked without thousands of
  // invoices.
  const auto r = b.file("2025-08", 2);
  ASSERT_GT(r.files.size(), 1u);
  // Summed over all files: the month has one document of each of these kinds, so a total of 0
  // means one was lost and 2 means one was repeated.
  size_t b2b = 0, b2cl = 0, notes = 0;
  for (const Json& f : r.files) {
    EXPECT_LE(itemsIn(f), 2u) << f;
    if (f.contains("b2b")) b2b += f["b2b"][0]["inv"].size();
    if (f.contains("b2cl")) {
      b2cl += f["b2cl"][0]["inv"].size();
      EXPECT_EQ(f["b2cl"][0]["pos"], "29");
    }
    if (f.contains("cdnr")) notes += f["cdnr"][0]["nt"].size();
  }
  EXPECT_EQ(b2b, 1u);
  EXPECT_EQ(b2cl, 1u);
  EXPECT_EQ(notes, 1u);
}

}  // namespace
}  // namespace brisko
