/*
 * Cleans GSTIN text, checks it, and derives tax decisions from it. The checks strip white space
 * and upper-case the text, then test its shape before its check character, because the later steps
 * index fixed positions. The tax type comes from comparing the seller's state code with the place
 * of supply, falling back on the buyer's GSTIN and then on the manual choice. The financial year
 * functions turn a date into an April-to-March label and a label back into its first and last
 * dates.
 */
#include "billing/gstin.hpp"

#include <cstdio>

#include "core/dates.hpp"
#include "shell/texts.hpp"

namespace brisko {

// The 37 must match the header and the number of rows. A spare slot would hold null pointers,
// which stateName would then try to compare as text.
const GstState GST_STATE_CODES[37] = {
    {"01", "Jammu & Kashmir"},
    {"02", "Himachal Pradesh"},
    {"03", "Punjab"},
    {"04", "Chandigarh"},
    {"05", "Uttarakhand"},
    {"06", "Haryana"},
    {"07", "Delhi"},
    {"08", "Rajasthan"},
    {"09", "Uttar Pradesh"},
    {"10", "Bihar"},
    {"11", "Sikkim"},
    {"12", "Arunachal Pradesh"},
    {"13", "Nagaland"},
    {"14", "Manipur"},
    {"15", "Mizoram"},
    {"16", "Tripura"},
    {"17", "Meghalaya"},
    {"18", "Assam"},
    {"19", "West Bengal"},
    {"20", "Jharkhand"},
    {"21", "Odisha"},
    {"22", "Chhattisgarh"},
    {"23", "Madhya Pradesh"},
    {"24", "Gujarat"},
    {"26", "Dadra & Nagar Haveli and Daman & Diu"},
    {"27", "Maharashtra"},
    {"29", "Karnataka"},
    {"30", "Goa"},
    {"31", "Lakshadweep"},
    {"32", "Kerala"},
    {"33", "Tamil Nadu"},
    {"34", "Puducherry"},
    {"35", "Andaman & Nicobar Islands"},
    {"36", "Telangana"},
    {"37", "Andhra Pradesh"},
    {"38", "Ladakh"},
    {"97", "Other Territory"},
};

namespace {

// A character's position is its base-36 value: '0' is 0, 'A' is 10 and 'Z' is 35.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigitOrUpper(char c) { return isDigit(c) || isUpper(c); }

// Length in bytes of the white-space character starting at s[i] (ASCII
// white space and the Unicode spaces a pasted GSTIN can carry: no-break,
// thin, ideographic, byte-order mark...), or 0.
size_t spaceAt(std::string_view s, size_t i) {
  // Reads past the end give 0, so a sequence cut short at the end of the text matches nothing. The
  // cast keeps bytes from 0x80 up positive where char is signed.
  const auto b = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const unsigned c = b(0);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c == 0xC2 && b(1) == 0xA0) return 2;                                // U+00A0
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;                // U+1680
  if (c == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
    return 3;                                                              // U+2000..200A, 2028, 2029, 202F
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;                // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;                // U+3000
  if (c == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;                // U+FEFF
  return 0;
}

std::string withoutSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = spaceAt(s, i);
    if (n) {
      i += n;
    } else {
      // Other characters are copied byte by byte. UTF-8 continuation bytes are never lead bytes,
      // so no space is recognised in the middle of a character.
      out.push_back(s[i++]);
    }
  }
  return out;
}

// Upper-cased with white space removed. Only ASCII letters change case: a
// GSTIN is ASCII, and no other letter may turn into one.
std::string normalise(std::string_view s) {
  std::string out = withoutSpaces(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The GSTIN pattern; `strict` also refuses 0 as the 13th character.
bool matchesPattern(const std::string& g, bool strict) {
  // This must come first, since the tests below index up to g[14].
  if (g.size() != 15) return false;
  for (int i = 0; i < 2; ++i)
    if (!isDigit(g[i])) return false;
  for (int i = 2; i < 7; ++i)
    if (!isUpper(g[i])) return false;
  for (int i = 7; i < 11; ++i)
    if (!isDigit(g[i])) return false;
  if (!isUpper(g[11])) return false;
  if (!isDigitOrUpper(g[12]) || (strict && g[12] == '0')) return false;
  if (g[13] != 'Z') return false;
  return isDigitOrUpper(g[14]);
}

bool twoDigits(std::string_view s) { return s.size() == 2 && isDigit(s[0]) && isDigit(s[1]); }

}  // namespace

std::string_view stateName(std::string_view code) {
  // The result points into the static table, so it stays usable after the call. Codes match as
  // text: "07" finds Delhi, "7" finds nothing.
  for (const GstState& s : GST_STATE_CODES)
    if (code == s.code) return s.name;
  return {};
}

Json gstStateCodesJson() {
  Json out = Json::object();
  for (const GstState& s : GST_STATE_CODES) out[s.code] = s.name;
  return out;
}

char gstinCheckChar(std::string_view first14) {
  // Characters after the fourteenth are ignored, so callers can pass the whole GSTIN.
  if (first14.size() < 14) return '\0';
  unsigned sum = 0;
  for (size_t i = 0; i < 14; ++i) {
    const size_t index = kAlphabet.find(first14[i]);
    if (index == std::string_view::npos) return '\0';
    const unsigned value = static_cast<unsigned>(index) * (i % 2 == 0 ? 1 : 2);
    // Adds the two base-36 digits of the product. A Z at an odd index gives 35 * 2 = 70, which
    // adds 1 + 34 = 35.
    sum += value / 36 + value % 36;
  }
  // The outer % 36 handles a sum that is a multiple of 36: 72 gives 36 - 0 = 36, which wraps to 0
  // and so '0', instead of indexing past the alphabet.
  return kAlphabet[(36 - sum % 36) % 36];
}

bool gstinChecksum(std::string_view text) {
  const std::string g = normalise(text);
  // The pattern test runs first, so g[14] exists when it is compared. A 0 as the 13th character is
  // accepted here.
  return matchesPattern(g, false) && gstinCheckChar(g) == g[14];
}

std::string gstinState(std::string_view text) {
  const std::string g = withoutSpaces(text);
  if (g.size() >= 2 && isDigit(g[0]) && isDigit(g[1])) return g.substr(0, 2);
  return {};
}

namespace {

GstinVerdict verdict(bool valid, std::string_view key, TextValues params = {}) {
  Error said = keyedError(key, std::move(params));
  return {valid, std::move(said.message), std::move(said.key), std::move(said.params)};
}

}  // namespace

GstinVerdict verifyGSTIN(std::string_view text) {
  const std::string g = normalise(text);
  if (g.empty()) return verdict(false, "gst_err_empty");
  if (g.size() != 15) return verdict(false, "gst_err_length");
  if (!matchesPattern(g, true)) return verdict(false, "gst_err_format");
  // The pattern test has already shown both characters to be digits, so "07" gives 7.
  const int state = (g[0] - '0') * 10 + (g[1] - '0');
  if (state < 1 || state > 38) return verdict(false, "gst_err_state", {{"code", g.substr(0, 2)}});
  if (gstinCheckChar(g) != g[14]) return verdict(false, "gst_err_checksum");
  return verdict(true, "gst_ok");
}

Json toJson(const GstinVerdict& v) {
  // Starting from an object makes a verdict without parameters give {} and not null.
  Json params = Json::object();
  for (const auto& [name, value] : v.params) params[name] = value;
  return Json{{"valid", v.valid}, {"message", v.message}, {"key", v.key}, {"params", std::move(params)}};
}

TaxType chooseTaxType(std::string_view sellerGstin, std::string_view placeOfSupply, std::string_view manual,
                      std::string_view buyerGstin) {
  const std::string seller = gstinState(sellerGstin);
  std::string pos = withoutSpaces(placeOfSupply);
  // Anything but two digits, such as a state's name, counts as not given. With seller 27, place
  // "29" gives igst; an empty place with a buyer in 27 gives cgst-sgst.
  if (!twoDigits(pos)) pos = gstinState(buyerGstin);
  if (twoDigits(seller) && twoDigits(pos)) return seller == pos ? TaxType::CgstSgst : TaxType::Igst;
  return taxTypeOf(manual);
}

std::string financialYearLabel(std::string_view isoDate) {
  int y = 0, m = 0, d = 0;
  if (!parseISODate(isoDate, y, m, d) || y < 1) return {};
  // January to March belong to the year that began the previous April: 2026-02-10 starts in 2025
  // and gives "2025-26".
  const int start = m >= 4 ? y : y - 1;
  if (start < 0) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d-%02d", start, (start + 1) % 100);
  return buf;
}

bool financialYearRange(std::string_view label, std::string& from, std::string& to) {
  if (label.size() != 7 || label[4] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6})
    if (!isDigit(label[i])) return false;
  const int start = (label[0] - '0') * 1000 + (label[1] - '0') * 100 + (label[2] - '0') * 10 + (label[3] - '0');
  const int next = (label[5] - '0') * 10 + (label[6] - '0');
  // The remainder lets a label cross a century: "1999-00" passes as 2000 % 100 is 0, while
  // "2025-27" fails. Both outputs are untouched on failure.
  if ((start + 1) % 100 != next) return false;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-04-01", start);
  from = buf;
  std::snprintf(buf, sizeof buf, "%04d-03-31", start + 1);
  to = buf;
  return true;
}

}  // namespace brisko
