#pragma once
// The small rules every GST file shares: unit codes, PIN codes, HSN codes,
// cut texts, portal dates and the place of supply of an invoice.
//
// Every function is pure and may be called from any thread.
#include <string>
#include <string_view>

#include "core/value.hpp"

namespace brisko::gst {

// The GST unit quantity code of a unit id (case ignored; a missing unit
// counts as pieces; anything unknown is OTH).
std::string uqc(std::string_view unit);

// The last six-digit PIN code in a text (first digit 1-9, not part of a
// longer run of digits), or "".
std::string pinIn(std::string_view text);
// True for six digits whose first is 1-9.
bool isPin(std::string_view text);

// True for 4, 6 or 8 digits.
bool hsnValid(std::string_view hsn);
// True for a valid HSN made only of zeros (the portals refuse it).
bool hsnAllZeros(std::string_view hsn);
// HSN codes starting with 99 are services (SAC).
bool isService(std::string_view hsn);

// cut(text, n): runs of white space collapsed to one space, trimmed, cut to
// n characters.
std::string cut(std::string_view text, size_t n);
// cut() for the portals' free-text fields, which refuse `"` and `\`: a
// double quote becomes a single one and a backslash a slash.
std::string portalText(std::string_view text, size_t n);

// "YYYY-MM-DD" as "DD/MM/YYYY" (sep "/") or "DD-MM-YYYY" (sep "-"); the
// text as it stands when it is not such a date.
std::string portalDate(std::string_view isoDate, char sep);

// True for a two-digit state code.
bool isStateCode(std::string_view text);

// The place of supply of an invoice as two digits: its `placeOfSupply`
// when that is a two-digit code (the form's choice, which also decided its
// tax type), else the buyer GSTIN's state, else `sellerState`.
std::string placeOf(const Value& invoice, std::string_view sellerState);

// The text of a field with spaces removed and in capitals (GSTINs, vehicle numbers).
std::string compactUpper(std::string_view text);

}  // namespace brisko::gst
