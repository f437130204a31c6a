/*
 * Turns the loose JSON of the invoice form into clean records by starting from an empty object and
 * copying in only what passes its check, so unknown members drop out. invoiceFromPage takes the
 * buyer, the dates, the sale link, the invoice's own members and then the lines, and the first
 * refusal ends it. The tax split comes last because it reads the place of supply and GSTIN already
 * cleaned into the output. invoicePaymentFromPage stands apart because it needs the grand total,
 * which can only be worked out from a checked invoice.
 */
#include "billing/invoices/invoice_input.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "billing/gst/gst_text.hpp"
#include "billing/gstin.hpp"
#include "billing/party/payments.hpp"
#include "billing/tax.hpp"
#include "core/dates.hpp"
#include "core/field_rules.hpp"
#include "core/records.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

constexpr size_t kMostLines = 1000;
// lineRefusal looks a rate up here by exact equality. That works because each of these values,
// 0.25 and 1.5 included, has an exact double.
constexpr std::array<double, 8> kGstRates = {0, 0.25, 1.5, 3, 5, 12, 18, 28};

// The key is the member read, the member written and the name handed to the refusal.
struct TextRule {
  const char* key;
  size_t most;
  bool multiline = false;
};
struct NumberRule {
  const char* key;
  NumberRange range;
};

// The invoice's own texts and figures besides those with rules of their own.
constexpr TextRule kInvoiceTexts[] = {{"billAddress", 300, true}, {"billEmail", 100}, {"note", 200},
                                      {"shipTo", 300, true},      {"bankAccountId", 60}, {"supplyType", 10}};
constexpr NumberRule kInvoiceNumbers[] = {{"shipping", {}}, {"packaging", {}}, {"otherCharges", {}}};
constexpr const char* kInvoiceFlags[] = {"roundOff", "reverseCharge"};

constexpr TextRule kLineTexts[] = {{"unit", 20},  {"productId", 60}, {"desc", 300},  {"batch", 200},
                                   {"exp", 7},    {"metal", 20},     {"purity", 20}, {"huid", 20},
                                   {"certificate", 60}};
// A packSize that is given starts at 1 because saleOf divides the rate by it; a line without one
// counts there as a pack of 1.
constexpr NumberRule kLineNumbers[] = {{"discount", {}},          {"discPct", {0, 100}},     {"cessRate", {0, 400}},
                                       {"packSize", {1, 100000, true}}, {"mrp", {}},         {"grossWt", {0, kMaxQuantity}},
                                       {"stoneWt", {0, kMaxQuantity}},  {"netWt", {0, kMaxQuantity}},
                                       {"metalRate", {}},         {"makingCharge", {}},      {"wastagePct", {0, 100}},
                                       {"wastageValue", {}},      {"stoneValue", {}}};
constexpr const char* kLineFlags[] = {"free", "scheme"};

// A member sent as null counts as left out, so the form may send either.
bool given(const Json& record, const char* key) { return record.contains(key) && !record[key].is_null(); }

// True for empty text as well, which is how the optional phone and HSN pass; a caller that needs
// digits must test for emptiness itself.
bool isDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A real calendar date YYYY-MM-DD: an invoice of 31 June would be refused by the portal.
bool isIsoDate(std::string_view d) {
  int y = 0, m = 0, day = 0;
  // The fixed width of 10 matters beyond the parse, since datesRefusal compares dates as text.
  if (d.size() != 10 || !parseISODate(d, y, m, day)) return false;
  // February is allowed 29 days here and the return below takes the 29th back outside leap years:
  // 2024-02-29 passes, while 1900-02-29 fails because 1900 divides by 100 but not by 400.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  return day <= kDays[m - 1] && !(m == 2 && day == 29 && !leap);
}

// Copies the members of the tables that are given, refusing any of the wrong kind.
template <size_t T, size_t N, size_t F>
std::optional<Error> copyMembers(const Json& from, Json& to, const TextRule (&texts)[T], const NumberRule (&numbers)[N],
                                 const char* const (&flags)[F]) {
  for (const TextRule& r : texts) {
    if (!given(from, r.key)) continue;
    if (auto e = textValueRefusal(r.key, from[r.key], {r.most, r.multiline})) return Error{*e};
    // Text that trims to nothing is left out, not stored empty, so a later contains test, like the
    // one for billEmail in saleOf, means there is text.
    if (std::string t = trimText(from[r.key].get<std::string>()); !t.empty()) to[r.key] = std::move(t);
  }
  for (const NumberRule& r : numbers) {
    if (!given(from, r.key)) continue;
    if (auto e = numberValueRefusal(r.key, from[r.key], r.range)) return Error{*e};
    // Unlike empty text or a false flag, a given 0 is kept.
    to[r.key] = from[r.key];
  }
  for (const char* key : flags) {
    if (!given(from, key)) continue;
    if (!from[key].is_boolean()) return Error{std::string(key) + " must be true or false."};
    // Only true is stored; a false flag and a missing one end up the same.
    if (from[key].get<bool>()) to[key] = true;
  }
  return std::nullopt;
}

