/*
 * Turns stored text into the forms the GST files take: unit codes, PIN codes, checked HSN codes,
 * cleaned texts, dates and the place of supply. Each function works on its arguments alone, so
 * calls need no order. The larger rules rest on the smaller: portalText on cut, hsnAllZeros on
 * hsnValid, and placeOf on isStateCode and the state in the buyer's GSTIN.
 */
#include "billing/gst/gst_text.hpp"

#include <cctype>

#include "billing/gstin.hpp"
#include "core/json.hpp"
#include "core/records.hpp"

namespace brisko::gst {

namespace {

bool allDigits(std::string_view s) {
  // The loop alone would pass an empty text, hence the test at the end.
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string uqc(std::string_view unit) {
  std::string u;
  for (char c : unit) u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Trimmed after lowering, so " KG " matches the row "kg" and gives KGS, and a text of blanks
  // counts as missing.
  u = trimText(u);
  if (u.empty()) u = "pcs";
  struct Row {
    const char* unit;
    const char* code;
  };
  // `pc` is the jewellery line's piece, so it files as pieces too.
  static constexpr Row kTable[] = {{"pcs", "NOS"},   {"nos", "NOS"}, {"pc", "NOS"},  {"packet", "PAC"}, {"pkt", "PAC"},
                                   {"box", "BOX"},   {"dozen", "DOZ"}, {"dz", "DOZ"}, {"case", "CTN"},   {"bag", "BAG"},
                                   {"kg", "KGS"},    {"g", "GMS"},   {"l", "LTR"},   {"ml", "MLT"},     {"m", "MTR"}};
  for (const Row& r : kTable)
    if (u == r.unit) return r.code;
  return "OTH";
}

std::string pinIn(std::string_view text) {
  std::string last;
  size_t i = 0;
  while (i < text.size()) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    // Takes the whole run of digits, so six digits inside a longer run cannot match: "98765 43210,
    // Pune 411001" gives 411001.
    size_t j = i;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    // A run of exactly six digits: longer runs are phone or account numbers.
    if (j - i == 6 && text[i] != '0') last = std::string(text.substr(i, 6));
    i = j;
  }
  return last;
}

bool isPin(std::string_view text) { return text.size() == 6 && allDigits(text) && text[0] != '0'; }

bool hsnValid(std::string_view hsn) {
  return (hsn.size() == 4 || hsn.size() == 6 || hsn.size() == 8) && allDigits(hsn);
}

bool hsnAllZeros(std::string_view hsn) {
  return hsnValid(hsn) && hsn.find_first_not_of('0') == std::string_view::npos;
}

bool isService(std::string_view hsn) { return hsn.size() >= 2 && hsn.substr(0, 2) == "99"; }

std::string cut(std::string_view text, size_t n) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool space = false;
  for (char c : text) {
    // A space is only remembered here and written before the next visible character, so none is
    // left at either end before the cut.
    if (isSpace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && !collapsed.empty()) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  return sliceUtf16(collapsed, n);
}

std::string portalText(std::string_view text, size_t n) {
  std::string out = cut(text, n);
  // Swaps one byte for one byte, so the text keeps the length cut() gave it.
  for (char& c : out) {
    if (c == '"') c = '\'';
    if (c == '\\') c = '/';
  }
  return out;
}

std::string portalDate(std::string_view iso, char sep) {
  // Checks the length and the two dashes only. Whatever follows the tenth character is dropped:
  // "2024-07-05T10:30" with '/' gives 05/07/2024.
  if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return std::string(iso);
  std::string out;
  out.append(iso.substr(8, 2)).push_back(sep);
  out.append(iso.substr(5, 2)).push_back(sep);
  out.append(iso.substr(0, 4));
  return out;
}

bool isStateCode(std::string_view text) { return text.size() == 2 && allDigits(text); }

std::string placeOf(const Value& invoice, std::string_view sellerState) {
  const std::string chosen = trimText(textField(invoice, "placeOfSupply"));
  if (isStateCode(chosen)) return chosen;
  const std::string buyer = gstinState(textField(invoice, "billGstin"));
  if (!buyer.empty()) return buyer;
  return std::string(sellerState);
}

std::string compactUpper(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!isSpace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace brisko::gst
