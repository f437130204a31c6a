#pragma once
// GSTINs, GST state codes, the tax type of an invoice and the financial year.
//
// A GSTIN is 15 characters: the two-digit state code, the holder's PAN (five
// letters, four digits, one letter), the registration number within the PAN
// (one digit or letter), the letter Z, and a check character computed over
// the first fourteen.
//
// Every function is pure and may be called from any thread.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "billing/tax.hpp"

namespace brisko {

// ---- State codes ------------------------------------------------------------

struct GstState {
  const char* code;  // two digits, "01" .. "38", "97"
  const char* name;
};
// GST_STATE_CODES in code order. Codes 25 and 28 are retired and not listed.
extern const GstState GST_STATE_CODES[37];
// The state's name, or "" for a code not in the table.
std::string_view stateName(std::string_view code);
// The table as a JSON object {"01": "Jammu & Kashmir", ...} in code order.
Json gstStateCodesJson();

// ---- Checking a GSTIN ----------------------------------------------------------

// True when `text`, upper-cased and with all white space removed, is two
// digits, five letters, four digits, a letter, a digit or letter, Z, a digit
// or letter, and its 15th character is the check character of the first 14.
// Used for buyer and supplier GSTINs, where a failure is only a warning.
bool gstinChecksum(std::string_view text);

// The check character of the first 14 characters of an upper-case GSTIN
// (weights 1 and 2 alternating, base 36), or '\0' when a character is not a
// digit or A-Z.
char gstinCheckChar(std::string_view first14);

// The first two characters after removing white space when both are
// digits, else "".
std::string gstinState(std::string_view text);

struct GstinVerdict {
  bool valid = false;
  std::string message;  // the sentence in English
  std::string key;      // the same sentence in the catalogue, which the screen shows
  TextValues params;
};
// The stricter check of the business's own GSTIN in settings, with a
// sentence for each failure: empty, length, format (here the 13th character
// may not be 0), state code outside 01..38, wrong check character, or
// "Format OK — ..." when it passes.
GstinVerdict verifyGSTIN(std::string_view text);
Json toJson(const GstinVerdict& v);

// ---- Tax type of an invoice ------------------------------------------------------

// cgst-sgst when the seller's state (first two characters of its GSTIN after
// removing white space) equals the place of supply, igst when both are
// two-digit codes and differ. The place of supply is `placeOfSupply` when it
// is given (a two-digit code), else the state of `buyerGstin`. When either
// side is missing the manual choice decides ("igst" or anything else for
// cgst-sgst; it starts as cgst-sgst on the form).
TaxType chooseTaxType(std::string_view sellerGstin, std::string_view placeOfSupply, std::string_view manual,
                      std::string_view buyerGstin = {});

// ---- Financial year -----------------------------------------------------------

// "2025-26" for any date from 1 April 2025 to 31 March 2026; "" when the date
// (or the date part of an instant) cannot be read.
std::string financialYearLabel(std::string_view isoDate);

// The first and last dates of a financial year label ("2025-26" gives
// 2025-04-01 and 2026-03-31). False when the label is not of that form or
// its two years do not follow each other.
bool financialYearRange(std::string_view label, std::string& from, std::string& to);

}  // namespace brisko
