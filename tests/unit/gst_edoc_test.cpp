// The e-invoice and e-way bill files of one invoice: their checks, what the
// files carry, and the check of the numbers pasted back from the portals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "billing/gst/edoc.hpp"
#include "billing/gst/gst_text.hpp"
#include "gst_fixture.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

using namespace gsttest;

// Keeps the order and the repeats of the list, so a test can look for a key and not depend on the
// wording of its sentence.
std::vector<std::string> keysOf(const std::vector<Said>& list) {
  std::vector<std::string> out;
  for (const Said& s : list) out.push_back(s.key);
  return out;
}

// Takes plain JSON, so a test can spoil one field of a fixture and check the result in one line.
// The record conversion that the checks need happens here.
gst::EDocCheck check(const Json& inv, const Json& biz, const Json& form, gst::EDocKind kind) {
  return gst::checkEDoc(*makeRecord(inv), *makeRecord(biz), *makeRecord(form), kind);
}

// Matches whole strings only. It serves for message keys and also for full English sentences, as
// in SentencesNameTheLineAndTheValuesAtFault.
bool has(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A PIN here is a run of exactly six digits that does not start with 0. With two of them the later
// one wins, and a text without one gives an empty string, not a failure.
TEST(GstPinIn, FindsTheLastSixDigitPinCode) {
  const struct {
    const char* text;
    const char* pin;
  } cases[] = {
      {"Shop 12, MG Road, Indore 452001, MP", "452001"},
      {"Plot 4, 411037 Pune, now at Nashik 422001", "422001"},    // the last one
      {"Phone 9822012345, Pune 411037", "411037"},                // a longer run is no PIN
      {"Near 012345, Sector 9", ""},                              // starts with 0
      {"Pune-411037", "411037"},
      {"Flat 4121", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gst::pinIn(c.text), c.pin) << c.text;
}

// Spellings of one unit share a code, so "pcs", "pc" and "NOS" all give NOS. An empty unit also
// counts as NOS, while a unit without a code of its own, such as "tola", gives OTH.
TEST(GstUqc, MapsUnitsToTheirCodesIgnoringCase) {
  const struct {
    const char* unit;
    const char* code;
  } cases[] = {{"pcs", "NOS"}, {"NOS", "NOS"}, {"", "NOS"},    {"pc", "NOS"},  {"Packet", "PAC"}, {"pkt", "PAC"},
               {"box", "BOX"}, {"dozen", "DOZ"}, {"DZ", "DOZ"}, {"case", "CTN"}, {"bag", "BAG"},    {"kg", "KGS"},
               {"g", "GMS"},   {"L", "LTR"},   {"ml", "MLT"},  {"m", "MTR"},   {"ft", "OTH"},     {"tola", "OTH"}};
  for (const auto& c : cases) EXPECT_EQ(gst::uqc(c.unit), c.code) << c.unit;
}

// A field left out is not checked, so an empty object is accepted. The e-way bill number needs 12
// digits once its spaces are dropped, the IRN 64 hex digits ('g' is just past the range), and the
// signed QR three parts, none empty, between dots. An ack no of 15 digits passes, while 9 are too
// few and 21 too many. When several are wrong only one is reported: the e-way bill number comes
// before the rest, and the QR before the IRN.
TEST(GstPasteBack, RefusesTheFirstNumberOfTheWrongForm) {
  const std::string irn(64, 'a');
  const struct {
    Json pasted;
    const char* key;  // "" = accepted
  } cases[] = {
      {{{"ewbNo", "1234 5678 9012"}, {"irn", irn}, {"ackNo", "112010000012345"}, {"signedQr", "a.b.c"}}, ""},
      {{{"ewbNo", "12345678901"}}, "gf_paste_ewb"},
      {{{"ewbNo", "12345678901a"}}, "gf_paste_ewb"},
      {{{"signedQr", "header.payload"}}, "gf_paste_qr"},
      {{{"signedQr", "a..c"}}, "gf_paste_qr"},
      {{{"irn", std::string(63, 'a')}}, "gf_paste_irn"},
      {{{"irn", std::string(64, 'g')}}, "gf_paste_irn"},
      {{{"ackNo", "123456789"}}, "gf_paste_ack"},
      {{{"ackNo", std::string(21, '1')}}, "gf_paste_ack"},
      // In the order the dialog names them: the e-way bill number first.
      {{{"ewbNo", "1"}, {"irn", "x"}, {"ackNo", "x"}}, "gf_paste_ewb"},
      {{{"irn", "x"}, {"signedQr", "x"}}, "gf_paste_qr"},
      {Json::object(), ""},
  };
  for (const auto& c : cases) {
    // An accepted paste gives an empty result, which is turned into "" here so that it compares
    // equal to the key of the accepted rows.
    const auto said = gst::checkPasteBack(*makeRecord(c.pasted));
    EXPECT_EQ(said ? said->key : "", c.key) << c.pasted;
  }
  EXPECT_EQ(gst::checkPasteBack(*makeRecord({{"irn", std::string(63, 'a')}}))->english(),
            "IRN is 64 letters and digits (0-9, a-f).");
}

// A long pasted or typed text is refused like any other (the checks never
// recurse per character).
TEST(GstPasteBack, LongTextsAreRefusedNotACrash) {
  // Digits only, so the text fits the characters allowed in an ack no or an IRN and is refused
  // there for its length. A matcher that recursed per character would run out of stack on two
  // million of them.
  const std::string huge(2'000'000, '1');
  for (const char* field : {"ewbNo", "irn", "ackNo", "signedQr"})
    EXPECT_TRUE(gst::checkPasteBack(*makeRecord({{field, huge}}))) << field;
  // The same text then goes through the invoice checks, where the invoice number and the vehicle
  // number are matched as well. Both must come back as ordinary errors in one list.
  Json inv = invoice(), frm = form();
  inv["no"] = huge;
  frm["vehicleNo"] = huge;
  const auto got = check(inv, business(), frm, gst::EDocKind::EwayBill);
  EXPECT_TRUE(has(keysOf(got.errors), "gf_invoice_no"));
  EXPECT_TRUE(has(keysOf(got.errors), "gf_ewb_vehicle"));
}

// Case, spaces and hyphens do not count. What remains must be two letters, one or two digits, up
// to three letters, then four digits. KA051234 reads as KA 05 1234 and KA51234 as KA 5 1234, both
// without series letters. MH1234 fails because its four last digits leave none for the district.
TEST(GstCheckEDoc, VehicleNumbersOfEachForm) {
  const struct {
    const char* typed;
    bool ok;
  } cases[] = {{"MH12AB1234", true}, {"mh 12-ab 1234", true}, {"DL3CAB0001", true}, {"GJ1X9876", true},
               {"KA051234", true},   {"KA51234", true},       {"MH123AB1234", false}, {"MH12ABCD1234", false},
               {"MH12AB123", false}, {"MH12AB12345", false},  {"M12AB1234", false},   {"MH1234", false},
               {"12MHAB1234", false}, {"MH12AB1234X", false}};
  for (const auto& c : cases) {
    Json frm = form();
    frm["vehicleNo"] = c.typed;
    // One comparison tests both ways: the key must be present for a bad number and absent for a
    // good one. Other errors in the list would not matter here.
    EXPECT_EQ(has(keysOf(check(invoice(), business(), frm, gst::EDocKind::EwayBill).errors), "gf_ewb_vehicle"), !c.ok)
        << c.typed;
  }
}

// The tests of single faults rest on this one. They spoil the same fixtures, so a fixture that
// already gave an error or a warning could make a fault seem to be found when it was not.
TEST(GstCheckEDoc, ASoundInvoicePassesForBothPortals) {
  const auto einv = check(invoice(), business(), form(), gst::EDocKind::EInvoice);
  EXPECT_TRUE(einv.errors.empty()) << testing::PrintToString(keysOf(einv.errors));
  EXPECT_TRUE(einv.warnings.empty());
  const auto ewb = check(invoice(), business(), form(), gst::EDocKind::EwayBill);
  EXPECT_TRUE(ewb.errors.empty()) << testing::PrintToString(keysOf(ewb.errors));
  EXPECT_TRUE(ewb.warnings.empty()) << testing::PrintToString(keysOf(ewb.warnings));
}

// One fault each, and the sentence that names it. `warning`: it does not block.
struct Fault {
  // Only used in the failure message, to tell which row of the table went wrong.
  const char* what;
  gst::EDocKind kind;
  // Gets all three records, since a fault may lie in any of them, and may change several fields
  // when one alone would not bring the fault about.
  std::function<void(Json& inv, Json& biz, Json& form)> spoil;
  const char* key;
  bool warning = false;
};

TEST(GstCheckEDoc, EachFaultGivesItsOwnSentence) {
  using K = gst::EDocKind;
  // The kind in a row matters: some checks belong to one portal, such as the vehicle and distance
  // rows for the e-way bill. A new check needs a row here with the smallest change that sets it
  // off.
  const Fault faults[] = {
      {"seller GSTIN check digit", K::EInvoice, [](Json&, Json& b, Json&) { b["gstin"] = withWrongCheck(kSellerGstin); },
       "gf_seller_gstin"},
      {"seller name too short", K::EInvoice,
       [](Json&, Json& b, Json&) {
         // Both names change. The file carries a legal and a trade name, and a legal name left in
         // place could still be long enough to pass.
         b["name"] = "AB";
         b["legalName"] = "";
       },
       "gf_seller_name"},
      {"your PIN", K::EwayBill, [](Json&, Json&, Json& f) { f["fromPin"] = "041103"; }, "gf_seller_pin"},
      {"street just India", K::EInvoice,
       [](Json&, Json& b, Json&) {
         // Emptying the address line leaves only the full address to take a street from, and a
         // country name alone is not a street.
         b["addrLine"] = "";
         b["address"] = "India";
       },
       "gf_seller_street"},
      {"other state billed CGST+SGST", K::EInvoice, [](Json& i, Json&, Json&) { i["placeOfSupply"] = "29"; },
       "gf_tax_needs_igst"},
      {"own state billed IGST", K::EwayBill, [](Json& i, Json&, Json&) { i["taxType"] = "igst"; },
       "gf_tax_needs_cgst_sgst"},
      {"your town", K::EInvoice, [](Json&, Json&, Json& f) { f["fromPlace"] = " P "; }, "gf_seller_town"},
      {"e-invoice to a buyer without GSTIN", K::EInvoice, [](Json& i, Json&, Json&) { i["billGstin"] = ""; },
       "gf_einv_b2b_only"},
      {"buyer GSTIN check digit", K::EInvoice, [](Json& i, Json&, Json&) { i["billGstin"] = withWrongCheck(gstinOf("27", 1234)); },
       "gf_buyer_gstin_bad"},
      {"no buyer state", K::EwayBill,
       [](Json& i, Json&, Json&) {
         // Both go, because a GSTIN starts with its state code and could still tell the state. The
         // place is erased, not emptied, so this covers a missing field; malformed places have
         // their own test below.
         i["billGstin"] = "";
         i.erase("placeOfSupply");
       },
       "gf_buyer_state"},
      {"buyer name too short", K::EInvoice, [](Json& i, Json&, Json&) { i["billTo"] = "Om"; }, "gf_buyer_name"},
      // Two letters, six bytes: counted as the schema counts, in characters.
      {"buyer name of two Devanagari letters", K::EInvoice, [](Json& i, Json&, Json&) { i["billTo"] = "ओम"; },
       "gf_buyer_name"},
      {"buyer without any address", K::EInvoice, [](Json& i, Json&, Json&) { i["billAddress"] = "  "; },
       "gf_buyer_address"},
      {"buyer PIN", K::EInvoice, [](Json&, Json&, Json& f) { f["toPin"] = "42200"; }, "gf_buyer_pin"},
      {"buyer town", K::EwayBill, [](Json&, Json&, Json& f) { f["toPlace"] = ""; }, "gf_buyer_town"},
      {"number starting with 0", K::EInvoice, [](Json& i, Json&, Json&) { i["no"] = "0001"; }, "gf_invoice_no"},
      {"number of 17 characters", K::EInvoice, [](Json& i, Json&, Json&) { i["no"] = "INV-2025-26-00001"; },
       "gf_invoice_no"},
      {"number with a space", K::EwayBill, [](Json& i, Json&, Json&) { i["no"] = "INV 1"; }, "gf_invoice_no"},
      {"date the portal does not take", K::EInvoice, [](Json& i, Json&, Json&) { i["date"] = "2030-04-01"; },
       "gf_invoice_date"},
      {"HSN of 5 digits", K::EInvoice, [](Json& i, Json&, Json&) { i["items"][1]["hsn"] = "15121"; }, "gf_line_hsn"},
      {"HSN all zeros", K::EInvoice, [](Json& i, Json&, Json&) { i["items"][0]["hsn"] = "0000"; },
       "gf_line_hsn_zeros"},
      {"item name of 2 letters", K::EInvoice, [](Json& i, Json&, Json&) { i["items"][0]["name"] = "Oi"; },
       "gf_line_name"},
      {"negative quantity", K::EInvoice, [](Json& i, Json&, Json&) { i["items"][1]["qty"] = -2; }, "gf_line_negative"},
      {"no lines", K::EInvoice, [](Json& i, Json&, Json&) { i["items"] = Json::array(); }, "gf_no_lines"},
      {"HSN starting with 0", K::EwayBill, [](Json& i, Json&, Json&) { i["items"][0]["hsn"] = "0713"; },
       "gf_ewb_hsn_zero", true},
      {"distance 4001", K::EwayBill, [](Json&, Json&, Json& f) { f["distance"] = 4001; }, "gf_ewb_distance"},
      {"distance below 0", K::EwayBill, [](Json&, Json&, Json& f) { f["distance"] = -1; }, "gf_ewb_distance"},
      {"distance typed as words", K::EwayBill, [](Json&, Json&, Json& f) { f["distance"] = "far"; }, "gf_ewb_distance"},
      {"vehicle of the wrong form", K::EwayBill, [](Json&, Json&, Json& f) { f["vehicleNo"] = "MH1234"; },
       "gf_ewb_vehicle"},
      {"no vehicle", K::EwayBill, [](Json&, Json&, Json& f) { f["vehicleNo"] = ""; }, "gf_ewb_no_vehicle", true},
      {"transporter id check digit", K::EwayBill,
       [](Json&, Json&, Json& f) { f["transporterId"] = withWrongCheck(gstinOf("27", 55)); }, "gf_ewb_transporter"},
      {"bill of 50,000 or less", K::EwayBill,
       [](Json& i, Json&, Json&) { i["items"] = Json::array({line("Basmati rice 25kg", "10063020", 10, 1450, 5)}); },
       "gf_ewb_small", true},
  };
  for (const Fault& f : faults) {
    // Fresh copies for each row, so that the fault of one row cannot carry over into the next.
    Json inv = invoice(), biz = business(), frm = form();
    f.spoil(inv, biz, frm);
    const auto got = check(inv, biz, frm, f.kind);
    const auto errors = keysOf(got.errors), warnings = keysOf(got.warnings);
    // The expected key only has to be among those found. One change may break a second rule too,
    // and the row still passes.
    EXPECT_TRUE(has(f.warning ? warnings : errors, f.key))
        << f.what << ": errors " << testing::PrintToString(errors) << ", warnings " << testing::PrintToString(warnings);
    // A warning must leave the file usable, so these rows also need an empty error list. Moving
    // such a check from warnings to errors fails here.
    if (f.warning) {
      EXPECT_TRUE(errors.empty()) << f.what << " blocks: " << testing::PrintToString(errors);
    }
  }
}

TEST(GstCheckEDoc, SentencesNameTheLineAndTheValuesAtFault) {
  Json inv = invoice(), frm = form();
  inv["items"][1]["hsn"] = "151";
  frm["vehicleNo"] = "mh 12 ab 12";
  const auto got = check(inv, business(), frm, gst::EDocKind::EwayBill);
  std::vector<std::string> english;
  for (const Said& s : got.errors) english.push_back(s.english());
  EXPECT_TRUE(has(english, "Line 2 (Sunflower oil 15L): HSN code must be 4, 6 or 8 digits."))
      << testing::PrintToString(english);
  EXPECT_TRUE(has(english, "Vehicle no mh 12 ab 12 looks wrong. Format: MH12AB1234."));
}

// Passing the check is not enough: the file must carry the cleaned number, as the typed spaces,
// hyphen and small letters must not reach the portal.
TEST(GstCheckEDoc, AVehicleTypedWithSpacesAndHyphensPasses) {
  Json frm = form();
  frm["vehicleNo"] = "mh 12-ab 1234";
  EXPECT_TRUE(check(invoice(), business(), frm, gst::EDocKind::EwayBill).errors.empty());
  const Json file = gst::ewbJson(*makeRecord(invoice()), *makeRecord(business()), *makeRecord(frm));
  EXPECT_EQ(file["billLists"][0]["vehicleNo"], "MH12AB1234");
}

TEST(GstCheckEDoc, TheStoredPlaceOfSupplyDecidesAsOnTheForm) {
  // The buyer's GSTIN is in Karnataka but the goods go to Maharashtra, and
  // the form billed CGST+SGST for that place: the portal check agrees.
  Json inv = invoice();
  inv["billGstin"] = gstinOf("29", 77);
  inv["placeOfSupply"] = "27";
  // The seller is in state 27 and so is the place of supply, which makes this a sale within the
  // state although the buyer's GSTIN begins with 29. Going by the GSTIN would ask for IGST.
  EXPECT_FALSE(has(keysOf(check(inv, business(), form(), gst::EDocKind::EInvoice).errors), "gf_tax_needs_igst"));
  // Only the tax type changes, and now the opposite error appears: the stored place is what the
  // tax is compared with.
  inv["taxType"] = "igst";
  EXPECT_TRUE(has(keysOf(check(inv, business(), form(), gst::EDocKind::EInvoice).errors), "gf_tax_needs_cgst_sgst"));
}

TEST(GstCheckEDoc, APlaceOfSupplyThatIsNoStateCodeCountsAsNone) {
  // Letters, a single digit, a space between digits, and two digits in Devanagari, which are
  // digits to a reader but not the ASCII digits of a state code.
  for (const char* place : {"ab", "9", "2 7", "१२"}) {
    Json inv = invoice();
    // Without this the state could still be read from the buyer's GSTIN, and the bad place would
    // go unnoticed.
    inv["billGstin"] = "";
    inv["placeOfSupply"] = place;
    EXPECT_TRUE(has(keysOf(check(inv, business(), form(), gst::EDocKind::EwayBill).errors), "gf_buyer_state")) << place;
    const Json bill = gst::ewbJson(*makeRecord(inv), *makeRecord(business()), *makeRecord(form()))["billLists"][0];
    EXPECT_EQ(bill["toStateCode"], 27) << place;  // the seller's own state, as the return files it
    // The two files differ on a missing place: the e-way bill falls back to a state code, while
    // the e-invoice leaves the place of supply empty. Both are still built although the check
    // reports an error, so building a file does not depend on the check passing.
    EXPECT_EQ(gst::einvJson(*makeRecord(inv), *makeRecord(business()), *makeRecord(form()))[0]["BuyerDtls"]["Pos"], "")
        << place;
  }
}

TEST(GstCheckEDoc, ExportsNeedNoBuyerGstinOrPin) {
  Json inv = invoice(), frm = form();
  // The supply type is what lifts the rules. For the fixture's ordinary supply, an e-invoice with
  // an empty buyer GSTIN gives gf_einv_b2b_only.
  inv["supplyType"] = "EXPWOP";
  inv["billGstin"] = "";
  inv["placeOfSupply"] = "96";
  inv["taxType"] = "igst";
  frm["toPin"] = "";
  const auto got = check(inv, business(), frm, gst::EDocKind::EInvoice);
  EXPECT_TRUE(got.errors.empty()) << testing::PrintToString(keysOf(got.errors));
  // A SEZ unit in the seller's own state is still billed IGST.
  Json sez = invoice();
  // On an ordinary bill within the state the same "igst" gives gf_tax_needs_cgst_sgst, so the
  // supply type has to outweigh the comparison of states.
  sez["supplyType"] = "SEZWP";
  sez["taxType"] = "igst";
  EXPECT_TRUE(check(sez, business(), form(), gst::EDocKind::EInvoice).errors.empty());
}

TEST(GstEInvoiceFile, CarriesTheInvoiceAsThePortalReadsIt) {
  Json inv = invoice(), biz = business(), frm = form();
  inv["reverseCharge"] = true;
  inv["billAddress"] = "";
  inv["shipTo"] = "Godown 3,\n  MIDC   Ambad, Nashik";
  inv["items"][0]["name"] = "Rice \"Royal\" 25kg\\bag";
  inv["shipping"] = 500;
  // Rounding is switched on while the total is already a whole number, so the expected total must
  // come out unchanged.
  inv["roundOff"] = true;
  const Json file = gst::einvJson(*makeRecord(inv), *makeRecord(biz), *makeRecord(frm));
  ASSERT_TRUE(file.is_array());
  ASSERT_EQ(file.size(), 1u);
  const Json& d = file[0];
  EXPECT_EQ(d["Version"], "1.1");
  EXPECT_EQ(d["TranDtls"]["RegRev"], "Y");
  EXPECT_EQ(d["TranDtls"]["SupTyp"], "B2B");
  // Day first, then month: this is 5 August, the month the GSTR-1 call at the end of this file
  // asks for.
  EXPECT_EQ(d["DocDtls"], Json({{"Typ", "INV"}, {"No", "INV-0001"}, {"Dt", "05/08/2025"}}));
  EXPECT_EQ(d["SellerDtls"]["LglNm"], "Deshmukh Distributors Pvt Ltd");
  EXPECT_EQ(d["SellerDtls"]["TrdNm"], "Deshmukh Distributors");
  EXPECT_EQ(d["SellerDtls"]["Addr1"], "Plot 12, Market Yard");
  // PIN codes are JSON numbers but state codes are strings, here and for the buyer's place of
  // supply. The comparison is by JSON type too, so "411037" in quotes would fail.
  EXPECT_EQ(d["SellerDtls"]["Pin"], 411037);
  EXPECT_EQ(d["SellerDtls"]["Stcd"], "27");
  // No billing address: the shipping address, its white space collapsed.
  EXPECT_EQ(d["BuyerDtls"]["Addr1"], "Godown 3, MIDC Ambad, Nashik");
  EXPECT_EQ(d["BuyerDtls"]["Pos"], "27");
  EXPECT_EQ(d["BuyerDtls"]["Pin"], 422001);
  // The portal refuses " and \ in free text.
  EXPECT_EQ(d["ItemList"][0]["PrdDesc"], "Rice 'Royal' 25kg/bag");
  EXPECT_EQ(d["ItemList"][0]["SlNo"], "1");
  EXPECT_EQ(d["ItemList"][1]["SlNo"], "2");
  EXPECT_EQ(d["ItemList"][0]["Unit"], "NOS");
  EXPECT_EQ(d["ItemList"][0]["AssAmt"], 58000);
  // 5 % of 58000 is 2900, split evenly into CGST and SGST. IGST is written as 0, not left out.
  EXPECT_EQ(d["ItemList"][0]["CgstAmt"], 1450);
  EXPECT_EQ(d["ItemList"][0]["IgstAmt"], 0);
  // 58000 + 19000 taxable, 5 % GST, 500 shipping: 81350 exactly, no round-off.
  EXPECT_EQ(d["ValDtls"]["AssVal"], 77000);
  EXPECT_EQ(d["ValDtls"]["OthChrg"], 500);
  EXPECT_EQ(d["ValDtls"]["TotInvVal"], 81350);
  // A vehicle without a transporter: no empty TransId or TransName.
  EXPECT_EQ(d["EwbDtls"], Json({{"Distance", 210}, {"TransMode", "1"}, {"VehNo", "MH12AB1234"}, {"VehType", "R"}}));
  // The distance is still filled in, yet the whole e-way bill block goes: with neither vehicle nor
  // transporter there is nothing to send.
  frm["vehicleNo"] = "";
  EXPECT_FALSE(gst::einvJson(*makeRecord(inv), *makeRecord(biz), *makeRecord(frm))[0].contains("EwbDtls"));
}

TEST(GstEwayBillFile, CarriesTheBillAsTheBulkUploadReadsIt) {
  Json inv = invoice(), frm = form();
  // A buyer without a GSTIN is written as "URP" in the e-way bill. Place 29 against the seller's
  // 27 makes it a sale to another state, hence IGST.
  inv["billGstin"] = "";
  inv["placeOfSupply"] = "29";
  inv["taxType"] = "igst";
  inv["shipTo"] = "Warehouse 2, Hubli 580020";
  inv["otherCharges"] = 120;
  inv["items"][0]["hsn"] = "07133100";
  inv["items"][1]["qty"] = 100;  // 190000 taxable: the largest line
  const Json file = gst::ewbJson(*makeRecord(inv), *makeRecord(business()), *makeRecord(frm));
  EXPECT_EQ(file["version"], "1.0.0621");
  const Json& b = file["billLists"][0];
  EXPECT_EQ(b["toGstin"], "URP");
  EXPECT_EQ(b["docDate"], "05/08/2025");
  EXPECT_EQ(b["fromStateCode"], 27);
  EXPECT_EQ(b["toStateCode"], 29);
  EXPECT_EQ(b["actToStateCode"], 29);
  EXPECT_EQ(b["toAddr1"], "Warehouse 2, Hubli 580020");
  EXPECT_EQ(b["mainHsnCode"], 15121110);
  EXPECT_EQ(b["itemList"][0]["hsnCode"], 7133100);  // a number: the leading 0 goes
  // The full 5 % goes to IGST and the CGST rate is 0, since the bill crosses a state border.
  EXPECT_EQ(b["itemList"][0]["igstRate"], 5);
  EXPECT_EQ(b["itemList"][0]["cgstRate"], 0);
  EXPECT_EQ(b["otherValue"], 120);
  // A number here, whereas the e-invoice writes the same mode as the string "1".
  EXPECT_EQ(b["transMode"], 1);
  EXPECT_EQ(b["vehicleType"], "R");
  // What the e-way bill API requires of a bill and of each item.
  for (const char* key : {"supplyType", "subSupplyType", "docType", "docNo", "docDate", "fromGstin", "fromPincode",
                          "fromStateCode", "toGstin", "toPincode", "toStateCode", "transDistance", "itemList",
                          "actToStateCode", "actFromStateCode"})
    EXPECT_TRUE(b.contains(key)) << key;
  // Quoted numbers would still look right in the file, so the JSON type itself is tested on every
  // item.
  for (const Json& item : b["itemList"]) {
    EXPECT_TRUE(item["hsnCode"].is_number());
    EXPECT_TRUE(item["taxableAmount"].is_number());
  }
  EXPECT_EQ(b["fromPincode"], 411037);
  // The PIN comes from the form, not from the shipping address, which ends in 580020.
  EXPECT_EQ(b["toPincode"], 422001);
  // Without a vehicle the transport mode and vehicle type stay in the bill as empty strings. The
  // mode thus changes from a number to a string, and neither key is dropped.
  frm["vehicleNo"] = "";
  const Json partA = gst::ewbJson(*makeRecord(inv), *makeRecord(business()), *makeRecord(frm))["billLists"][0];
  EXPECT_EQ(partA["transMode"], "");
  EXPECT_EQ(partA["vehicleType"], "");
}

class GstOps : public PageOnOpenBusiness {
 protected:
  GstOps() : PageOnOpenBusiness(7) {}
};

// Through the registry, so every answer is checked against its declared shape.
TEST_F(GstOps, EveryOperationAnswersInItsShape) {
  EXPECT_EQ(page.ok("pinIn", {"Indore 452001"}), "452001");
  EXPECT_EQ(page.ok("uqc", {"box"}), "BOX");
  EXPECT_EQ(page.ok("checkPasteBack", {{{"ackNo", "12"}}})["error"], "Ack no is digits only.");
  // Over the page an accepted paste answers with an empty error text, where the C++ function
  // returns an empty result.
  EXPECT_EQ(page.ok("checkPasteBack", {Json::object()})["error"], "");
  const Json checked = page.ok("checkEDoc", {invoice(), business(), form(), "ewb"});
  EXPECT_EQ(checked["errors"], Json::array());
  EXPECT_EQ(page.ok("einvJson", {invoice(), business(), form()})[0]["Version"], "1.1");
  EXPECT_EQ(page.ok("ewbJson", {invoice(), business(), form()})["billLists"].size(), 1u);
  const Json r1 = page.ok("gstr1Json", {Json::array({invoice()}), Json::array(), business(), "2025-08"});
  // The fixture buyer has a GSTIN and the invoice is dated in the month asked for, so it is
  // counted under b2b.
  EXPECT_EQ(r1["counts"]["b2b"], 1);
  // There is no month 13, so the call is refused with a sentence for the user and no file is made.
  EXPECT_EQ(page.refused("gstr1Json", {Json::array(), Json::array(), business(), "2025-13"}),
            "Pick one month (YYYY-MM) to make the GSTR-1 file.");
  // Has to stay last, since it asks which gst operations have not been called so far. A newly
  // added one fails here until the test calls it above.
  EXPECT_EQ(page.uncalled("gst"), std::vector<std::string>{});
}

}  // namespace
}  // namespace brisko
