// GSTIN checks, state codes, the tax type of an invoice and the financial year.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "billing/gstin.hpp"

namespace brisko {
namespace {

// The checks start from a GSTIN as typed and go on to what an invoice derives from it: the state,
// the tax type and the financial year. gstinChecksum judges only the shape and the check
// character, while verifyGSTIN adds a stricter format and the state code, so one text can pass the
// first and fail the second. Recorded GSTINs come from a JSON fixture and the other cases are
// tables in the tests. Unusable input to the lookups gives an empty text instead of an error.
TEST(GstinChecksum, PublishedGstinsPassOrFailAsRecorded) {
  std::ifstream in(BRISKO_SOURCE_DIR "/tests/fixtures/gstins.json");
  ASSERT_TRUE(in) << "fixture missing";
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = parseJson(text.str());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const Json& rows = parsed.value().at("gstins");
  // An empty or shortened fixture would let the loop below pass without testing much.
  ASSERT_GE(rows.size(), 20u);
  for (const Json& row : rows) {
    const std::string gstin = row.at("gstin").get<std::string>();
    EXPECT_EQ(gstinChecksum(gstin), row.at("checksumValid").get<bool>()) << gstin;
    // The expected character is worked out from the first 14 alone, so this comparison also holds
    // for rows whose own last character is wrong.
    EXPECT_EQ(std::string(1, gstinCheckChar(gstin.substr(0, 14))), row.at("expectedCheckChar").get<std::string>())
        << gstin;
  }
}

TEST(GstinChecksum, CaseAndWhiteSpaceDoNotMatterButEveryCharacterDoes) {
  const struct {
    const char* text;
    bool want;
  } cases[] = {
      {"27AAPFU0939F1ZV", true},
      {"27aapfu0939f1zv", true},
      {" 27 AAPFU 0939F 1ZV\t", true},
      {"27AAPFU0939F1Z\xC2\xA0V", true},  // a pasted no-break space
      {"27AAPFU0939F1ZW", false},         // last character changed
      {"27AAPFU0939F1ZX", false},
      {"72AAPFU0939F1ZV", false},         // two digits swapped
      {"27AAPFU0939F1YV", false},         // 14th must be Z
      {"27AAPFU0939F1ZV1", false},
      {"27AAPFU0939F1Z", false},
      {"", false},
      {"27AAPFU0939F0ZW", true},          // 0 in the 13th place is well-formed here
      {"39AAPFU0939F1ZQ", true},          // state 39 does not exist, yet the checksum holds
  };
  // In the standard sum, characters count 0 to 35 with weights 1 and 2 in turn, and each product
  // adds its quotient and remainder by 36. 27AAPFU0939F1Z gives 221, which leaves 5, and 36 - 5 =
  // 31 is V. With the first two digits swapped the sum is 216, which leaves 0, so V no longer
  // fits.
  for (const auto& c : cases) EXPECT_EQ(gstinChecksum(c.text), c.want) << c.text;
}

TEST(VerifyGstin, ExplainsTheFirstProblemFound) {
  const struct {
    const char* text;
    bool valid;
    const char* message;
  } cases[] = {
      {"   ", false, "Enter your 15-digit GSTIN."},
      {"27AAPFU0939F1Z", false, "GSTIN must be exactly 15 characters."},
      {"27AAPFU0939F0ZW", false, "Wrong format. Example: 27AAPFU0939F1ZV."},
      {"2XAAPFU0939F1ZV", false, "Wrong format. Example: 27AAPFU0939F1ZV."},
      {"39AAPFU0939F1ZQ", false, "State code 39 is not valid."},
      {"00AAPFU0939F1ZB", false, "State code 00 is not valid."},
      {"97AAPFU0939F1ZO", false, "State code 97 is not valid."},
      {"27AAPFU0939F1ZW", false, "Last character (checksum) is wrong — possible typo."},
      {" 27aapfu0939f1zv ", true,
       "Format OK — verify on Govt. record (fake GSTINs can also pass format). / "
       "फॉर्मेट OK — सरकारी रिकॉर्ड पर verify करो।"},
  };
  // The rows follow the order of the checks: empty, length, format, state code, checksum.
  // 39AAPFU0939F1ZQ has a correct checksum and fails on its state alone, and 27AAPFU0939F0ZW
  // passes gstinChecksum but not the format.
  for (const auto& c : cases) {
    const GstinVerdict v = verifyGSTIN(c.text);
    EXPECT_EQ(v.valid, c.valid) << c.text;
    EXPECT_EQ(v.message, c.message) << c.text;
  }
}

TEST(GstinState, TheFirstTwoCharactersWhenTheyAreDigits) {
  EXPECT_EQ(gstinState("27AAPFU0939F1ZV"), "27");
  // White space is dropped before the two characters are taken, and neither the length nor the
  // rest of the text matters.
  EXPECT_EQ(gstinState(" 2 9ABC"), "29");
  EXPECT_EQ(gstinState("A7AAPFU0939F1ZV"), "");
  EXPECT_EQ(gstinState("7"), "");
}

TEST(StateCodes, NamesForKnownCodesAndEmptyForRetiredOnes) {
  EXPECT_EQ(stateName("27"), "Maharashtra");
  EXPECT_EQ(stateName("26"), "Dadra & Nagar Haveli and Daman & Diu");
  EXPECT_EQ(stateName("97"), "Other Territory");
  EXPECT_EQ(stateName("25"), "");
  EXPECT_EQ(stateName("28"), "");
  // Codes are matched as two-character text, so a missing leading zero is not filled in.
  EXPECT_EQ(stateName("7"), "");
  const Json table = gstStateCodesJson();
  // The codes 01 to 38 without 25 and 28 are 36, and 97 makes 37.
  EXPECT_EQ(table.size(), 37u);
  EXPECT_EQ(table.begin().key(), "01");
  EXPECT_EQ(table.at("38"), "Ladakh");
}

TEST(ChooseTaxType, SameStateSplitsOtherStateIsIgstElseTheManualChoice) {
  const struct {
    const char* seller;
    const char* pos;
    const char* manual;
    const char* buyer;
    TaxType want;
  } cases[] = {
      {"27AAPFU0939F1ZV", "", "", "29AAACI4798L1ZU", TaxType::Igst},
      {"27AAPFU0939F1ZV", "", "igst", "27AAACR5055K1Z7", TaxType::CgstSgst},
      {"27AAPFU0939F1ZV", "27", "igst", "29AAACI4798L1ZU", TaxType::CgstSgst},  // the chosen place wins
      {"27AAPFU0939F1ZV", "07", "", "", TaxType::Igst},
      {"", "29", "", "", TaxType::CgstSgst},                    // seller without GSTIN: manual, which starts intra
      {"", "29", "igst", "", TaxType::Igst},
      {"27AAPFU0939F1ZV", "", "igst", "", TaxType::Igst},       // no place known: manual
      {"27AAPFU0939F1ZV", "", "cgst-sgst", "URP", TaxType::CgstSgst},
  };
  // A chosen place of supply is compared with the seller's state first, then the state in the
  // buyer's GSTIN. The manual choice decides only when one side is unknown, as with "URP", which
  // has no state digits; an empty choice means CGST and SGST.
  for (const auto& c : cases)
    EXPECT_EQ(chooseTaxType(c.seller, c.pos, c.manual, c.buyer), c.want)
        << c.seller << " / " << c.pos << " / " << c.manual << " / " << c.buyer;
}

TEST(FinancialYear, StartsOnTheFirstOfApril) {
  const struct {
    const char* date;
    const char* label;
  } cases[] = {
      {"2026-03-31", "2025-26"}, {"2026-04-01", "2026-27"}, {"2026-01-15", "2025-26"}, {"2099-12-31", "2099-00"},
      {"2000-02-29", "1999-00"}, {"2026-04-01T10:00:00.000Z", "2026-27"}, {"", ""}, {"31/03/2026", ""},
      {"2026-13-01", ""},
  };
  // January to March belong to the year that began the April before, so 2026-01-15 gives 2025-26.
  // The second part is the last two digits of the next year: 2099 is followed by 00. A time after
  // the date is ignored.
  for (const auto& c : cases) EXPECT_EQ(financialYearLabel(c.date), c.label) << c.date;

  std::string from, to;
  ASSERT_TRUE(financialYearRange("2025-26", from, to));
  EXPECT_EQ(from, "2025-04-01");
  EXPECT_EQ(to, "2026-03-31");
  ASSERT_TRUE(financialYearRange("1999-00", from, to));
  // The end year is the start year plus one, so "00" after 1999 means 2000.
  EXPECT_EQ(to, "2000-03-31");
  // The second part must fit the first: 2025-27 has the right shape but spans two years.
  for (const char* bad : {"2025-27", "2025", "25-26", "2025/26", ""}) EXPECT_FALSE(financialYearRange(bad, from, to)) << bad;
}

}  // namespace
}  // namespace brisko
