// The classic invoice and the notes printed through it, as the page asks for
// them: what each GST status prints, the blocks and the settings that switch
// them, the QR codes the page draws, what people typed shown as typed, and
// credit and debit notes read from the books.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "open_business.hpp"

namespace brisko {
namespace {

// The picture handed over as the drawn payment QR. The tests check how it is embedded in the page,
// so nothing here depends on what it shows.
constexpr const char* kDrawn = "data:image/svg+xml;base64,PHN2Zy8+";

// A plain substring search: an expected part must match byte for byte, markup, spacing and rupee
// sign included.
bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Holds the shop, the invoice, the print settings and the drawings as plain JSON that a test edits
// before it renders. An edit to `business`, `prefs` or `lang` reaches the page only through
// `put()`, while `invoice` and `drawings` travel as arguments of the call.
struct InvoicePage : PageOnOpenBusiness {
  InvoicePage() : PageOnOpenBusiness(22) {
    business = {{"name", "Gupta Traders"},       {"legalName", "Gupta Traders Pvt Ltd"},
                {"address", "12 MG Road, Pune"}, {"dialCode", "+91"},
                {"phone", "9876543210"},         {"gstin", "27AAPFU0939F1ZV"},
                {"gstStatus", "registered"},     {"upiId", "gupta@okaxis"},
                {"upiName", "Gupta Traders"},    {"bankName", "HDFC Bank"},
                {"bankAccount", "50100012345678"}, {"bankIfsc", "HDFC0001234"},
                {"bankBranch", "FC Road"}};
    // The two lines come to ₹1,260: rice is 10 × 95 − 50 = 900 plus 5 % = 945, and oil is 2 × 150
    // = 300 plus 5 % = 315. The payment QR test expects this total in its payload, so changing a
    // quantity, rate or discount here changes that text too.
    invoice = {{"id", "inv_1"},
               {"no", "INV-0007"},
               {"date", "2026-01-05"},
               {"fy", "2025-26"},
               {"billTo", "Sharma Stores"},
               {"billPhone", "9822012345"},
               {"billAddress", "4 Station Road, Nashik"},
               {"billGstin", "27AABCS1429B1Z1"},
               {"taxType", "cgst-sgst"},
               {"note", "Against order SO-0003"},
               {"items", Json::array({{{"name", "Basmati Rice"}, {"hsn", "1006"}, {"qty", 10}, {"unit", "kg"},
                                       {"rate", 95}, {"discount", 50}, {"gstRate", 5}},
                                      {{"name", "Sunflower Oil"}, {"hsn", "1512"}, {"qty", 2}, {"unit", "l"},
                                       {"rate", 150}, {"gstRate", 5}}})}};
    // Only the terms are set, so every other setting is left to its default unless a test replaces
    // or extends this object.
    prefs = {{"terms", "Goods once sold are not taken back."}};
  }
  Json business, invoice, prefs;
  // Needed from the start, because the shop has a UPI id and `invoiceHTML` refuses to print when
  // the payment QR it needs was not drawn.
  Json drawings = {{"upiQr", kDrawn}};
  std::string lang = "en";

