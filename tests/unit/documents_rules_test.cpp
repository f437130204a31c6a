// The small rules printed documents share, through the operations the page
// calls: amounts in words, the paper a style prints on, the PDF's file name
// and the invoice settings the owner may change.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "open_business.hpp"

namespace brisko {
namespace {

// Nothing is stored up front, so a test here meets the defaults until it saves settings itself.
struct DocumentRules : PageOnOpenBusiness {
  DocumentRules() : PageOnOpenBusiness(24) {}
};

// The amount is rounded to whole paise first and only then split into rupees and paise, so a
// fraction can carry over into the rupees.
TEST_F(DocumentRules, AmountsAreWrittenInTheIndianSystem) {
  struct Case {
    double amount;
    const char* words;
  };
  // Groups follow lakh and crore: 123456789.5 is read as 12,34,56,789 and 50 paise. A group that
  // is zero is not spoken, as in 12,00,050, and an amount below one rupee names only the paise.
  // 0.995 is 99.5 paise, rounds to 100 and becomes one rupee.
  for (const Case& c : {
           Case{0, "Zero Rupees Only"},
           Case{0.5, "Fifty Paise Only"},
           Case{0.004, "Zero Rupees Only"},  // rounds to no paise at all
           Case{0.995, "One Rupees Only"},   // half-up to the next rupee
           Case{1, "One Rupees Only"},
           Case{19, "Nineteen Rupees Only"},
           Case{20, "Twenty Rupees Only"},
           Case{99.99, "Ninety Nine Rupees and Ninety Nine Paise Only"},
           Case{100, "One Hundred Rupees Only"},
           Case{1019.07, "One Thousand Nineteen Rupees and Seven Paise Only"},
           Case{100000, "One Lakh Rupees Only"},
           Case{1200050, "Twelve Lakh Fifty Rupees Only"},
           Case{10000000, "One Crore Rupees Only"},
           Case{123456789.5, "Twelve Crore Thirty Four Lakh Fifty Six Thousand Seven Hundred Eighty Nine Rupees and "
                             "Fifty Paise Only"},
           Case{9999999999.99, "Nine Hundred Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred "
                               "Ninety Nine Rupees and Ninety Nine Paise Only"},
           // Past 999 crore the crores are counted in the same words.
           Case{25000000000, "Two Thousand Five Hundred Crore Rupees Only"},
           Case{-1019.07, "One Thousand Nineteen Rupees and Seven Paise Only"},  // the sign is ignored
       }) {
    EXPECT_EQ(page.ok("amountInWords", {c.amount}), c.words) << c.amount;
  }
  EXPECT_EQ(page.refused("amountInWords", {1e14}), "This amount is too large to write in words.");
}

// Two questions are asked of the same style: the paper its own kind prints on, and the paper an
// invoice takes under it. A receipt style answers 58 or 80 to the first and always 210 in these
// cases to the second.
TEST_F(DocumentRules, ThePaperOfAStyle) {
  struct Case {
    Json style;
    double paper, invoicePaper;
  };
  // Widths that match no paper are moved to one that exists, 70 to 80 and 297 to 210. The two
  // operations part at 99 in an invoice style: the first still gives 148, the second goes back to
  // 210, while at 100 both give 148.
  for (const Case& c : {
           Case{{{"kind", "receipt"}, {"paperMm", 80}}, 80, 210},
           Case{{{"kind", "receipt"}, {"paperMm", 70}}, 80, 210},
           Case{{{"kind", "receipt"}, {"paperMm", 58}}, 58, 210},
           Case{{{"kind", "receipt"}, {"paperMm", 148}}, 80, 210},  // only an invoice style picks A5
           Case{{{"kind", "invoice"}, {"paperMm", 210}}, 210, 210},
           Case{{{"kind", "invoice"}, {"paperMm", 148}}, 148, 148},
           Case{{{"kind", "invoice"}, {"paperMm", 100}}, 148, 148},
           Case{{{"kind", "invoice"}, {"paperMm", 99}}, 148, 210},
           Case{{{"kind", "invoice"}, {"paperMm", 297}}, 210, 210},
       }) {
    EXPECT_EQ(page.ok("paperWidthMm", {c.style}), c.paper) << c.style;
    EXPECT_EQ(page.ok("invoicePaperMm", {c.style}), c.invoicePaper) << c.style;
  }
}

// Invoice names replace each unwanted character by one underscore and keep dashes; statement names
// turn a whole run into a single underscore, dashes included.
TEST_F(DocumentRules, PdfFileNamesKeepOnlyWhatAFileNameMayHold) {
  struct Case {
    const char* kind;
    Json name;
    const char* file;
  };
  // In "../../x y" the six leading characters give six underscores, which join the one after
  // "Invoice" to make seven. In "Ravi & Sons, Pune" the space, ampersand and space become one. An
  // empty or null invoice number falls back to "INV", so the file still has a name.
  for (const Case& c : {
           Case{"invoice", "INV/1", "Invoice_INV_1.pdf"},
           Case{"invoice", "INV-B0007", "Invoice_INV-B0007.pdf"},
           Case{"invoice", "", "Invoice_INV.pdf"},
           Case{"invoice", nullptr, "Invoice_INV.pdf"},
           Case{"invoice", "../../x y", "Invoice_______x_y.pdf"},
           Case{"jewellery", "ABC123", "Jewellery_Invoice_ABC123.pdf"},
           Case{"jewellery", "J 1.2", "Jewellery_Invoice_J_1_2.pdf"},
           Case{"statement", "Ravi & Sons, Pune", "Statement_Ravi_Sons_Pune.pdf"},
           Case{"statement", "a__b--c", "Statement_a_b_c.pdf"},
           // A name in an Indian script stays readable.
           Case{"statement", "राम ट्रेडर्स", "Statement_राम_ट्रेडर्स.pdf"},
           Case{"statement", "শ্যাম", "Statement_শ্যাম.pdf"},
           // A right-to-left override would show "fdp.exe" as something else.
           Case{"invoice", "A\u202Efdp.exe", "Invoice_A_fdp_exe.pdf"},
       }) {
    EXPECT_EQ(page.ok("pdfFileName", {c.kind, c.name}), c.file) << c.kind << " " << c.name;
  }
  // The kind is checked against a fixed set, so an unknown one is refused instead of ending up in
  // the file name.
  EXPECT_EQ(page.refused("pdfFileName", {"receipt", "x"}),
            "A PDF is named for an invoice, a jewellery invoice or a statement.");
}

// Saves one good patch, then tries bad ones against it; the style read back after the good patch
// is the measure for the end of the test.
TEST_F(DocumentRules, InvoiceSettingsAreCheckedFieldByFieldAndRefusedWhole) {
  EXPECT_EQ(page.ok("invoiceStyle")["paperMm"], 210);  // nothing stored: the invoice defaults
  // The values are chosen to differ from the defaults where those are known, such as 148 against
  // 210, so reading them back shows they were stored.
  const Json patch = {{"kind", "invoice"},       {"paperMm", 148},          {"accent", "#1d4ed8"},
                      {"showLogo", true},        {"showRates", false},      {"showAmountInWords", false},
                      {"showSignature", false},  {"showTaxBreakup", false}, {"showItemCode", false},
                      {"divider", "solid"},      {"fontScale", 1.2},        {"jewelleryDesign", "classic"},
                      {"terms", "Goods once sold are not taken back."},
                      {"logo", "data:image/png;base64,iVBOR"}};
  EXPECT_EQ(page.ok("setReceiptPrefs", {patch}), true);
  Json style = page.ok("invoiceStyle");
  for (const auto& [key, value] : patch.items()) EXPECT_EQ(style[key], value) << key;
  // The jewellery design is shared: saved in a patch of kind "invoice", it is also read through
  // the receipt style.
  EXPECT_EQ(page.ok("receiptStyle")["jewelleryDesign"], "classic");

  struct Case {
    Json patch;
    const char* sentence;
  };
  // Types are not converted: "210" is not a number and 1 is not on. The terms are 501 characters
  // long, one past the limit.
  for (const Case& c : {
           Case{{{"jewelleryDesign", "fancy"}}, "Jewellery bill design must be one of \"pro\", \"classic\"."},
           Case{{{"kind", "slip"}}, "Bill kind must be one of \"receipt\", \"invoice\"."},
           Case{{{"divider", "dotted"}}, "Divider must be one of \"dashed\", \"solid\", \"none\"."},
           // The colour lands in the page's style: nothing but a colour may.
           Case{{{"accent", "red;}</style><script>alert(1)</script>"}},
                "Accent colour must be a colour written as # and six hex digits, like #0f2e28."},
           Case{{{"accent", "#12345"}}, "Accent colour must be a colour written as # and six hex digits, like #0f2e28."},
           Case{{{"paperMm", 5000}}, "Paper width must be a number from 40 to 320."},
           Case{{{"paperMm", "210"}}, "Paper width must be a number from 40 to 320."},
           Case{{{"fontScale", 0}}, "Text size must be a number from 0.5 to 2."},
           Case{{{"showRates", 1}}, "Rate must be on or off."},
           Case{{{"terms", std::string(501, 'x')}}, "Terms must be text of at most 500 characters."},
           Case{{{"logo", "javascript:alert(1)"}}, "Logo must be a picture (a data:image/ or https: address)."},
           // One bad field refuses the good ones beside it.
           Case{{{"showRates", true}, {"accent", "blue"}},
                "Accent colour must be a colour written as # and six hex digits, like #0f2e28."},
       }) {
    EXPECT_EQ(page.refused("setReceiptPrefs", {c.patch}), c.sentence) << c.patch;
  }
  // Compares the whole style after all refusals. The last patch also asked for `showRates` to be
  // on, and it must still be off.
  EXPECT_EQ(page.ok("invoiceStyle"), style);
  // An empty logo clears it.
  EXPECT_EQ(page.ok("setReceiptPrefs", {{{"logo", ""}}}), true);
}

}  // namespace
}  // namespace brisko