// Fills `out` for one line; n counts from 1 and goes into the refusals about that line. `out` may
// be half filled on a refusal, so the caller must drop it then.
std::optional<Error> lineRefusal(const Json& line, size_t n, Json& out) {
  const std::string no = std::to_string(n);
  if (!line.is_object()) return keyedError("in_err_line_name", {{"n", no}});
  if (given(line, "name"))
    if (auto e = textValueRefusal("Item name", line["name"], {200})) return Error{*e};
  const std::string name = trimText(textField(line, "name"));
  if (name.empty()) return keyedError("in_err_line_name", {{"n", no}});
  out["name"] = name;
  // The HSN is optional: empty text passes isDigits and is then simply not stored. Otherwise it is
  // up to 8 digits, so 3004 passes and 30.04 does not.
  if (const std::string hsn = textField(line, "hsn"); !isDigits(hsn) || hsn.size() > 8)
    return keyedError("in_err_line_hsn", {{"n", no}, {"name", name}});
  else if (!hsn.empty())
    out["hsn"] = hsn;
  // A missing quantity reads as null and is refused, whereas a missing rate or GST rate further
  // down reads as 0.
  const Json qty = line.value("qty", Json(nullptr));
  // The range begins at 0, so the last test is what rules out a quantity of 0 itself.
  if (!qty.is_number() || numberRefusal("Quantity", qty.get<double>(), {0, kMaxQuantity}) || !(qty.get<double>() > 0))
    return keyedError("in_err_line_qty", {{"n", no}, {"name", name}});
  out["qty"] = qty;
  const Json rate = line.value("rate", Json(0));
  if (auto e = numberValueRefusal("Rate of " + name, rate, {})) return Error{*e};
  out["rate"] = rate;
  const Json gst = line.value("gstRate", Json(0));
  if (!gst.is_number() || std::find(kGstRates.begin(), kGstRates.end(), gst.get<double>()) == kGstRates.end())
    return keyedError("in_err_line_gst", {{"n", no}, {"name", name}});
  out["gstRate"] = gst;
  return copyMembers(line, out, kLineTexts, kLineNumbers, kLineFlags);
}

// Stops at the first refused line, so the page hears of one line at a time and no partial list
// gets out.
Result<Json> linesFromPage(const Json& items) {
  if (!items.is_array() || items.empty()) return keyedError("in_err_no_lines");
  if (items.size() > kMostLines) return keyedError("in_err_many_lines", {{"n", std::to_string(kMostLines)}});
  Json out = Json::array();
  for (size_t i = 0; i < items.size(); ++i) {
    Json line = Json::object();
    if (auto refused = lineRefusal(items[i], i + 1, line)) return *refused;
    out.push_back(std::move(line));
  }
  return out;
}

// Drops spaces and lifts a to z by the ASCII distance of 32, so "27 ab" becomes "27AB". Anything
// else is left in place for buyerRefusal to reject.
std::string gstinTyped(const Json& invoice) {
  std::string g;
  for (char c : textField(invoice, "billGstin"))
    if (c != ' ') g += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return g;
}

// Buyer name, phone, GSTIN and place of supply.
std::optional<Error> buyerRefusal(const Json& page, Json& out) {
  if (given(page, "billTo"))
    if (auto e = textValueRefusal("Bill to", page["billTo"], {100})) return Error{*e};
  out["billTo"] = trimText(textField(page, "billTo"));
  if (textField(out, "billTo").empty()) return keyedError("in_err_bill_to");
  const std::string phone = trimText(textField(page, "billPhone"));
  // An empty or shorter number passes, but a country prefix with a plus sign does not.
  if (phone.size() > 10 || !isDigits(phone)) return keyedError("in_err_phone");
  // Stored even when empty, because saleOf reads billPhone without asking whether it is there.
  out["billPhone"] = phone;
  const std::string gstin = gstinTyped(page);
  if (!gstin.empty() && (gstin.size() != 15 || !std::all_of(gstin.begin(), gstin.end(), [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
                         })))
    return keyedError("in_err_gstin");
  out["billGstin"] = gstin;
  if (const std::string place = textField(page, "placeOfSupply"); !place.empty()) {
    if (!gst::isStateCode(place) || stateName(place).empty()) return keyedError("in_err_place");
    out["placeOfSupply"] = place;
  }
  return std::nullopt;
}

