/*
 * Reads a sale and the business settings into one Receipt, then renders that as JSON for the
 * on-screen card, with its share texts, or as a printable HTML slip. Both entry points start with
 * readReceipt, which fails when the sale is not found, and the helpers after it work from the
 * Receipt alone. Values in Receipt are unescaped; escaping happens only where the HTML is built.
 * When receiptView reports a QR of kind "upi", receiptHTML needs a picture of that code from its
 * caller.
 */
#include "billing/documents/receipt.hpp"

#include <optional>
#include <vector>

#include "billing/documents/doc_parts.hpp"
#include "billing/documents/page.hpp"
#include "billing/documents/receipt_style.hpp"
#include "billing/sales_links.hpp"
#include "core/csv.hpp"
#include "core/dates.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/state.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// One printed line, with quantity and amount already formatted as text.
struct ReceiptLine {
  std::string name;
  std::string qty;
  std::string amount;
};

// Everything a receipt says, read once, so the card, the page and the shared
// texts cannot disagree.
struct Receipt {
  std::string lang;
  std::string saleId;
  std::string lastSix;  // as the id ends, for file names
  std::string heading;  // the business name, or "Receipt"
  std::string contact;  // address · dial code phone
  std::string title;    // the receipt title of the settings
  std::string ref;      // the last six characters in capitals
  std::string date;     // as printed ("5 Jan 2026")
  std::string time;
  std::string customerLabel;  // "customer", or "client" for a business that sells only services
  std::string customer;
  std::string payment;  // the mode in capitals
  std::string note;
  std::vector<ReceiptLine> lines;
  std::string qtyOnly;  // an older single-product sale without lines
  // Kept as numbers beside the formatted total because the UPI link and the CSV need them plain.
  double amount = 0;
  double cost = 0;
  std::string total;
  std::string upiId;
  std::string upiLink;       // the generated QR's content; empty when none is drawn
  std::string uploadedQr;    // the business's own QR picture, which wins over a generated one
  bool upiMissing = false;   // the settings ask for a QR but the business has no UPI id
  std::string footer;
  std::string businessName;
};

// Fills either the lines or qtyOnly, not both.
void readLines(const Value& sale, Receipt& r) {
  const Value* lines = field(sale, "lines");
  if (lines && lines->is_array() && !lines->empty()) {
    for (const Value& line : *lines) {
      const double qty = numberField(line, "qty"), price = numberField(line, "price");
      std::string name = trimText(textField(line, "name"));
      // The amount is worked out from the unrounded quantity: 0.3336 at 100 shows 0.334 and 33.36,
      // not 33.40.
      r.lines.push_back({name.empty() ? "Item" : name, jsNumberText(round3(qty)), inr(round2(qty * price))});
    }
    return;
  }
  // Zero, negative and NaN quantities all fail the test and leave qtyOnly empty.
  if (const double qty = numberField(sale, "qty"); qty > 0) r.qtyOnly = jsNumberText(round3(qty));
}

// Settles which QR the receipt carries. Needs r.amount to be set already, since the amount goes
// into the link.
void readQr(const State& state, const Json& style, Receipt& r) {
  const Value& business = state.value("business");
  r.upiId = trimText(textField(business, "upiId"));
  // The QR is on unless the settings say otherwise. Leaving here keeps upiMissing false, so no
  // missing id is reported for a QR nobody asked for.
  if (style.value("showQR", true) != true) return;
  // An address that may not be shown comes back empty, and the generated QR is used as if nothing
  // had been uploaded.
  r.uploadedQr = printableImageAddress(trimText(textField(business, "qrImage")));
  if (!r.uploadedQr.empty()) return;
  // No UPI id means no QR at all: any stand-in address would send the
  // buyer's money to a stranger.
  const auto link = businessUpiLink(r.upiId, textField(business, "upiName"), textField(business, "name"), r.amount);
  if (link) r.upiLink = *link;
  else r.upiMissing = true;
}

