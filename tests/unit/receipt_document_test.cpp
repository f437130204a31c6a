// The counter receipt through the registry, as the page asks for it: what
// people typed is shown and never read as markup, the figures, the payment
// QR's rules, the shared texts, and the receipt settings.
#include <gtest/gtest.h>

#include <string>

#include "open_business.hpp"

namespace brisko {
namespace {

// These tests change the fixture's business, sale, settings or language, then ask the registry for
// the receipt as data or as a printable page. view() and html() first write all four into the
// store, so a change takes effect at the next call. A test that calls another operation directly
// has to call put() itself. Both forms are built from the same stored sale, which lets a test
// compare a figure in the data with its text on the page.
struct Receipt : PageOnOpenBusiness {
  Receipt() : PageOnOpenBusiness(21) {
    business = {{"name", "Gupta Traders"}, {"address", "12 MG Road, Pune"}, {"dialCode", "+91"},
                {"phone", "98765 43210"},  {"upiId", "gupta@okaxis"},       {"upiName", "Gupta Traders"},
                {"qrImage", ""},           {"sells", "both"}};
    // The figures agree with the single line: 2 × 118 = 236 and 2 × 90 = 180. The last six
    // characters of the id, in capitals, are the receipt number ABC123 that later tests expect.
    sale = {{"id", "sale_m1x2y3abc123"},
            {"date", "2025-06-15"},
            {"time", "11:05"},
            {"customer", "Ravi"},
            {"amount", 236},
            {"cost", 180},
            {"mode", "upi"},
            {"lines", Json::array({{{"productId", "prod_1"}, {"name", "Tea"}, {"qty", 2}, {"price", 118}, {"cost", 90}}})}};
    prefs = {{"title", "Payment Receipt"}, {"showQR", true}, {"footer", "Thank you for your business!"}};
  }
  Json business, sale, prefs;
  std::string lang = "en";