std::optional<Error> datesRefusal(const Json& page, Json& out, std::string_view today) {
  const std::string date = textField(page, "date").empty() ? std::string(today) : textField(page, "date");
  // Text order equals date order only for full YYYY-MM-DD dates, so isIsoDate has to come first.
  // An invoice may be dated today or earlier, not later.
  if (!isIsoDate(date) || date > today) return keyedError("in_err_date");
  out["date"] = date;
  // The year follows the invoice's own date, not today, so a back-dated bill carries the label of
  // the year it is dated in.
  out["fy"] = financialYearLabel(date);
  if (const std::string due = textField(page, "dueDate"); !due.empty()) {
    if (!isIsoDate(due)) return keyedError("in_err_due_date");
    out["dueDate"] = due;
  }
  return std::nullopt;
}

// A converted sale must still be there and not billed yet.
std::optional<Error> saleLinkRefusal(const Json& page, const State& state, Json& out) {
  const std::string saleId = textField(page, "saleId");
  if (saleId.empty()) return std::nullopt;
  const RecordPtr sale = findById(state.list("sales"), saleId);
  if (!sale) return keyedError("in_err_sale_gone");
  if (!textField(*sale, "invoiceId").empty()) return keyedError("in_err_sale_billed");
  out["saleId"] = saleId;
  return std::nullopt;
}

// Runs on lines that linesFromPage has already passed, so a rate outside kGstRates is refused even
// when it would be zeroed here.
void noGstOnBillOfSupply(Json& items) {
  for (auto& line : items) {
    line["gstRate"] = 0;
    line.erase("cessRate");
  }
}

}  // namespace

Result<Json> invoiceFromPage(const Json& page, const State& state, std::string_view today) {
  if (!page.is_object()) return keyedError("in_err_no_lines");
  const Value& business = state.value("business");
  const std::string sellerGstin = business.is_object() ? textField(business, "gstin") : "";
  if (trimText(sellerGstin).empty()) return keyedError("in_err_no_business_gstin");
  Json out = Json::object();
  if (auto e = buyerRefusal(page, out)) return *e;
  if (auto e = datesRefusal(page, out, today)) return *e;
  if (auto e = saleLinkRefusal(page, state, out)) return *e;
  if (auto e = copyMembers(page, out, kInvoiceTexts, kInvoiceNumbers, kInvoiceFlags)) return *e;
  // Missing items become null, which linesFromPage refuses as an invoice without lines.
  auto items = linesFromPage(page.value("items", Json(nullptr)));
  if (!items.ok()) return items.failure();
  out["items"] = std::move(items.value());
  if (!showGstOnDocs(business.is_object() ? business : Value::emptyObject())) noGstOnBillOfSupply(out["items"]);
  // The states decide the split when both are known, so no bill charges the
  // wrong tax whatever the form sent; only without them does the choice stand.
  out["taxType"] = taxTypeName(chooseTaxType(sellerGstin, textField(out, "placeOfSupply"), textField(page, "taxType"),
                                             textField(out, "billGstin")));
  return out;
}

Result<Json> invoicePaymentFromPage(const Json& payment, const State& state, std::string_view date,
                                    double grandTotal, std::string_view today) {
  if (!payment.is_object()) return keyedError("in_err_pay_mode");
  const std::string mode = textField(payment, "mode").empty() ? "cash" : textField(payment, "mode");
  if (mode != "cash" && mode != "upi" && mode != "credit") return keyedError("in_err_pay_mode");
  Json out = {{"mode", mode}, {"received", 0}};
  if (const std::string godown = textField(payment, "godownId"); !godown.empty()) {
    if (!findById(state.list("godowns"), godown)) return keyedError("in_err_godown");
    out["godownId"] = godown;
  }
  // Cash and UPI stop here with received still 0; paidNow is looked at only for credit.
  if (mode != "credit" || !given(payment, "paidNow")) return out;
  if (auto e = numberValueRefusal("Received now", payment["paidNow"], {0, kMaxAmount})) return Error{*e};
  // Held between 0 and the bill: with a grand total of 1180, a paidNow of 1500 counts as 1180.
  const double received = std::min(grandTotal, std::max(0.0, payment["paidNow"].get<double>()));
  if (!(received > 0)) return out;
  // Rebuilt as a payment form so that paymentFromPage checks it like other payments. It takes the
  // invoice's date, while today is passed on separately.
  Json form = {{"date", date}, {"amount", received}};
  form["mode"] = textField(payment, "paidMode").empty() ? "cash" : textField(payment, "paidMode");
  if (form["mode"] == "tds") return keyedError("in_err_paid_mode");
  if (given(payment, "cheque")) form["cheque"] = payment["cheque"];
  auto read = paymentFromPage(form, today);
  if (!read.ok()) return read.failure();
  // Read back from the checked payment, not from the figure above, so received and receivedPayment
  // cannot differ.
  out["received"] = numberField(read.value(), "amount");
  out["receivedPayment"] = std::move(read.value());
  return out;
}

}  // namespace brisko