// Gathers all fields in one go. The order matters in places: the language comes before any
// translated text, the last six characters before the reference, and the amount before the total
// and the QR.
Result<Receipt> readReceipt(const State& state, std::string_view saleId) {
  const RecordPtr sale = findById(state.list("sales"), saleId);
  if (!sale) return keyedError("rc_no_sale");
  const Value& business = state.value("business");
  const Json style = receiptStyle(state.value("receiptPrefs"));
  Receipt r;
  r.lang = docLanguage(state.value("lang"));
  r.saleId = std::string(saleId);
  r.lastSix = lastSixOf(r.saleId);
  r.ref = upperAscii(r.lastSix);
  r.businessName = trimText(textField(business, "name"));
  // The fallback goes into the heading only; businessName stays empty, so the CSV does not show a
  // translated word as the name of the business.
  r.heading = r.businessName.empty() ? say(r.lang, "rc_receipt") : r.businessName;
  r.contact = contactLine(business);
  r.title = trimText(style.value("title", ""));
  r.footer = trimText(style.value("footer", ""));
  r.date = fmtDate(textField(*sale, "date"));
  r.time = trimText(textField(*sale, "time"));
  // This is a key, not printed text; receiptHTML translates it when it prints the row.
  r.customerLabel = textField(business, "sells") == "services" ? "client" : "customer";
  r.customer = trimText(textField(*sale, "customer"));
  if (r.customer.empty()) r.customer = "Walk-in";
  r.payment = upperAscii(trimText(textField(*sale, "mode")));
  r.note = trimText(textField(*sale, "note"));
  // The total is the amount stored on the sale, not the sum of the lines.
  r.amount = round2(numberField(*sale, "amount"));
  if (!(r.amount == r.amount)) r.amount = 0;  // NaN: no amount was stored
  r.cost = round2(numberField(*sale, "cost"));
  if (!(r.cost == r.cost)) r.cost = 0;
  r.total = inr(r.amount);
  readLines(*sale, r);
  readQr(state, style, r);
  return r;
}

// Without a title the reference stands alone, with no separator before it.
std::string headingLine(const Receipt& r) { return r.title.empty() ? r.ref : r.title + " · " + r.ref; }

std::string shareTitle(const Receipt& r) { return say(r.lang, "rc_share_title", {{"ref", r.ref}}); }

std::string shareText(const Receipt& r) {
  std::string text = r.title.empty() ? r.heading : r.title + " — " + r.heading;
  text += "\n" + r.customer + " · " + r.date + (r.time.empty() ? "" : " " + r.time);
  text += "\n" + say(r.lang, "rc_share_total", {{"amount", r.total}, {"mode", r.payment}});
  return text;
}

// For the accountant: label and value on each row, amounts as plain numbers;
// the byte-order mark keeps spreadsheet programs from garbling Indian scripts.
std::string shareCsv(const Receipt& r) {
  // The labels are fixed English and not translated, so the rows read the same in any receipt
  // language.
  return "\xEF\xBB\xBF" + toCSV({{"Receipt", r.ref},
                {"Business", r.businessName},
                {"Date", r.date},
                {"Time", r.time},
                {"Customer", r.customer},
                {"Amount", toFixed(r.amount, 2)},
                {"Cost", toFixed(r.cost, 2)},
                {"Payment", r.payment}});
}

// Null when no QR is to be shown, whether it is switched off or the UPI link could not be made.
Json qrJson(const Receipt& r) {
  if (!r.uploadedQr.empty()) return {{"kind", "picture"}, {"src", r.uploadedQr}, {"upiId", r.upiId}};
  if (!r.upiLink.empty()) return {{"kind", "upi"}, {"payload", r.upiLink}, {"upiId", r.upiId}};
  return nullptr;
}

// Escapes both texts, but writes the class as given, so pass only fixed class names there.
std::string row(std::string_view label, std::string_view value, std::string_view cls = "row") {
  return "<div class=\"" + std::string(cls) + "\"><span>" + esc(label) + "</span><span>" + esc(value) + "</span></div>";
}

}  // namespace