  // Writes the current copies into the store. `html()` calls it by itself, but a test that calls
  // an operation directly must call it first, or the page still sees the values of the previous
  // call.
  void put() {
    store.setState({{"business", Field::of(business)},
                    {"receiptPrefs", Field::of(prefs)},
                    {"lang", Field::of(Json(lang))}});
  }
  // Stores the state and renders in one step. Printing is off by default here, the opposite of the
  // operation itself, which prints when the argument is left out; this keeps the print script out
  // of the pages that other tests search.
  std::string html(bool autoPrint = false) {
    put();
    Json answer = page.ok("invoiceHTML", {invoice, drawings, autoPrint});
    return answer.is_string() ? answer.get<std::string>() : "";
  }
};

// The shop's GST status decides the title and whether tax appears at all; the invoice's tax type
// only decides how the tax is split once it appears. That is why an unregistered shop with a
// "cgst-sgst" invoice must still print no CGST or SGST row.
TEST_F(InvoicePage, EachGstStatusPrintsItsTitleAndOnlyItsTaxColumns) {
  struct Case {
    const char* status;
    const char* taxType;
    const char* title;
    bool gst;
    bool composition;
  };
  // "unsure" behaves as "registered" does. "composition" shares the layout without tax with
  // "unregistered" but has its own title and a declaration of its own.
  for (const Case& c : {
           Case{"registered", "cgst-sgst", "TAX INVOICE", true, false},
           Case{"unsure", "igst", "TAX INVOICE", true, false},
           Case{"unregistered", "cgst-sgst", "INVOICE", false, false},
           Case{"composition", "cgst-sgst", "BILL OF SUPPLY", false, true},
       }) {
    SCOPED_TRACE(c.status);
    business["gstStatus"] = c.status;
    invoice["taxType"] = c.taxType;
    const std::string p = html();
    EXPECT_TRUE(has(p, std::string("<div class=\"doc-title\">") + c.title + "</div>")) << p;
    EXPECT_EQ(has(p, ">GST%</th>"), c.gst);
    // Both numbers go together: without GST on the invoice even the buyer's GSTIN is left out,
    // although the invoice still holds it.
    EXPECT_EQ(has(p, "GSTIN: 27AAPFU0939F1ZV"), c.gst);  // the shop's own
    EXPECT_EQ(has(p, "GSTIN: 27AABCS1429B1Z1"), c.gst);  // the buyer's
    EXPECT_EQ(has(p, "<td>Taxable value</td>"), c.gst);
    // The same place in the totals carries one of two labels, so exactly one of "Taxable value"
    // and "Subtotal" is expected for each status.
    EXPECT_EQ(has(p, "<td>Subtotal</td>"), !c.gst);
    // Compared as a string because `taxType` is a `const char*`, and `==` on two pointers would
    // compare addresses instead of text.
    const bool igst = std::string(c.taxType) == "igst";
    EXPECT_EQ(has(p, "<td>CGST</td>") && has(p, "<td>SGST</td>"), c.gst && !igst);
    EXPECT_EQ(has(p, "<td>IGST</td>"), c.gst && igst);
    EXPECT_EQ(has(p, "Composition taxable person, not eligible to collect tax on supplies."), c.composition);
  }
}

// Follows one invoice from its line figures to the total in words, then changes a single rate so
// that rounding has something to do.
TEST_F(InvoicePage, FiguresComeFromTheInvoicesTotals) {
  invoice["shipping"] = 40;
  invoice["packaging"] = -5;  // not above 0: not printed, not counted
  invoice["roundOff"] = true;
  // Cess is charged on the taxable value beside GST, not on top of it: 1 % of 900 is 9, where 1 %
  // of 945 would give 9.45.
  invoice["items"][0]["cessRate"] = 1;
  const std::string p = html();
  // Rice: 950 − 50 = 900 taxable, 5 % GST, 1 % cess = 954; oil 300 + 15 = 315.
  EXPECT_TRUE(has(p, "<div class=\"muted small\">Disc: ₹50</div>")) << p;
  // The row keeps three stages apart: the rate as typed (₹95), the taxable value after the
  // discount (₹900) and the total with GST and cess (900 + 45 + 9 = ₹954).
  EXPECT_TRUE(has(p, "<td class=\"r\">10 kg</td><td class=\"r\">₹95</td><td class=\"r\">5%</td>"
                     "<td class=\"r\">₹900</td><td class=\"r\">₹954</td>"));
  EXPECT_TRUE(has(p, "<td>Taxable value</td><td class=\"r\">₹1,200</td>"));
  // GST is 45 on the rice and 15 on the oil, 60 together, and CGST is half of it.
  EXPECT_TRUE(has(p, "<td>CGST</td><td class=\"r\">₹30</td>"));
  EXPECT_TRUE(has(p, "<td>Cess</td><td class=\"r\">₹9</td>"));
  EXPECT_TRUE(has(p, "<td>Shipping</td><td class=\"r\">₹40</td>"));
  EXPECT_FALSE(has(p, "Packaging"));
  EXPECT_FALSE(has(p, "Round off"));  // 1,309 is already whole
  // 1,200 taxable + 60 GST + 9 cess + 40 shipping = 1,309. Had the packaging of −5 been counted,
  // this would read 1,304.
  EXPECT_TRUE(has(p, "<tr class=\"grand\"><td>Grand Total</td><td class=\"r\">₹1,309</td>"));
  EXPECT_TRUE(has(p, "One Thousand Three Hundred Nine Rupees Only"));

  invoice["items"][1]["rate"] = 150.2;  // 300.40 + 15.02: ₹1,309.42 rounds down by 0.42
  const std::string rounded = html();
  // The row shows what was added to reach the whole rupee, 1,309 − 1,309.42, so rounding down
  // carries a minus sign, placed before the rupee sign.
  EXPECT_TRUE(has(rounded, "<td>Round off</td><td class=\"r\">-₹0.42</td>")) << rounded;
  EXPECT_TRUE(has(rounded, "<td>Grand Total</td><td class=\"r\">₹1,309</td>"));
}

// Walks the page once from the heading to the footer. Each block is looked for from where the
// previous one was found, so a block that is present but printed too early fails just as a missing
// one does.
TEST_F(InvoicePage, TheBlocksComeInTheirOrder) {
  // The signature picture and the IRN are absent from the fixture's data, so they are set here to
  // give their blocks something to print.
  business["signatureImage"] = "data:image/png;base64,SIG";
  invoice["irn"] = "a1b2c3";
  const std::string p = html();
  size_t at = 0;
  for (const char* block : {"<h1", "Gupta Traders Pvt Ltd", "12 MG Road, Pune · +91 9876543210 · GSTIN:", "TAX INVOICE",
                            "<hr", "Invoice No:</b> INV-0007 (FY 2025-26)", "Date:</b> 5 Jan 2026", "IRN: a1b2c3",
                            "Bill To:", "Sharma Stores", "Ship to", "<th>#</th>", "Basmati Rice", "HSN: 1006",
                            "Sunflower Oil", "Taxable value", "Grand Total", "Amount in words:", "Note:</b> Against order",
                            "Terms:</b> Goods once sold", "Bank details:</b> Bank: HDFC Bank · A/c: 50100012345678 · "
                                                           "IFSC: HDFC0001234 · Branch: FC Road",
                            "Pay via UPI · gupta@okaxis", "data:image/png;base64,SIG", "For Gupta Traders",
                            "Authorised Signatory", "Generated by Brisko · E&amp;OE"}) {
    // Listed at the place the block would take, but tested for absence in the whole page. It must
    // skip the search below, which would otherwise demand it and stop the test.
    if (std::string(block) == "Ship to") {  // only with a shipping address
      EXPECT_FALSE(has(p, block));
      continue;
    }
    const size_t found = p.find(block, at);
    // An assertion that ends the test, because `at` would become `npos` and every later block
    // would then be reported missing as well.
    ASSERT_NE(found, std::string::npos) << block << " after " << at << "\n" << p;
    at = found;
  }
  // Checked apart from the walk, since the title belongs to the document's head and comes before
  // the `<h1` the walk starts from.
  EXPECT_TRUE(has(p, "<title>Invoice INV-0007</title>"));
}

// Each case gives the settings and the parts that must or must not appear. Several list a part
// that should survive, such as the grand total with the tax split off, to show that only the named
// block went away.
TEST_F(InvoicePage, SettingsSwitchTheirBlocksAndColumns) {
  struct Case {
    const char* name;
    Json prefs;
    std::vector<const char*> present, absent;
  };
  // The first case pins the defaults that the others depart from. Text sizes scale and then round
  // to whole pixels: the heading goes from 26px to 26 × 1.5 = 39px. The QR case still receives the
  // drawing through `html()`, so the block is missing because of the setting and not for want of a
  // picture.
  const std::vector<Case> cases = {
      {"defaults", Json::object(), {">Rate</th>", ">Taxable</th>", ">Total</th>", "HSN: 1006", "Amount in words:",
                                    "Authorised Signatory", "border-top:1px dashed", "@page{size:210mm 297mm;margin:12mm}",
                                    "h1{font-size:26px}", "color:#0f2e28"}, {}},
      {"rates off", {{"showRates", false}}, {}, {">Rate</th>", "<td class=\"r\">₹95</td>"}},
      {"tax split off", {{"showTaxBreakup", false}}, {"Grand Total"}, {">Taxable</th>", "<td>CGST</td>", "Taxable value"}},
      {"amounts off", {{"showAmounts", false}}, {}, {">Total</th>"}},
      {"item codes off", {{"showItemCode", false}}, {}, {"HSN: 1006"}},
      {"words off", {{"showAmountInWords", false}}, {}, {"Amount in words:"}},
      {"signature off", {{"showSignature", false}}, {}, {"Authorised Signatory"}},
      {"address off", {{"showAddress", false}}, {"Gupta Traders"}, {"12 MG Road"}},
      {"solid rule", {{"divider", "solid"}}, {"border-top:1px solid #000;margin:10px 0"}, {}},
      {"no rule", {{"divider", "none"}}, {}, {"margin:10px 0\">"}},
      {"A5", {{"kind", "invoice"}, {"paperMm", 148}}, {"@page{size:148mm 210mm;margin:12mm}", ".page{width:148mm"}, {}},
      {"A5 asked by a receipt style", {{"kind", "receipt"}, {"paperMm", 148}}, {"@page{size:210mm 297mm"}, {}},
      {"larger text", {{"fontScale", 1.5}}, {"h1{font-size:39px}", "table{font-size:20px}", ".grand td{font-size:26px"}, {}},
      {"accent", {{"accent", "#b23a0a"}}, {"color:#b23a0a"}, {}},
      // A colour stored by an older copy or by hand never reaches the style unchecked.
      {"stored bad accent", {{"accent", "red}</style><script>alert(1)</script>"}}, {"color:#0f2e28"}, {"alert(1)"}},
      {"QR off", {{"showQR", false}}, {}, {"Pay via UPI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the settings whole instead of merging them, so nothing carries over from the case
    // before and whatever a case leaves out falls back to its default.
    prefs = c.prefs;
    const std::string p = html();
    for (const char* part : c.present) EXPECT_TRUE(has(p, part)) << part << "\n" << p;
    for (const char* part : c.absent) EXPECT_FALSE(has(p, part)) << part;
  }
}

// Tries the account named on the invoice first, then the one marked as default, then the first in
// the list.
TEST_F(InvoicePage, TheBankAccountIsTheChosenOneElseTheDefaultElseTheFirst) {
  // The default is deliberately the second entry, so that falling back to the default and falling
  // back to the first give different text.
  const Json accounts = Json::array({{{"id", "b1"}, {"bankName", "SBI"}, {"accountNumber", "111"}, {"isDefault", false}},
                                     {{"id", "b2"}, {"bankName", "ICICI"}, {"accountNumber", "222"}, {"isDefault", true}},
                                     {{"id", "b3"}, {"bankName", ""}, {"accountNumber", "333"}}});
  struct Case {
    Json accounts;
    const char* chosen;
    const char* printed;  // null: no bank block
  };
  // An id that matches no account is treated like no choice at all. With `accounts[0]` alone,
  // which is marked as not default, the first entry is the last resort. A chosen account without a
  // bank name prints no block and does not fall back to the default.
  for (const Case& c : {
           Case{accounts, "b1", "Bank: SBI · A/c: 111"},
           Case{accounts, "", "Bank: ICICI · A/c: 222"},
           Case{accounts, "gone", "Bank: ICICI · A/c: 222"},
           Case{Json::array({accounts[0]}), "", "Bank: SBI · A/c: 111"},
           Case{accounts, "b3", nullptr},  // an account without a bank name
       }) {
    // The shop's single-account fields still name HDFC Bank. The list takes precedence over them,
    // and they do not come back even when the chosen account prints nothing.
    business["bankAccounts"] = c.accounts;
    invoice["bankAccountId"] = c.chosen;
    const std::string p = html();
    if (c.printed) EXPECT_TRUE(has(p, c.printed)) << c.chosen << "\n" << p;
    else EXPECT_FALSE(has(p, "Bank details:")) << c.chosen;
  }
}

// Puts markup or quotes into the values that people type and into the picture addresses, then
// checks both sides: the escaped form is on the page and the raw form is not.
TEST_F(InvoicePage, TypedTextPrintsLiterallyAndPicturesCannotLeaveTheirAttribute) {
  business["name"] = "<b>A&B</b>";
  // Starts as a picture address does, so it is printed, but its quote must come out as `&quot;` or
  // it would end `src` and turn the rest into an attribute of its own.
  business["logo"] = "data:image/png;base64,AAA\" onerror=\"alert(1)";
  // Not a picture address at all, so it is left out entirely instead of being escaped.
  business["signatureImage"] = "javascript:alert(2)";
  invoice["billTo"] = "\"Ravi\" <script>alert(3)</script>";
  invoice["items"][0]["name"] = "Tea & 'Toast'";
  invoice["note"] = "<i>urgent</i>";
  prefs["terms"] = "<img src=x onerror=alert(4)>";
  // The drawings come from the page as an argument and get the same escaping as the stored
  // pictures.
  drawings["upiQr"] = std::string(kDrawn) + "\" onload=\"alert(5)";
  const std::string p = html();
  EXPECT_TRUE(has(p, "&lt;b&gt;A&amp;B&lt;/b&gt;</h1>")) << p;
  EXPECT_TRUE(has(p, "<title>Invoice INV-0007</title>"));
  EXPECT_TRUE(has(p, "For &lt;b&gt;A&amp;B&lt;/b&gt;"));
  EXPECT_TRUE(has(p, "src=\"data:image/png;base64,AAA&quot; onerror=&quot;alert(1)\""));
  EXPECT_TRUE(has(p, "&quot;Ravi&quot; &lt;script&gt;alert(3)&lt;/script&gt;"));
  EXPECT_TRUE(has(p, "Tea &amp; &#39;Toast&#39;"));
  EXPECT_TRUE(has(p, "&lt;i&gt;urgent&lt;/i&gt;"));
  EXPECT_TRUE(has(p, "&lt;img src=x onerror=alert(4)&gt;"));
  EXPECT_TRUE(has(p, "PHN2Zy8+&quot; onload=&quot;alert(5)\""));
  EXPECT_FALSE(has(p, "javascript:"));
  // The words "onerror" and "onload" do remain in the page as text, so the search includes the raw
  // quote before them; the escaped form reads `&quot; onerror` and does not match.
  EXPECT_FALSE(has(p, "<b>A&") || has(p, "<i>") || has(p, "<img src=x") || has(p, "\" onerror") || has(p, "\" onload"));
  EXPECT_EQ(p.find("<script"), std::string::npos);  // no print script asked for, and none typed in
}

// The page first asks `invoiceDrawings` what has to be drawn, draws it, and passes the pictures to
// `invoiceHTML`. A drawing that is needed but missing refuses the whole print, so no invoice comes
// out with a gap where its QR belongs.
TEST_F(InvoicePage, TheQrCodesArePrintedOnlyAsThePageDrewThem) {
  put();
  Json needed = page.ok("invoiceDrawings", {invoice});
  // The id and the name are percent-encoded, `@` as `%40` and a space as `%20`, and the amount is
  // the invoice total with two decimals: 945 + 315 = 1260.00.
  EXPECT_EQ(needed["upiQr"]["payload"], "upi://pay?pa=gupta%40okaxis&pn=Gupta%20Traders&cu=INR&am=1260.00");
  EXPECT_TRUE(needed["signedQr"].is_null());
  // Null, an empty object and a web address count alike as not drawn: the last has the right key,
  // but it is not a picture carried in the data itself.
  for (const Json& bad : {Json(nullptr), Json::object(), Json({{"upiQr", "https://evil.example/qr.png"}})}) {
    EXPECT_EQ(page.refused("invoiceHTML", {invoice, bad}),
              "The payment QR could not be drawn, so the invoice was not printed. Please try again.")
        << bad;
  }

  // With a signed QR on the invoice a second drawing is needed. Its text goes to the page
  // unchanged, as a plain string, where the payment QR comes as an object with a `payload`.
  invoice["signedQr"] = "eyJhbGciOi.signed";
  invoice["irn"] = "f3a9";
  invoice["ackNo"] = "112410000123";
  invoice["ackDate"] = "2026-01-05";
  invoice["ewbNo"] = "331000123456";
  invoice["ewbValidTill"] = "2026-01-07";
  put();
  needed = page.ok("invoiceDrawings", {invoice});
  EXPECT_EQ(needed["signedQr"], "eyJhbGciOi.signed");
  // `drawings` holds only the payment QR at this point, so the refusal names the other one.
  EXPECT_EQ(page.refused("invoiceHTML", {invoice, drawings}),
            "The e-invoice QR could not be drawn, so the invoice was not printed. Please try again.");
  drawings["signedQr"] = "data:image/svg+xml;base64,U0lHTkVE";
  const std::string p = html();
  EXPECT_TRUE(has(p, "<img class=\"signed-qr\" src=\"data:image/svg+xml;base64,U0lHTkVE\"")) << p;
  // From here the lines are searched in sequence, which fixes that the e-invoice and e-way details
  // follow the signed QR and keep this order among themselves.
  size_t at = p.find("signed-qr");
  for (const char* l : {"IRN: f3a9", "Ack No: 112410000123 · 5 Jan 2026", "E-way bill: 331000123456 · valid till 7 Jan 2026"}) {
    const size_t found = p.find(l, at);
    ASSERT_NE(found, std::string::npos) << l;
    at = found;
  }

  // The shop's own QR picture needs no drawing; with the QR off or no UPI
  // id at all there is nothing to draw.
  business["qrImage"] = "data:image/png;base64,OWNQR";
  put();
  EXPECT_EQ(page.ok("invoiceDrawings", {invoice})["upiQr"]["kind"], "picture");
  // Passes only the signed QR and is still accepted, because the shop's own picture is taken from
  // the business and no payment drawing is asked for.
  EXPECT_TRUE(has(page.ok("invoiceHTML", {invoice, {{"signedQr", drawings["signedQr"]}}, false}).get<std::string>(),
                  "src=\"data:image/png;base64,OWNQR\""));
  // Both have to be emptied: with the picture gone but the UPI id kept, a payment QR would have to
  // be drawn again.
  business["qrImage"] = "";
  business["upiId"] = "";
  put();
  EXPECT_TRUE(page.ok("invoiceDrawings", {invoice})["upiQr"].is_null());
  // `html()` still passes a payment drawing here; a drawing nobody needs is ignored, not printed.
  EXPECT_FALSE(has(html(), "Pay via UPI"));
}

TEST_F(InvoicePage, ThePagePrintsItselfUnlessAskedNotTo) {
  EXPECT_TRUE(has(html(true), "setTimeout(function(){print()},350)"));
  EXPECT_FALSE(has(html(false), "print()"));
  put();
  // Called directly, since `html()` fills in the argument and could not show what happens when it
  // is left out.
  EXPECT_TRUE(has(page.ok("invoiceHTML", {invoice, drawings}).get<std::string>(), "print()"));  // left out: prints
}

// The language setting changes the labels and the title, while the shop's name prints as typed.
// The font rules for both scripts are expected even though this page is in Hindi, as a name in the
// other script may appear on it.
TEST_F(InvoicePage, PagesCarryTheBundledFontsForIndianScripts) {
  lang = "hi";
  business["name"] = "गुप्ता ट्रेडर्स";
  const std::string p = html();
  EXPECT_TRUE(has(p, "<html lang=\"hi\">"));
  EXPECT_TRUE(has(p, "font-family:'Noto Sans Devanagari';src:url('/fonts/NotoSansDevanagari-Regular.woff2')"));
  EXPECT_TRUE(has(p, "font-family:'Noto Sans Bengali';src:url('/fonts/NotoSansBengali-Regular.woff2')"));
  // Browsers pick a font per character, so Arial keeps the Latin text and the bundled fonts serve
  // the characters it lacks.
  EXPECT_TRUE(has(p, "font-family:Arial,'Noto Sans Devanagari','Noto Sans Bengali',sans-serif"));
  EXPECT_TRUE(has(p, "गुप्ता ट्रेडर्स</h1>"));
  EXPECT_TRUE(has(p, "<td>कुल रकम</td>")) << p;
  EXPECT_TRUE(has(p, "<div class=\"doc-title\">टैक्स इनवॉइस</div>"));
}

// Two separate conditions lead to the same refusal: a saved design in the settings, or a jewellery
// workshop in the business.
TEST_F(InvoicePage, TheDesignedRendererIsNotBuiltAndSaysSo) {
  const char* sentence =
      "This business's invoices are drawn from a saved design or the jewellery layout, which this version cannot print "
      "yet.";
  prefs["invoiceDesign"] = {{"paper", "a4"}};
  put();
  EXPECT_EQ(page.refused("invoiceHTML", {invoice, drawings}), sentence);
  // Removed before the second check, so that the refusal there can only come from the workshop.
  prefs.erase("invoiceDesign");
  business["workshop"] = "jewellery";
  put();
  EXPECT_EQ(page.refused("invoiceHTML", {invoice, drawings}), sentence);
}

// ---- Notes ------------------------------------------------------------------------

struct NotePage : InvoicePage {
  // Differs from its invoice where the tests need it: it has its own tax type, and its date falls
  // after 1 April, in the next financial year. It has no address, so a printed address shows that
  // the invoice was looked up. The total is 2 × 95 = 190 plus 5 % = 199.50.
  Json creditNote = {{"id", "cn_1"},
                     {"no", "CN-0003"},
                     {"date", "2026-04-02"},
                     {"invoiceId", "inv_1"},
                     {"saleId", "sale_1"},
                     {"customer", "Sharma Stores"},
                     {"custPhone", "9822012345"},
                     {"custGstin", "27AABCS1429B1Z1"},
                     {"taxType", "igst"},
                     {"items", Json::array({{{"name", "Basmati Rice"}, {"hsn", "1006"}, {"qty", 2}, {"rate", 95},
                                             {"gstRate", 5}}})},
                     {"total", 199.5},
                     {"reason", "Damaged bags"}};
  // Names its supplier and bill only by id and carries no tax type. The total is 5 × 40 = 200 plus
  // 5 % = 210.
  Json debitNote = {{"id", "dn_1"},
                    {"no", "DN-0001"},
                    {"date", "2026-02-10"},
                    {"supplierId", "sup_1"},
                    {"billId", "pur_1"},
                    {"items", Json::array({{{"name", "Sugar"}, {"qty", 5}, {"rate", 40}, {"gstRate", 5}}})},
                    {"total", 210}};

  // Notes are read from the books by id, so everything they refer to must be stored as records,
  // the invoice included, which `put()` leaves out.
  void putBooks() {
    store.setState({{"business", Field::of(business)},
                    {"receiptPrefs", Field::of(prefs)},
                    {"lang", Field::of(Json(lang))},
                    {"invoices", Field::of(makeList({makeRecord(invoice)}))},
                    {"creditNotes", Field::of(makeList({makeRecord(creditNote)}))},
                    {"debitNotes", Field::of(makeList({makeRecord(debitNote)}))},
                    {"suppliers", Field::of(makeList({makeRecord(Json{{"id", "sup_1"},
                                                                      {"name", "Nashik Sugar Mills"},
                                                                      {"phone", "9000000001"},
                                                                      {"gstin", "27AAACN1234F1Z5"},
                                                                      {"address", "MIDC, Nashik"}})}))},
                    {"purchaseBills", Field::of(makeList({makeRecord(Json{
                                          {"id", "pur_1"}, {"billNo", "NSM/889"}, {"date", "2026-02-01"}})}))}});
  }
  // Saves the books again on each call, so a test can edit a note and print it again under the
  // same id. The `false` keeps the print script out.
  std::string note(const char* op, const char* id) {
    putBooks();
    Json answer = page.ok(op, {id, false});
    return answer.is_string() ? answer.get<std::string>() : "";
  }
};

TEST_F(NotePage, ACreditNotePrintsAsAnInvoiceUnderItsOwnTitle) {
  const std::string p = note("creditNoteHTML", "cn_1");
  EXPECT_TRUE(has(p, "<div class=\"doc-title\">CREDIT NOTE</div>")) << p;
  // Its financial year is its own date's, not the invoice's.
  EXPECT_TRUE(has(p, "<b>No.</b> CN-0003 (FY 2026-27)"));
  EXPECT_TRUE(has(p, "<b>Date:</b> 2 Apr 2026"));
  // Name and phone are on the note itself; the address comes from the invoice it refers to.
  EXPECT_TRUE(has(p, "Sharma Stores</div><div>9822012345</div><div>4 Station Road, Nashik</div>"));
  EXPECT_TRUE(has(p, "<b>Note:</b> Against invoice INV-0007 dated 5 Jan 2026 · Reason: Damaged bags"));
  // The note's own tax type decides: all 9.50 is IGST, although the invoice is split into CGST and
  // SGST. Paise print with two digits, where whole rupees print with none.
  EXPECT_TRUE(has(p, "<td>IGST</td><td class=\"r\">₹9.50</td>"));
  EXPECT_TRUE(has(p, "<td>Grand Total</td><td class=\"r\">₹199.50</td>"));
  EXPECT_TRUE(has(p, "<title>Note CN-0003</title>"));
  // No one pays the shop against a return.
  EXPECT_FALSE(has(p, "Pay via UPI"));
  EXPECT_FALSE(has(p, "Invoice No:"));

  // The note still has its `saleId`, and without an invoice that is what makes it a return against
  // a counter sale.
  creditNote.erase("invoiceId");
  EXPECT_TRUE(has(note("creditNoteHTML", "cn_1"), "<b>Note:</b> Against a counter sale · Reason: Damaged bags"));
  // An invoice id that is no longer in the books gives nothing to refer to, and does not turn the
  // note into a counter sale. With the reason gone too, the whole line disappears, label included.
  creditNote["invoiceId"] = "inv_deleted";
  creditNote.erase("reason");
  EXPECT_FALSE(has(note("creditNoteHTML", "cn_1"), "Note:"));
}

TEST_F(NotePage, ADebitNoteIsBilledToItsSupplierAgainstTheirBill) {
  const std::string p = note("debitNoteHTML", "dn_1");
  EXPECT_TRUE(has(p, "<div class=\"doc-title\">DEBIT NOTE</div>")) << p;
  // February 2026 still belongs to the financial year that began in April 2025.
  EXPECT_TRUE(has(p, "<b>No.</b> DN-0001 (FY 2025-26)"));
  EXPECT_TRUE(has(p, "Nashik Sugar Mills</div><div>9000000001</div><div>MIDC, Nashik</div><div>GSTIN: 27AAACN1234F1Z5"));
  EXPECT_TRUE(has(p, "<b>Note:</b> Against supplier bill NSM/889 dated 1 Feb 2026"));
  // With no tax type on the note, the tax of 10 is split in two as within one state.
  EXPECT_TRUE(has(p, "<td>CGST</td><td class=\"r\">₹5</td>"));
}

TEST_F(NotePage, ANoteThatIsGoneIsRefusedWithASentence) {
  putBooks();
  EXPECT_EQ(page.refused("creditNoteHTML", {"cn_gone"}), "This note is not in the books any more.");
  // The id exists, but as a credit note: each operation looks in its own list only.
  EXPECT_EQ(page.refused("debitNoteHTML", {"cn_1"}), "This note is not in the books any more.");
}

}  // namespace
}  // namespace brisko
