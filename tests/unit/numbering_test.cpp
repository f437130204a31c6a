// Document numbers through the registry: invoice numbers by prefix, series
// letter and counter; the other documents by the numbers already given; and
// the numbering settings.
#include <gtest/gtest.h>

#include "open_business.hpp"

namespace brisko {
namespace {

struct Numbering : PageOnOpenBusiness {
  Numbering() : PageOnOpenBusiness(41) {}
};

TEST_F(Numbering, AnInvoiceNumberIsThePrefixTheLetterAndItsOwnCounter) {
  store.setState({{"invoiceSeq", Field::of(Json(3))}, {"invoiceSeqBy", Field::of(Json{{"B", 7}})}});
  const struct {
    const char* series;
    const char* no;
    double seq;
  } cases[] = {{"B", "INV-B0007", 7},
               {"", "INV-0003", 3},
               {"C", "INV-C0001", 1},
               {"b", "INV-0003", 3},  // not a capital letter: no series
               {"BB", "INV-0003", 3}};
  for (const auto& c : cases) {
    const Json next = page.ok("nextInvoiceNo", {c.series});
    EXPECT_EQ(next["no"], c.no) << c.series;
    EXPECT_EQ(next["seq"], c.seq) << c.series;
  }
  EXPECT_EQ(store.getState().value("invoiceSeq"), Json(3));  // asking moves no counter
}

TEST_F(Numbering, NumberingSettingsAreCheckedBeforeTheyAreKept) {
  EXPECT_EQ(page.ok("setInvoicePrefs", {{{"prefix", "GT/25-"}, {"pad", 6}}}), true);
  EXPECT_EQ(page.ok("nextInvoiceNo", {"A"})["no"], "GT/25-A000001");
  EXPECT_EQ(page.ok("setInvoicePrefs", {{{"pad", 1}}}), true);  // the prefix stays
  store.setState({{"invoiceSeq", Field::of(Json(12345))}});
  EXPECT_EQ(page.ok("nextInvoiceNo", {""})["no"], "GT/25-12345");  // a longer number is not cut

  const struct {
    Json prefs;
    const char* key;
  } refused[] = {{{{"prefix", "GT_"}}, "rt_err_prefix"},  // the GST portal refuses "_"
                 {{{"prefix", "0GT-"}}, "rt_err_prefix"},  // and a number starting with 0
                 {{{"prefix", "GT 25"}}, "rt_err_prefix"},
                 {{{"prefix", "ABCDEFGHIJK"}}, "rt_err_prefix"},
                 {{{"prefix", "बिल-"}}, "rt_err_prefix"},
                 {{{"pad", 0}}, "rt_err_pad"},
                 {{{"pad", 9}}, "rt_err_pad"},
                 {{{"pad", 2.5}}, "rt_err_pad"},
                 {{{"prefix", "OK-"}, {"pad", 12}}, "rt_err_pad"},
                 // 10 + a series letter + 6 digits would pass the portal's 16 characters.
                 {{{"prefix", "ABCDEFGHIJ"}, {"pad", 6}}, "rt_err_number_long"},
                 {{{"prefix", "GT/25-2026/"}, {"pad", 5}}, "rt_err_prefix"},
                 {{{"prefix", "GT/2026-"}, {"pad", 8}}, "rt_err_number_long"}};
  for (const auto& r : refused) {
    auto answer = page.call("setInvoicePrefs", {r.prefs});
    ASSERT_FALSE(answer.ok()) << r.prefs;
    EXPECT_EQ(answer.failure().key, r.key) << r.prefs;
  }
  EXPECT_EQ(page.ok("nextInvoiceNo", {""})["no"], "GT/25-12345");  // nothing of a refusal was kept
}

TEST_F(Numbering, AStoredPadOutsideItsRangeIsBroughtInside) {
  const struct {
    Json prefs;
    const char* no;
  } cases[] = {{{{"pad", 20}}, "INV-00000001"},
               {{{"pad", 0}}, "INV-1"},
               {{{"pad", "6"}}, "INV-0001"},
               {{{"prefix", 5}}, "INV-0001"},
               {nullptr, "INV-0001"}};
  for (const auto& c : cases) {
    store.setState({{"invoicePrefs", Field::of(c.prefs)}});
    EXPECT_EQ(page.ok("nextInvoiceNo", {""})["no"], c.no) << c.prefs;
  }
}

TEST_F(Numbering, OtherDocumentsFollowTheLargestNumberOfTheirSeries) {
  const Json given = {"CN-0009", "CN-B0012", "CN-0003", "DN-0044", "CN-12x", "CN-"};
  const struct {
    const char* prefix;
    const char* series;
    const char* next;
  } cases[] = {{"CN-", "", "CN-0010"},
               {"CN-", "B", "CN-B0013"},
               {"CN-", "C", "CN-C0001"},
               {"DN-", "", "DN-0045"},
               {"SO-", "", "SO-0001"}};
  for (const auto& c : cases) EXPECT_EQ(page.ok("nextDocNo", {c.prefix, given, c.series}), c.next) << c.next;
  EXPECT_EQ(page.ok("nextDocNo", {"CN-", Json::array({"CN-9999"}), ""}), "CN-10000");
}

}  // namespace
}  // namespace brisko