  // The store is given a sales list holding just this one sale, so nothing from an earlier put()
  // remains in it.
  void put() {
    store.setState({{"business", Field::of(business)},
                    {"sales", Field::of(makeList({makeRecord(sale)}))},
                    {"receiptPrefs", Field::of(prefs)},
                    {"lang", Field::of(Json(lang))}});
  }
  Json view() {
    put();
    return page.ok("receiptView", {sale["id"]});
  }
  // The page draws the UPI QR itself and passes the picture in, so the default argument plays that
  // part with a tiny GIF.
  std::string html(Json qrPicture = "data:image/gif;base64,R0lGODlhAQABAAAAACw=") {
    put();
    Json answer = page.ok("receiptHTML", {sale["id"], qrPicture});
    // A refused call has already been recorded as a failure by page.ok and gives null. Returning
    // empty text lets the test's later searches run instead of throwing.
    return answer.is_string() ? answer.get<std::string>() : "";
  }
};

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST_F(Receipt, TypedTextIsShownAsWrittenAndNeverAsMarkup) {
  business["name"] = "<b>A&B</b>";
  sale["customer"] = "\"Ravi\" <script>alert(1)</script>";
  sale["note"] = "it's <i>paid</i>";
  sale["lines"][0]["name"] = "Tea & \"Toast\"";
  prefs["footer"] = "<img src=x onerror=alert(1)>";
  const std::string page = html();
  // Each character is escaped exactly once: the typed & becomes &amp;, while the & of &lt; is not
  // escaped again.
  EXPECT_TRUE(has(page, "<h1>&lt;b&gt;A&amp;B&lt;/b&gt;</h1>")) << page;
  EXPECT_TRUE(has(page, "&quot;Ravi&quot; &lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_TRUE(has(page, "it&#39;s &lt;i&gt;paid&lt;/i&gt;"));
  EXPECT_TRUE(has(page, "Tea &amp; &quot;Toast&quot; × 2"));
  EXPECT_TRUE(has(page, "&lt;img src=x onerror=alert(1)&gt;"));
  EXPECT_FALSE(has(page, "<b>") || has(page, "<i>") || has(page, "<img src=x"));
  // The page's own print script is the only one it carries.
  EXPECT_EQ(page.find("<script"), page.rfind("<script"));
}

TEST_F(Receipt, AnUploadedQrPictureCannotLeaveItsAttribute) {
  struct Case {
    const char* stored;
    const char* printed;  // what stands in src="…", or null for no picture
  };
  for (const Case& c : {
           Case{"data:image/png;base64,AAA\" onerror=\"alert(1)", "data:image/png;base64,AAA&quot; onerror=&quot;alert(1)"},
           Case{"https://cdn.example.in/qr.png?a=1&b=2", "https://cdn.example.in/qr.png?a=1&amp;b=2"},
           Case{"javascript:alert(1)", nullptr},
           Case{"file:///etc/passwd", nullptr},
       }) {
    // The fixture's UPI id stays set, so when a stored picture is turned down there is still a QR
    // to generate, and its picture is the GIF that html() passes.
    business["qrImage"] = c.stored;
    const std::string page = html();
    if (c.printed) {
      EXPECT_TRUE(has(page, std::string("src=\"") + c.printed + "\"")) << c.stored << "\n" << page;
      // The text onerror may appear, but only after an escaped quote. A real quote before it would
      // have closed src and started a new attribute.
      EXPECT_FALSE(has(page, "\" onerror")) << c.stored;
    } else {
      // Not a picture a page may show: the generated UPI QR stands in its place.
      EXPECT_EQ(page.find(c.stored), std::string::npos) << c.stored;
      EXPECT_TRUE(has(page, "src=\"data:image/gif;base64,")) << c.stored;
    }
  }
}

TEST_F(Receipt, FiguresAreRoundedToPaiseAndWrittenAsMoney) {
  // 33.1 has no exact binary form, so the sum is computed the way a real sale would be and must
  // still print as 1,599.30.
  sale["amount"] = 3 * 33.1 + 1500;
  sale["lines"] = Json::array({{{"name", "Rice"}, {"qty", 3}, {"price", 33.1}, {"cost", 30}},
                               {{"name", "Oil"}, {"qty", 1.5}, {"price", 1000}, {"cost", 900}}});
  sale["mode"] = "cash";
  const Json v = view();
  ASSERT_EQ(v["lines"].size(), 2u);
  EXPECT_EQ(v["lines"][0], Json({{"name", "Rice"}, {"qty", "3"}, {"amount", "₹99.30"}}));
  // 1.5 × 1000 is a whole number of rupees and is written without paise, while 99.30 above keeps
  // both digits.
  EXPECT_EQ(v["lines"][1], Json({{"name", "Oil"}, {"qty", "1.5"}, {"amount", "₹1,500"}}));
  EXPECT_EQ(v["total"], "₹1,599.30");
  EXPECT_EQ(v["payment"], "CASH");
  EXPECT_EQ(v["headingLine"], "Payment Receipt · ABC123");
  EXPECT_EQ(v["contact"], "12 MG Road, Pune · +91 98765 43210");
  EXPECT_EQ(v["date"], "15 Jun 2025");
  // The amount in the payment address has two decimals but no currency sign or thousands comma,
  // unlike the printed total. The @ and the space are percent-encoded.
  EXPECT_EQ(v["qr"]["payload"], "upi://pay?pa=gupta%40okaxis&pn=Gupta%20Traders&cu=INR&am=1599.30");
  const std::string page = html();
  EXPECT_TRUE(has(page, "<span>Rice × 3</span><span>₹99.30</span>")) << page;
  EXPECT_TRUE(has(page, "<div class=\"row total\"><span>Total</span><span>₹1,599.30</span>"));
}

TEST_F(Receipt, AnOlderSaleWithoutLinesShowsItsQuantityAndAServicesShopNamesItsClient) {
  // Without lines the quantity stands on the sale itself. The view then answers with an empty
  // list, not null, and gives the quantity separately.
  sale.erase("lines");
  sale["qty"] = 2;
  sale["customer"] = "";
  business["sells"] = "services";
  const Json v = view();
  EXPECT_EQ(v["lines"], Json::array());
  EXPECT_EQ(v["qty"], "2");
  EXPECT_EQ(v["customer"], "Walk-in");
  // The view gives the label in lower case and the printed page capitalises it, as the last check
  // shows.
  EXPECT_EQ(v["customerLabel"], "client");
  const std::string page = html();
  EXPECT_TRUE(has(page, "<div>Qty: 2</div>"));
  EXPECT_TRUE(has(page, "<span>Client</span><span>Walk-in</span>"));
}

TEST_F(Receipt, TheQrIsPrintedOnlyWithAUpiIdOrTheShopsOwnPicture) {
  struct Case {
    const char* name;
    const char* upiId;
    const char* qrImage;
    bool showQR;
    const char* kind;  // the view's qr.kind, or null for no QR
    bool upiMissing;
  };
  // A UPI id of spaces counts as none. upiMissing is true only when a QR is wanted and there is
  // neither an id nor a picture, so a shop that switched the QR off is not reminded.
  for (const Case& c : {
           Case{"UPI id", "gupta@okaxis", "", true, "upi", false},
           Case{"no UPI id", "  ", "", true, nullptr, true},
           Case{"own picture", "", "data:image/png;base64,iVBOR", true, "picture", false},
           Case{"own picture beats the UPI id", "gupta@okaxis", "data:image/png;base64,iVBOR", true, "picture", false},
           Case{"switched off", "gupta@okaxis", "", false, nullptr, false},
           Case{"switched off, no UPI id", "", "", false, nullptr, false},
       }) {
    SCOPED_TRACE(c.name);
    business["upiId"] = c.upiId;
    business["qrImage"] = c.qrImage;
    prefs["showQR"] = c.showQR;
    const Json v = view();
    EXPECT_EQ(v["upiMissing"], c.upiMissing);
    const std::string page = html();
    if (!c.kind) {
      EXPECT_TRUE(v["qr"].is_null());
      // No placeholder address that would pay someone else, and no QR block.
      EXPECT_FALSE(has(page, "upi://") || has(page, "class=\"qr\"") || has(page, "Scan to pay")) << page;
      continue;
    }
    EXPECT_EQ(v["qr"]["kind"], c.kind);
    EXPECT_TRUE(has(page, "class=\"qr\""));
    // The caption depends on the UPI id and not on the kind of QR: a shop's own picture shows the
    // id when there is one and goes without it otherwise. Comparing the two booleans checks both
    // directions.
    EXPECT_EQ(has(page, "Scan to pay · gupta@okaxis"), std::string(c.upiId) == "gupta@okaxis");
  }
}

TEST_F(Receipt, AGeneratedQrMustComeAsAPicture) {
  // A web address is refused here although the shop's own picture may be one. The drawn QR has to
  // arrive as image data.
  for (const Json& bad : {Json(nullptr), Json(""), Json("javascript:alert(1)"), Json("https://evil.example/qr.png")}) {
    put();
    EXPECT_EQ(page.refused("receiptHTML", {sale["id"], bad}),
              "The payment QR could not be drawn, so the receipt was not printed. Please try again.")
        << bad;
  }
}

TEST_F(Receipt, ShareCarriesTheTextsTheCsvAndTheFileNames) {
  const Json s = view()["share"];
  EXPECT_EQ(s["title"], "Receipt ABC123");
  EXPECT_EQ(s["text"], "Payment Receipt — Gupta Traders\nRavi · 15 Jun 2025 11:05\nTotal: ₹236 (UPI)");
  // The same three-line text goes into the link percent-encoded as UTF-8: a line break becomes %0A
  // and the rupee sign %E2%82%B9, while parentheses stay as they are.
  EXPECT_EQ(s["whatsapp"],
            "https://wa.me/?text=Payment%20Receipt%20%E2%80%94%20Gupta%20Traders%0ARavi%20%C2%B7%2015%20Jun%202025%2011%3A05"
            "%0ATotal%3A%20%E2%82%B9236%20(UPI)");
  EXPECT_EQ(s["csvName"], "receipt-abc123.csv");
  EXPECT_EQ(s["pngName"], "receipt-abc123.png");
  // The file opens with the UTF-8 byte order mark, which lets spreadsheet programs recognise the
  // encoding. Amounts have two decimals and no rupee sign, unlike the shared text, and no line
  // break follows the last row.
  EXPECT_EQ(s["csv"],
            "\xEF\xBB\xBF\"Receipt\",\"ABC123\"\n\"Business\",\"Gupta Traders\"\n\"Date\",\"15 Jun 2025\"\n"
            "\"Time\",\"11:05\"\n\"Customer\",\"Ravi\"\n\"Amount\",\"236.00\"\n\"Cost\",\"180.00\"\n\"Payment\",\"UPI\"");
}

TEST_F(Receipt, TheReceiptIsWrittenInTheLanguageOnScreen) {
  lang = "hi";
  const std::string page = html();
  EXPECT_TRUE(has(page, "<html lang=\"hi\">"));
  EXPECT_TRUE(has(page, "<span>कुल</span>")) << page;
  EXPECT_TRUE(has(page, "<span>ग्राहक</span><span>Ravi</span>"));
  // The slip carries the bundled fonts too, so a name in Hindi never prints as boxes.
  EXPECT_TRUE(has(page, "src:url('/fonts/NotoSansDevanagari-Regular.woff2')"));
  EXPECT_TRUE(has(page, "font-family:Arial,'Noto Sans Devanagari','Noto Sans Bengali',sans-serif"));
  EXPECT_TRUE(has(page, "max-width:300px"));
  // Only the word for receipt is translated; the number stays the same in every language.
  EXPECT_EQ(view()["share"]["title"], "रसीद ABC123");
}

TEST_F(Receipt, ASaleThatIsGoneIsRefusedWithASentence) {
  // The books hold the fixture's sale, so the refusals below come from the unknown id and not from
  // an empty list.
  put();
  EXPECT_EQ(page.refused("receiptView", {"sale_nothere"}), "This sale is not in the books any more.");
  // A null picture would be refused on its own account, so this sentence shows that the sale is
  // looked up before the picture is checked.
  EXPECT_EQ(page.refused("receiptHTML", {"sale_nothere", nullptr}), "This sale is not in the books any more.");
}

TEST_F(Receipt, SettingsMergeWhatIsGivenAndRefuseTheRestWholly) {
  put();
  EXPECT_EQ(page.ok("setReceiptPrefs", {{{"title", "Cash Memo"}, {"showQR", false}}}), true);
  // This answer is kept as the baseline for the last check, after all the refused patches.
  Json style = page.ok("receiptStyle");
  EXPECT_EQ(style["title"], "Cash Memo");
  EXPECT_EQ(style["showQR"], false);
  EXPECT_EQ(style["footer"], "Thank you for your business!");  // kept from before
  EXPECT_EQ(style["paperMm"], 80);                             // a default the business never set

  struct Case {
    Json patch;
    const char* sentence;
  };
  for (const Case& c : {
           // A saved design is kept by the designer, not by these settings.
           Case{{{"title", "New"}, {"invoiceDesign", Json::object()}}, "The receipt settings have no field \"invoiceDesign\"."},
           Case{{{"footer", std::string(201, 'x')}}, "Footer note must be text of at most 200 characters."},
           Case{{{"title", 5}}, "Receipt title must be text of at most 60 characters."},
           Case{{{"title", "Bad\x01"}}, "Receipt title cannot hold control characters."},
           Case{{{"showQR", "yes"}}, "Show UPI QR on receipts must be on or off."},
       }) {
    // The first patch pairs a valid title with an unknown field, and the footer is 201 characters,
    // one over the limit. Each must be turned down whole, so the title "New" must not be stored
    // either.
    EXPECT_EQ(page.refused("setReceiptPrefs", {c.patch}), c.sentence) << c.patch;
  }
  EXPECT_EQ(page.ok("receiptStyle"), style);  // nothing of a refused patch was kept
}

TEST_F(Receipt, StoredSettingsOfTheWrongKindReadAsTheirDefaults) {
  // Each setting is judged by itself: the number as title and the text as switch fall back, while
  // 58 is of the right kind and stays. The title falls back to empty text, not to the fixture's
  // "Payment Receipt".
  prefs = {{"title", 7}, {"showQR", "no"}, {"paperMm", 58}};
  put();
  const Json style = page.ok("receiptStyle");
  EXPECT_EQ(style["title"], "");
  EXPECT_EQ(style["showQR"], true);
  EXPECT_EQ(style["paperMm"], 58);
}

TEST_F(Receipt, TheBillsTitleFollowsTheGstStatus) {
  // A shop unsure of its status is billed like a registered one, so only composition and
  // unregistered change the title.
  for (auto [status, title] : {std::pair{"registered", "TAX INVOICE"}, std::pair{"unsure", "TAX INVOICE"},
                               std::pair{"composition", "BILL OF SUPPLY"}, std::pair{"unregistered", "INVOICE"}}) {
    business["gstStatus"] = status;
    put();
    EXPECT_EQ(page.ok("docTitle"), title) << status;
  }
}

}  // namespace
}  // namespace brisko