// Needs no QR picture: for a generated code it hands out the link as payload, and upiMissing tells
// why there is none.
Result<Json> receiptView(const State& state, std::string_view saleId) {
  auto read = readReceipt(state, saleId);
  if (!read.ok()) return read.failure();
  const Receipt& r = read.value();
  Json lines = Json::array();
  for (const ReceiptLine& l : r.lines) lines.push_back({{"name", l.name}, {"qty", l.qty}, {"amount", l.amount}});
  Json view = {{"saleId", r.saleId},
               {"heading", r.heading},
               {"contact", r.contact},
               {"headingLine", headingLine(r)},
               {"date", r.date},
               {"time", r.time},
               {"customerLabel", r.customerLabel},
               {"customer", r.customer},
               {"payment", r.payment},
               {"note", r.note},
               {"lines", std::move(lines)},
               {"qty", r.qtyOnly},
               {"total", r.total},
               {"qr", qrJson(r)},
               {"upiMissing", r.upiMissing},
               {"footer", r.footer},
               {"share",
                {{"title", shareTitle(r)},
                 {"text", shareText(r)},
                 {"whatsapp", waLink("", shareText(r))},
                 {"csvName", "receipt-" + r.lastSix + ".csv"},
                 {"csv", shareCsv(r)},
                 {"pngName", "receipt-" + r.lastSix + ".png"}}}};
  return view;
}

// The slip as a full page. qrPicture is read only for a generated code; an uploaded picture wins,
// and without either it is ignored.
Result<std::string> receiptHTML(const State& state, std::string_view saleId, std::string_view qrPicture) {
  auto read = readReceipt(state, saleId);
  if (!read.ok()) return read.failure();
  const Receipt& r = read.value();
  std::string qr = r.uploadedQr;
  if (qr.empty() && !r.upiLink.empty()) {
    const std::string drawn = printableImageAddress(qrPicture);
    // Stricter than printableImageAddress, which also lets https through: the drawn code must be
    // embedded in the page itself. A missing picture stops the receipt instead of printing it
    // without its code.
    if (drawn.rfind("data:image/", 0) != 0) return keyedError("rc_qr_needed");
    qr = drawn;
  }
  const std::string& L = r.lang;
  std::string body = "<div class=\"c\"><h1>" + esc(r.heading) + "</h1>";
  if (!r.contact.empty()) body += "<div class=\"muted\">" + esc(r.contact) + "</div>";
  body += "<div>" + esc(headingLine(r)) + "</div></div><hr class=\"rule\">";
  body += row(say(L, "rc_date"), r.date);
  body += row(say(L, r.customerLabel == "client" ? "rc_client" : "rc_customer"), r.customer);
  body += row(say(L, "rc_payment"), r.payment);
  if (!r.note.empty()) body += row(say(L, "rc_note"), r.note);
  // The older quantity line is a fallback, used only when the sale has no lines.
  if (!r.lines.empty()) {
    body += "<hr class=\"rule\">";
    // Name and quantity are joined first and escaped together inside row.
    for (const ReceiptLine& l : r.lines) body += row(l.name + " × " + l.qty, l.amount);
  } else if (!r.qtyOnly.empty()) {
    body += "<div>" + esc(say(L, "rc_qty_only", {{"qty", r.qtyOnly}})) + "</div>";
  }
  body += "<hr class=\"rule\">" + row(say(L, "rc_total"), r.total, "row total");
  if (!qr.empty()) {
    // The address is escaped as well, since it sits inside a quoted attribute.
    body += "<img class=\"qr\" src=\"" + esc(qr) + "\" alt=\"" + esc(say(L, "rc_scan_to_pay")) + "\">";
    std::string scan = say(L, "rc_scan_to_pay");
    // The UPI id is printed next to the code when there is one; an uploaded picture may come
    // without it.
    if (!r.upiId.empty()) scan += " · " + r.upiId;
    body += "<div class=\"c\">" + esc(scan) + "</div>";
  }
  body += "<hr class=\"rule\">";
  if (!r.footer.empty()) body += "<div class=\"c\">" + esc(r.footer) + "</div>";
  body += "<div class=\"c muted\">" + esc(say(L, "rc_generated_by")) + "</div>";
  // The other options keep their defaults, which gives the narrow slip that prints itself after
  // loading.
  ShellOptions page;
  page.lang = L;
  return shell(shareTitle(r), body, page);
}

}  // namespace brisko
