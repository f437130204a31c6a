/*
 * Checks an invoice for the e-invoice and e-way bill portals, writes the upload file for each, and
 * checks the numbers pasted back from them. checkEDoc gathers every problem as errors and
 * warnings. einvJson and ewbJson refuse nothing: they leave a member out or write 0 where a value
 * is unusable, so checkEDoc should have returned no errors before their files are used. The checks
 * and the writers share the same helpers for names, streets, states and vehicle numbers, so that a
 * value is tested in the form in which it is written.
 */
#include "billing/gst/edoc.hpp"

#include <cmath>
#include <optional>
#include <algorithm>

#include "billing/gst/gst_text.hpp"
#include "billing/gstin.hpp"
#include "billing/tax.hpp"
#include "core/dates.hpp"
#include "core/field_rules.hpp"
#include "core/money.hpp"
#include "core/records.hpp"

namespace brisko::gst {

namespace {

// The e-invoice supply types the schema knows. An invoice may carry one in
// `supplyType` (a SEZ unit or an export); anything else is B2B.
std::string supplyTypeOf(const Value& invoice) {
  // The match is exact, so "sezwp" or a code with a stray space counts as B2B.
  const std::string t = textField(invoice, "supplyType");
  for (const char* known : {"SEZWP", "SEZWOP", "EXPWP", "EXPWOP", "DEXP"})
    if (t == known) return t;
  return "B2B";
}
// DEXP is left out on purpose of this test: a deemed export stays in India, so its buyer keeps a
// GSTIN, a state and a PIN of its own.
bool isExport(const std::string& supplyType) { return supplyType == "EXPWP" || supplyType == "EXPWOP"; }
// SEZ supplies and exports are inter-state by law, whatever the states.
bool alwaysIgst(const std::string& supplyType) { return supplyType != "B2B" && supplyType != "DEXP"; }

// Outside India: the state code and PIN the portal takes for an export buyer.
constexpr const char* kAbroadState = "96";
constexpr int kAbroadPin = 999999;

// An address line of blanks counts as missing, and the whole address is used instead. Both are cut
// to 100 characters.
std::string sellerStreet(const Value& business) {
  const std::string line = textField(business, "addrLine");
  return cut(trimText(line).empty() ? textField(business, "address") : line, 100);
}
std::string sellerLegalName(const Value& business) {
  const std::string legal = trimText(textField(business, "legalName"));
  return legal.empty() ? textField(business, "name") : legal;
}
// Prefers the billing address. ewbJson does the reverse for its `toAddr1`, where the shipping
// address comes first.
std::string buyerStreet(const Value& invoice) {
  const std::string bill = trimText(textField(invoice, "billAddress"));
  return bill.empty() ? textField(invoice, "shipTo") : bill;
}

// The buyer's registered state: its GSTIN's, else the place of supply.
std::string buyerState(const Value& invoice) {
  // The GSTIN wins over the chosen place of supply: a buyer registered in 27 stays in 27 even when
  // 29 was picked as the place.
  const std::string fromGstin = gstinState(textField(invoice, "billGstin"));
  if (!fromGstin.empty()) return fromGstin;
  const std::string chosen = trimText(textField(invoice, "placeOfSupply"));
  // A place that is no state code gives an empty text, which the callers replace with their own
  // fallback.
  return isStateCode(chosen) ? chosen : "";
}

// "mh-12 ab 1234" becomes "MH12AB1234". Other signs are kept, so vehicleValid can still refuse
// them.
std::string vehicleOf(const Value& form) {
  std::string v;
  for (char c : textField(form, "vehicleNo"))
    if (c != ' ' && c != '-' && c != '\t') v += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return v;
}
// For the writers: an unreadable distance becomes 0. checkEwayOnly reads the raw field instead, so
// that it can report it.
double distanceOf(const Value& form) {
  const double d = numberField(form, "distance");
  return std::isfinite(d) ? d : 0;
}
// NaN and infinity have no form in JSON, so they are written as 0.
double numberOrZero(double v) { return std::isfinite(v) ? v : 0; }

// DocDtls.Dt and the other dates of the schema: DD/MM/2010 to DD/MM/2029.
bool portalTakesDate(std::string_view iso) {
  int y = 0, m = 0, d = 0;
  return parseISODate(iso, y, m, d) && y >= 2010 && y <= 2029;
}

// Hand-written rather than std::regex: its matcher recurses once per
// character and overflows the stack on a long pasted text.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
template <class Pred>
bool allOf(std::string_view s, Pred p) {
  // True for an empty text, so callers have to test the length themselves.
  return std::all_of(s.begin(), s.end(), p);
}
// Length of the run of matching characters that starts at `from`; 0 when `from` is already at the
// end.
size_t runOf(std::string_view s, size_t from, bool (*p)(char)) {
  size_t i = from;
  while (i < s.size() && p(s[i])) ++i;
  return i - from;
}

// 1-16 letters, digits, "/" or "-", starting with a letter or 1-9.
bool invoiceNoValid(std::string_view no) {
  // "INV/24-001" passes; "007" fails on its leading zero and "/12" on its first sign.
  if (no.empty() || no.size() > 16 || !(isLetter(no[0]) || (isDigit(no[0]) && no[0] != '0'))) return false;
  return allOf(no, [](char c) { return isLetter(c) || isDigit(c) || c == '/' || c == '-'; });
}

// Two letters, one or two digits, up to three letters, four digits (MH12AB1234).
bool vehicleValid(std::string_view v) {
  // Reads the number as runs from left to right. MH12AB1234 gives two letters, d1 = 2, letters = 2
  // and d2 = 4, which add up to its 10 characters.
  if (v.size() < 2 || !isLetter(v[0]) || !isLetter(v[1])) return false;
  const size_t d1 = runOf(v, 2, isDigit);
  // Only capitals count here, because vehicleOf has already raised the letters.
  const size_t letters = runOf(v, 2 + d1, [](char c) { return c >= 'A' && c <= 'Z'; });
  const size_t d2 = runOf(v, 2 + d1 + letters, isDigit);
  // Anything left over after the last run, such as a dot or a fifth group, makes the sum fall
  // short of the length.
  if (2 + d1 + letters + d2 != v.size()) return false;
  // Without a letter group the first run swallows all the digits: MH121234 gives d1 = 6, two for
  // the district and four for the number. Five digits mean a one-digit district.
  if (letters == 0) return d1 >= 5 && d1 <= 6;  // the district's digits run into the four
  return d1 >= 1 && d1 <= 2 && letters <= 3 && d2 == 4;
}

Said said(const char* key, TextValues params = {}) { return Said{key, std::move(params)}; }

std::string lineLabel(size_t n) { return std::to_string(n); }

// The checks every line must pass for both portals.
void checkLines(const Value& invoice, EDocKind kind, EDocCheck& out) {
  const Value& items = invoice["items"];
  size_t n = 0;
  // Names are gathered across the lines so that the user gets one warning and not one for each
  // line.
  std::string zeroLed;
  for (const Value& line : items) {
    ++n;
    const std::string name = textField(line, "name");
    const std::string hsn = textField(line, "hsn");
    // A malformed code and an all-zero code exclude each other, so a line gets at most one HSN
    // error.
    if (!hsnValid(hsn)) out.errors.push_back(said("gf_line_hsn", {{"n", lineLabel(n)}, {"name", name}}));
    else if (hsnAllZeros(hsn)) out.errors.push_back(said("gf_line_hsn_zeros", {{"n", lineLabel(n)}, {"name", name}}));
    // Measured after the cut to 300, the length einvItem allows, with the same minimum of 3 under
    // which it leaves the description out.
    if (utf16Length(cut(name, 300)) < 3) out.errors.push_back(said("gf_line_name", {{"n", lineLabel(n)}, {"name", name}}));
    for (const char* field : {"qty", "rate", "discount"}) {
      // A missing or unreadable figure counts as 0 and passes. The break below gives one error per
      // line even when both quantity and rate are negative.
      if (numberOrZero(numberField(line, field)) < 0) {
        out.errors.push_back(said("gf_line_negative", {{"n", lineLabel(n)}, {"name", name}}));
        break;
      }
    }
    // The e-way bill carries the HSN as a number, so a leading zero is lost: 0901 is written as
    // 901. It is a warning only, and the e-invoice, which keeps the code as text, does not need
    // it.
    if (kind == EDocKind::EwayBill && !hsn.empty() && hsn[0] == '0') {
      if (!zeroLed.empty()) zeroLed += ", ";
      zeroLed += name;
    }
  }
  if (n == 0) out.errors.push_back(said("gf_no_lines"));
  if (!zeroLed.empty()) out.warnings.push_back(said("gf_ewb_hsn_zero", {{"names", zeroLed}}));
}

void checkEwayOnly(const Value& invoice, const Value& form, EDocCheck& out) {
  // Read as typed: text that is no number is refused, not taken for 0.
  const double distance = numberField(form, "distance");
  // Written as a negated range because comparisons with NaN are false: unreadable text fails the
  // range and is reported. A form without the field passes, and both 0 and 4000 are accepted.
  if (form.contains("distance") && !(distance >= 0 && distance <= 4000)) out.errors.push_back(said("gf_ewb_distance"));
  const std::string vehicle = vehicleOf(form);
  // Tests the compacted number but quotes it as typed, so the user recognises it. A number left
  // empty is a warning only.
  if (!vehicle.empty() && !vehicleValid(vehicle))
    out.errors.push_back(said("gf_ewb_vehicle", {{"vehicle", textField(form, "vehicleNo")}}));
  if (vehicle.empty()) out.warnings.push_back(said("gf_ewb_no_vehicle"));
  // The transporter is optional, but an id that is given has to pass the GSTIN check digit.
  const std::string transporter = compactUpper(textField(form, "transporterId"));
  if (!transporter.empty() && !gstinChecksum(transporter)) out.errors.push_back(said("gf_ewb_transporter"));
  // An e-way bill is generally required above Rs 50,000, so a total of exactly 50,000 still gets
  // the warning. It does not stop the file.
  if (invoiceTotals(invoice, false).grandTotal <= 50000) out.warnings.push_back(said("gf_ewb_small"));
}

}  // namespace

namespace {

// Lengths as the schema counts them: in characters, not bytes.
size_t chars(const std::string& text) { return utf16Length(text); }

// Name and street are measured after the fallback and the cut, so a short legal name is not
// rescued by a longer trade name.
void checkSeller(const Value& business, const Value& form, EDocCheck& out) {
  if (!gstinChecksum(textField(business, "gstin"))) out.errors.push_back(said("gf_seller_gstin"));
  if (chars(cut(sellerLegalName(business), 100)) < 3) out.errors.push_back(said("gf_seller_name"));
  if (!isPin(trimText(textField(form, "fromPin")))) out.errors.push_back(said("gf_seller_pin"));
  const std::string street = sellerStreet(business);
  // An address that says no more than "India" is long enough but is refused as a street.
  if (chars(street) < 3 || street == "India") out.errors.push_back(said("gf_seller_street"));
}

// The tax type against the states, which the portal checks.
void checkTaxType(const Value& invoice, const Value& business, const std::string& supplyType, EDocCheck& out) {
  const std::string sellerState = gstinState(textField(business, "gstin"));
  const std::string place = placeOf(invoice, "");
  // Without both states there is nothing to compare. checkSeller tests the seller's GSTIN on its
  // own.
  if (sellerState.empty() || place.empty()) return;
  const TaxType taxType = taxTypeOf(&invoice["taxType"]);
  // Seller and place both 27 count as the same state for B2B, so IGST is reported. With SEZWP the
  // same pair counts as inter-state, and CGST with SGST is reported instead.
  const bool sameState = sellerState == place && !alwaysIgst(supplyType);
  if (!sameState && taxType == TaxType::CgstSgst) out.errors.push_back(said("gf_tax_needs_igst"));
  if (sameState && taxType == TaxType::Igst) out.errors.push_back(said("gf_tax_needs_cgst_sgst"));
}

// `abroad` drops the demands an overseas buyer cannot meet: a GSTIN, an Indian state and a PIN.
// The town is asked for in every case.
void checkBuyer(const Value& invoice, const Value& form, EDocKind kind, bool abroad, EDocCheck& out) {
  const std::string buyerGstin = compactUpper(textField(invoice, "billGstin"));
  // An e-invoice needs a registered buyer, while an e-way bill may go to one without a GSTIN, whom
  // ewbJson writes as "URP".
  if (kind == EDocKind::EInvoice && !abroad) {
    if (buyerGstin.empty()) out.errors.push_back(said("gf_einv_b2b_only"));
    else if (!gstinChecksum(buyerGstin)) out.errors.push_back(said("gf_buyer_gstin_bad", {{"gstin", buyerGstin}}));
  }
  if (!abroad && buyerGstin.empty() && placeOf(invoice, "").empty()) out.errors.push_back(said("gf_buyer_state"));
  // Name and address are demanded for the e-invoice alone; ewbJson writes them as they are, even
  // when empty.
  if (kind == EDocKind::EInvoice) {
    if (chars(cut(textField(invoice, "billTo"), 100)) < 3)
      out.errors.push_back(said("gf_buyer_name", {{"name", textField(invoice, "billTo")}}));
    if (cut(buyerStreet(invoice), 100).empty()) out.errors.push_back(said("gf_buyer_address"));
  }
  if (!abroad && !isPin(trimText(textField(form, "toPin")))) out.errors.push_back(said("gf_buyer_pin"));
  if (chars(cut(textField(form, "toPlace"), 50)) < 3) out.errors.push_back(said("gf_buyer_town"));
}

}  // namespace

// Runs every check without stopping at the first error, so the user can correct the whole form in
// one go. The order of the calls is the order of the messages.
EDocCheck checkEDoc(const Value& invoice, const Value& business, const Value& form, EDocKind kind) {
  EDocCheck out;
  const std::string supplyType = supplyTypeOf(invoice);
  checkSeller(business, form, out);
  checkTaxType(invoice, business, supplyType, out);
  if (chars(cut(textField(form, "fromPlace"), 50)) < 3) out.errors.push_back(said("gf_seller_town"));
  // An export counts as abroad only for the e-invoice, where einvBuyer puts in the overseas state
  // and PIN. ewbJson writes the buyer's state and PIN from the invoice and the form, so they are
  // still needed there.
  checkBuyer(invoice, form, kind, kind == EDocKind::EInvoice && isExport(supplyType), out);
  const std::string no = textField(invoice, "no");
  if (!invoiceNoValid(no)) out.errors.push_back(said("gf_invoice_no", {{"no", no}}));
  const std::string date = textField(invoice, "date");
  if (!portalTakesDate(date)) out.errors.push_back(said("gf_invoice_date", {{"date", date}}));
  checkLines(invoice, kind, out);
  if (kind == EDocKind::EwayBill) checkEwayOnly(invoice, form, out);
  return out;
}

// Gives each message twice, as an English sentence and as its own JSON form. Both lists keep the
// same order, so entry i of `errors` belongs to entry i of `errorsSaid`.
Json toJson(const EDocCheck& check) {
  auto texts = [](const std::vector<Said>& list) {
    Json out = Json::array();
    for (const Said& s : list) out.push_back(s.english());
    return out;
  };
  auto saids = [](const std::vector<Said>& list) {
    Json out = Json::array();
    for (const Said& s : list) out.push_back(s.json());
    return out;
  };
  return Json{{"errors", texts(check.errors)},
              {"warnings", texts(check.warnings)},
              {"errorsSaid", saids(check.errors)},
              {"warningsSaid", saids(check.warnings)}};
}

namespace {

// A text member only when it is not empty (the schema sets minimum lengths).
void putText(Json& obj, const char* key, const std::string& text, size_t minLength = 1) {
  if (text.size() >= minLength) obj[key] = text;
}
// The isPin test guards stoi, which throws on text that is no number. The 0 means no usable PIN.
int pinNumber(std::string_view text) { return isPin(text) ? std::stoi(std::string(text)) : 0; }
// Goes through a number, so leading zeros are dropped; an invalid code gives 0.
double hsnNumber(std::string_view hsn) {
  return hsnValid(hsn) ? std::stod(std::string(hsn)) : 0;
}

// The amounts come from the invoice's computed totals in `t` and are not multiplied out again
// here, so the lines agree with the sums in ValDtls. `n` counts from 1.
Json einvItem(const Value& line, const LineTotals& t, size_t n) {
  const std::string hsn = textField(line, "hsn");
  Json item = {{"SlNo", std::to_string(n)}};
  putText(item, "PrdDesc", portalText(textField(line, "name"), 300), 3);
  item["IsServc"] = isService(hsn) ? "Y" : "N";
  item["HsnCd"] = hsn;
  item["Qty"] = numberOrZero(numberField(line, "qty"));
  item["Unit"] = uqc(textField(line, "unit"));
  item["UnitPrice"] = numberOrZero(numberField(line, "rate"));
  item["TotAmt"] = t.gross;
  item["Discount"] = t.discount;
  item["AssAmt"] = t.taxable;
  item["GstRt"] = numberOrZero(numberField(line, "gstRate"));
  item["IgstAmt"] = t.igst;
  item["CgstAmt"] = t.cgst;
  item["SgstAmt"] = t.sgst;
  item["CesRt"] = numberOrZero(numberField(line, "cessRate"));
  item["CesAmt"] = t.cess;
  item["TotItemVal"] = t.total;
  return item;
}

Json einvBuyer(const Value& invoice, const Value& form, const std::string& supplyType) {
  const bool abroad = isExport(supplyType);
  const std::string gstin = compactUpper(textField(invoice, "billGstin"));
  const std::string place = placeOf(invoice, "");
  const std::string state = buyerState(invoice);
  // An export buyer is written as "URP" even when the invoice holds a GSTIN, along with state 96
  // and PIN 999999.
  Json buyer = {{"Gstin", abroad || gstin.empty() ? "URP" : gstin}};
  putText(buyer, "LglNm", portalText(textField(invoice, "billTo"), 100), 3);
  buyer["Pos"] = abroad ? kAbroadState : place;
  putText(buyer, "Addr1", portalText(buyerStreet(invoice), 100));
  putText(buyer, "Loc", portalText(textField(form, "toPlace"), 50), 3);
  const int pin = abroad ? kAbroadPin : pinNumber(trimText(textField(form, "toPin")));
  // A PIN of 0 is left out instead of being sent as a number the portal cannot read.
  if (pin) buyer["Pin"] = pin;
  // `Stcd` is where the buyer is registered and `Pos` where the supply takes place; the two may
  // differ. The place fills in only when no registered state is known.
  buyer["Stcd"] = abroad ? kAbroadState : (state.empty() ? place : state);
  return buyer;
}

}  // namespace

// The result is a list holding one invoice. The form supplies the towns, PINs and transport
// details; the rest comes from the invoice and the business.
Json einvJson(const Value& invoice, const Value& business, const Value& form) {
  const InvoiceTotals totals = invoiceTotals(invoice, true);
  const std::string supplyType = supplyTypeOf(invoice);
  const std::string sellerGstin = compactUpper(textField(business, "gstin"));

  Json seller = {{"Gstin", sellerGstin}};
  putText(seller, "LglNm", portalText(sellerLegalName(business), 100), 3);
  putText(seller, "TrdNm", portalText(textField(business, "name"), 100), 3);
  putText(seller, "Addr1", portalText(sellerStreet(business), 100));
  putText(seller, "Loc", portalText(textField(form, "fromPlace"), 50), 3);
  seller["Pin"] = pinNumber(trimText(textField(form, "fromPin")));
  seller["Stcd"] = gstinState(sellerGstin);

  Json items = Json::array();
  size_t n = 0;
  for (const Value& line : invoice["items"]) {
    // Totals are matched to the lines by position. The guard writes zero amounts, rather than
    // reading past the end, if there are fewer totals than lines.
    items.push_back(einvItem(line, n < totals.lines.size() ? totals.lines[n] : LineTotals{}, n + 1));
    ++n;
  }

  // The sums under ValDtls come from the same `totals` as the lines above. An invoice without
  // `reverseCharge` is written as "N".
  Json doc = {
      {"Version", "1.1"},
      {"TranDtls",
       {{"TaxSch", "GST"},
        {"SupTyp", supplyType},
        {"RegRev", truthy(invoice.find("reverseCharge")) ? "Y" : "N"},
        {"IgstOnIntra", "N"}}},
      {"DocDtls", {{"Typ", "INV"}, {"No", textField(invoice, "no")}, {"Dt", portalDate(textField(invoice, "date"), '/')}}},
      {"SellerDtls", std::move(seller)},
      {"BuyerDtls", einvBuyer(invoice, form, supplyType)},
      {"ItemList", std::move(items)},
      {"ValDtls",
       {{"AssVal", totals.taxable},
        {"CgstVal", totals.cgst},
        {"SgstVal", totals.sgst},
        {"IgstVal", totals.igst},
        {"CesVal", totals.cess},
        {"OthChrg", totals.charges},
        {"RndOffAmt", totals.roundOff},
        {"TotInvVal", totals.grandTotal}}},
  };
  const std::string vehicle = vehicleOf(form);
  // The transport block depends on the vehicle alone: without one, the distance and transporter
  // are not written either.
  if (!vehicle.empty()) {
    Json ewb = Json::object();
    // A GSTIN-style id has 15 characters, so a shorter one is left out.
    putText(ewb, "TransId", compactUpper(textField(form, "transporterId")), 15);
    putText(ewb, "TransName", portalText(textField(form, "transporterName"), 100), 3);
    // The distance is sent in whole units: 12.6 becomes 13.
    ewb["Distance"] = jsRound(distanceOf(form));
    ewb["TransMode"] = "1";
    ewb["VehNo"] = vehicle;
    ewb["VehType"] = "R";
    doc["EwbDtls"] = std::move(ewb);
  }
  return Json::array({std::move(doc)});
}

Json ewbJson(const Value& invoice, const Value& business, const Value& form) {
  const InvoiceTotals totals = invoiceTotals(invoice, true);
  const TaxType taxType = taxTypeOf(&invoice["taxType"]);
  const std::string sellerGstin = compactUpper(textField(business, "gstin"));
  const std::string buyerGstin = compactUpper(textField(invoice, "billGstin"));
  const std::string sellerState = gstinState(sellerGstin);
  // Three steps: the buyer's registered state, then the place of supply, then the seller's own
  // state as the last resort for placeOf.
  const std::string toState = buyerState(invoice).empty() ? placeOf(invoice, sellerState) : buyerState(invoice);
  const std::string vehicle = vehicleOf(form);
  const std::string shipTo = trimText(textField(invoice, "shipTo"));
  // States are numbers in this file, so "07" becomes 7; anything that is no state code becomes 0
  // without reaching stoi.
  auto stateNumber = [](const std::string& s) { return isStateCode(s) ? std::stoi(s) : 0; };

  Json items = Json::array();
  // The bill's main HSN is that of the line with the largest taxable amount. Starting at -1 lets a
  // first line worth 0 be chosen, and the strict comparison keeps the earlier line on a tie: of
  // 500, 1200 and 1200 the second wins.
  double mainHsn = 0, largest = -1;
  size_t n = 0;
  for (const Value& line : invoice["items"]) {
    const LineTotals t = n < totals.lines.size() ? totals.lines[n] : LineTotals{};
    const std::string hsn = textField(line, "hsn");
    // The rate is split by tax type: 18 is written as 9 and 9 for SGST and CGST, or as 18 under
    // IGST with the other two at 0.
    const double rate = numberOrZero(numberField(line, "gstRate"));
    if (t.taxable > largest) {
      largest = t.taxable;
      mainHsn = hsnNumber(hsn);
    }
    const std::string desc = textField(line, "desc");
    // `n` is raised here, after it has served as the index from 0 into the totals, so `itemNo`
    // starts at 1.
    items.push_back({{"itemNo", ++n},
                     {"productName", portalText(textField(line, "name"), 100)},
                     {"productDesc", portalText(trimText(desc).empty() ? textField(line, "name") : desc, 100)},
                     {"hsnCode", hsnNumber(hsn)},
                     {"quantity", numberOrZero(numberField(line, "qty"))},
                     {"qtyUnit", uqc(textField(line, "unit"))},
                     {"taxableAmount", t.taxable},
                     {"sgstRate", taxType == TaxType::Igst ? 0 : rate / 2},
                     {"cgstRate", taxType == TaxType::Igst ? 0 : rate / 2},
                     {"igstRate", taxType == TaxType::Igst ? rate : 0},
                     {"cessRate", numberOrZero(numberField(line, "cessRate"))},
                     {"cessNonAdvol", 0}});
  }

  // Charges and rounding share one member, `otherValue`: charges of 100 with a rounding of -0.40
  // give 99.60, which the parts need to add up to `totInvValue`. Without a vehicle, `transMode`
  // and `vehicleType` are empty texts; with one, the mode is the number 1.
  Json bill = {
      {"userGstin", sellerGstin},
      {"supplyType", "O"},
      {"subSupplyType", 1},
      {"subSupplyDesc", ""},
      {"docType", "INV"},
      {"docNo", textField(invoice, "no")},
      {"docDate", portalDate(textField(invoice, "date"), '/')},
      {"fromGstin", sellerGstin},
      {"fromTrdName", portalText(sellerLegalName(business), 100)},
      {"fromAddr1", portalText(textField(business, "address"), 120)},
      {"fromAddr2", ""},
      {"fromPlace", portalText(textField(form, "fromPlace"), 50)},
      {"fromPincode", pinNumber(trimText(textField(form, "fromPin")))},
      {"actFromStateCode", stateNumber(sellerState)},
      {"fromStateCode", stateNumber(sellerState)},
      {"toGstin", buyerGstin.empty() ? "URP" : buyerGstin},
      {"toTrdName", portalText(textField(invoice, "billTo"), 100)},
      {"toAddr1", portalText(shipTo.empty() ? textField(invoice, "billAddress") : shipTo, 120)},
      {"toAddr2", ""},
      {"toPlace", portalText(textField(form, "toPlace"), 50)},
      {"toPincode", pinNumber(trimText(textField(form, "toPin")))},
      {"actToStateCode", stateNumber(toState)},
      {"toStateCode", stateNumber(toState)},
      {"transactionType", 1},
      {"totalValue", totals.taxable},
      {"cgstValue", totals.cgst},
      {"sgstValue", totals.sgst},
      {"igstValue", totals.igst},
      {"cessValue", totals.cess},
      {"cessNonAdvolValue", 0},
      {"otherValue", round2(totals.charges + totals.roundOff)},
      {"totInvValue", totals.grandTotal},
      {"transMode", vehicle.empty() ? Json("") : Json(1)},
      {"transDistance", jsRound(distanceOf(form))},
      {"transporterName", portalText(textField(form, "transporterName"), 100)},
      {"transporterId", compactUpper(textField(form, "transporterId"))},
      {"transDocNo", ""},
      {"transDocDate", ""},
      {"vehicleNo", vehicle},
      {"vehicleType", vehicle.empty() ? "" : "R"},
      {"mainHsnCode", mainHsn},
      {"itemList", std::move(items)},
  };
  return Json{{"version", "1.0.0621"}, {"billLists", Json::array({std::move(bill)})}};
}

// Returns the first problem found, or nothing when all is well. Each number is optional, so an
// empty form passes.
std::optional<Said> checkPasteBack(const Value& pasted) {
  // Removes blanks and line breaks inside the text too, since a long code often wraps when it is
  // copied.
  auto compact = [&](const char* key) {
    std::string out;
    for (char c : textField(pasted, key))
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
  };
  const std::string ewb = compact("ewbNo"), qr = compact("signedQr"), irn = compact("irn"), ack = compact("ackNo");
  // The signed QR must be three non-empty parts joined by two dots. For "a.b.c" the dots are at 1
  // and 3 and the size is 5, so every test holds; "a..c" fails on its empty middle and "a.b.c.d"
  // on the third dot. This looks at the form alone, not at the signature.
  const auto dot1 = qr.find('.'), dot2 = dot1 == std::string::npos ? dot1 : qr.find('.', dot1 + 1);
  const bool qrOk = dot2 != std::string::npos && dot1 > 0 && dot2 > dot1 + 1 && dot2 + 1 < qr.size() &&
                    qr.find('.', dot2 + 1) == std::string::npos;
  if (!ewb.empty() && !(ewb.size() == 12 && allOf(ewb, isDigit))) return Said{"gf_paste_ewb"};
  if (!qr.empty() && !qrOk) return Said{"gf_paste_qr"};
  // Hex digits are accepted in either case, and the length has to be exactly 64.
  if (!irn.empty() && !(irn.size() == 64 && allOf(irn, isHex))) return Said{"gf_paste_irn"};
  if (!ack.empty() && !(ack.size() >= 10 && ack.size() <= 20 && allOf(ack, isDigit))) return Said{"gf_paste_ack"};
  return std::nullopt;
}

}  // namespace brisko::gst
