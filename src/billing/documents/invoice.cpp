/*
 * Turns a business record, the print settings and an invoice or note into the HTML of one
 * printable page. A caller first asks invoiceDrawingsNeeded which QR codes the document carries,
 * draws them, and passes the pictures to invoiceHTML. That function works out the totals once,
 * gathers everything in a Doc and hands it to the block builders, which return their piece of HTML
 * or an empty string when there is nothing to print. Both entry points decide the payment QR
 * through payQr, so what is asked for and what is printed follow the same rule. Nothing is kept
 * between calls.
 */
#include "billing/documents/invoice.hpp"

#include <cmath>

#include "billing/documents/amount_words.hpp"
#include "billing/documents/doc_parts.hpp"
#include "billing/documents/doc_title.hpp"
#include "billing/documents/page.hpp"
#include "billing/documents/receipt_style.hpp"
#include "billing/gstin.hpp"
#include "billing/sales_links.hpp"
#include "billing/tax.hpp"
#include "core/dates.hpp"
#include "core/money.hpp"
#include "core/record_read.hpp"
#include "core/records.hpp"
#include "profile/business_profile.hpp"
#include "profile/workshops.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Trimmed, so a field holding only spaces counts as missing in the emptiness tests below.
std::string text(const Value& record, std::string_view key) { return trimText(textField(record, key)); }

// The first of the keys with text: a note carries the invoice's fields under
// the names its own record uses.
std::string textOf(const Value& record, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys)
    if (std::string value = text(record, key); !value.empty()) return value;
  return {};
}

// A figure as the totals read it: anything that is not a finite number is 0.
double figure(const Value& record, std::string_view key) {
  const Value* v = field(record, key);
  return v ? detail::numberOr0(*v) : 0;
}

// A title of its own is the sole mark of a note. It changes the heading, the number's label and
// the page title, and it drops the payment QR, so a plain invoice must not carry one.
bool isNote(const Value& invoice) { return !text(invoice, "title").empty(); }

// What the printed page says, read once from the business, the settings and
// the document.
struct Doc {
  std::string lang;
  // The three references borrow the arguments of invoiceHTML, so a Doc must not outlive that call.
  const Value& business;
  const Json& style;
  const Value& invoice;
  bool gst;  // GST columns, rows and numbers are shown
  InvoiceTotals totals;
  std::string accent;
  int headline, table, small, grand;  // px, by the settings' text size

  std::string t(std::string_view key, const Json& params = Json::object()) const { return say(lang, key, params); }
  // A switch missing from the settings counts as off.
  bool on(const char* key) const { return style.value(key, false) == true; }
};

// Rounds to the nearest whole pixel, halves upward for these positive sizes: 13 px at a scale of
// 1.5 is 19.5 and becomes 20.
int scaled(double px, double scale) { return static_cast<int>(std::lround(px * scale)); }

std::string fy(const Value& invoice) {
  // A note carries no financial year of its own: it is its date's.
  std::string label = text(invoice, "fy");
  return label.empty() ? financialYearLabel(text(invoice, "date")) : label;
}

std::string logoBlock(const Doc& d) {
  // The business's own logo comes first and prints whatever showLogo says; the switch governs only
  // the logo saved in the settings, used when the business has none that can be printed.
  std::string logo = printableImageAddress(text(d.business, "logo"));
  if (logo.empty() && d.on("showLogo")) logo = printableImageAddress(trimText(d.style.value("logo", "")));
  if (logo.empty()) return {};
  return "<img src=\"" + esc(logo) + "\" alt=\"\" style=\"max-height:64px;max-width:200px;margin-bottom:4px\"><br>";
}

std::string header(const Doc& d) {
  const std::string name = text(d.business, "name"), legal = text(d.business, "legalName");
  std::string out = "<div class=\"c\">" + logoBlock(d);
  out += "<h1 style=\"color:" + d.accent + "\">" + esc(name) + "</h1>";
  // The legal name gets its own line only when it differs from the trading name, so the same name
  // is not printed twice.
  if (!legal.empty() && legal != name) out += "<div>" + esc(legal) + "</div>";
  if (d.on("showAddress")) {
    std::string line = contactLine(d.business);
    const std::string gstin = text(d.business, "gstin");
    if (d.gst && !gstin.empty()) line += (line.empty() ? "" : " · ") + d.t("dc_gstin", {{"gstin", gstin}});
    if (!line.empty()) out += "<div class=\"muted small\">" + esc(line) + "</div>";
  }
  const std::string title = isNote(d.invoice) ? text(d.invoice, "title") : docTitle(d.business, d.lang);
  out += "<div class=\"doc-title\">" + esc(title) + "</div></div>";
  // Only "none" removes the rule and only "solid" changes it; other values draw it dashed.
  const std::string divider = d.style.value("divider", "dashed");
  if (divider != "none")
    out += "<hr style=\"border:0;border-top:1px " + std::string(divider == "solid" ? "solid" : "dashed") +
           " #000;margin:10px 0\">";
  return out;
}

// This helper and boldLine escape what they are given, so callers pass raw text; text escaped
// beforehand would show its entities on paper.
std::string line(std::string_view content) { return "<div>" + esc(content) + "</div>"; }
std::string boldLine(std::string_view label, std::string_view value) {
  return "<div><b>" + esc(label) + "</b> " + esc(value) + "</div>";
}

std::string parties(const Doc& d, const InvoiceDrawings& drawings) {
  const Value& inv = d.invoice;
  std::string left = boldLine(d.t(isNote(inv) ? "dc_no" : "dc_invoice_no"),
                              text(inv, "no") + (fy(inv).empty() ? "" : " " + d.t("dc_fy", {{"fy", fy(inv)}})));
  left += boldLine(d.t("dc_date"), fmtDate(text(inv, "date")));
  if (const std::string due = text(inv, "dueDate"); !due.empty()) left += boldLine(d.t("dc_due_date"), fmtDate(due));
  const EDocLines edoc = eDocLines(inv, d.lang);
  // The invoice's own field decides whether the picture appears, while the image comes from the
  // drawings. invoiceHTML has by then refused a document whose signed QR has no drawing.
  if (!edoc.signedQr.empty())
    left += "<img class=\"signed-qr\" src=\"" + esc(drawings.signedQr) +
            "\" alt=\"\" style=\"width:110px;height:110px;display:block;margin:4px 0\">";
  // An IRN is 64 characters without a break: it wraps inside its cell.
  for (const std::string& l : edoc.lines) left += "<div class=\"small\" style=\"overflow-wrap:anywhere\">" + esc(l) + "</div>";

  std::string right = "<div><b>" + esc(d.t("dc_bill_to")) + "</b></div>";
  // Printed even when no name is found, which leaves an empty line under the heading, unlike the
  // optional lines that follow.
  right += line(textOf(inv, {"billTo", "customer", "supplier"}));
  for (const std::string& part : {textOf(inv, {"billPhone", "custPhone"}), text(inv, "billAddress")})
    if (!part.empty()) right += line(part);
  // The other party's GSTIN follows the business's GST display: when that is off, the number stays
  // off the page even if the record holds it.
  if (const std::string gstin = textOf(inv, {"billGstin", "custGstin"}); d.gst && !gstin.empty())
    right += line(d.t("dc_gstin", {{"gstin", gstin}}));
  if (const std::string ship = text(inv, "shipTo"); !ship.empty()) right += line(d.t("dc_ship_to", {{"address", ship}}));
  // The fixed layout keeps the column widths independent of their content, so a long IRN wraps
  // instead of squeezing the buyer's details.
  return "<table class=\"cells\" style=\"margin-bottom:10px;table-layout:fixed\"><tr>"
         "<td style=\"border:0;padding:0 12px 0 0\">" +
         left + "</td><td style=\"border:0;padding:0\">" + right + "</td></tr></table>";
}

std::string qtyText(const Value& item) {
  // Keeps at most three decimals, so 1.23456 prints as 1.235, followed by the unit if there is
  // one.
  std::string qty = jsNumberText(round3(figure(item, "qty")));
  if (const std::string unit = text(item, "unit"); !unit.empty()) qty += " " + unit;
  return qty;
}

std::string itemTable(const Doc& d) {
  // The same switches, in the same order, choose the header cells and the cells of each row. A
  // column added to one must be added at the same place in the other, or the figures slide under
  // the wrong headings.
  const bool rates = d.on("showRates"), taxable = d.on("showTaxBreakup"), amounts = d.on("showAmounts");
  std::string out = "<table class=\"items\"><thead><tr><th>" + esc(d.t("dc_col_no")) + "</th><th>" +
                    esc(d.t("dc_col_item")) + "</th><th class=\"r\">" + esc(d.t("dc_col_qty")) + "</th>";
  if (rates) out += "<th class=\"r\">" + esc(d.t("dc_col_rate")) + "</th>";
  if (d.gst) out += "<th class=\"r\">" + esc(d.t("dc_col_gst")) + "</th>";
  if (taxable) out += "<th class=\"r\">" + esc(d.t("dc_col_taxable")) + "</th>";
  if (amounts) out += "<th class=\"r\">" + esc(d.t("dc_col_total")) + "</th>";
  out += "</tr></thead><tbody>";
  const Value* items = field(d.invoice, "items");
  size_t i = 0;
  if (items && items->is_array())
    for (const Value& item : *items) {
      if (i >= d.totals.lines.size()) break;  // the totals cover every line; never read past them
      // Items and line totals are matched by position. The increment also makes i the printed
      // serial number: the first item reads lines[0] and prints 1.
      const LineTotals& lt = d.totals.lines[i++];
      std::string name = "<div>" + esc(text(item, "name")) + "</div>";
      if (const std::string desc = text(item, "desc"); !desc.empty()) name += "<div class=\"muted small\">" + esc(desc) + "</div>";
      // The discount is the amount worked out in the totals, not the item's raw discount field.
      if (lt.discount > 0) name += "<div class=\"muted small\">" + esc(d.t("dc_disc", {{"amount", inr(lt.discount)}})) + "</div>";
      if (const std::string hsn = text(item, "hsn"); d.on("showItemCode") && !hsn.empty())
        name += "<div class=\"muted small\">" + esc(d.t("dc_hsn", {{"hsn", hsn}})) + "</div>";
      out += "<tr><td>" + std::to_string(i) + "</td><td>" + name + "</td><td class=\"r\">" + esc(qtyText(item)) + "</td>";
      if (rates) out += "<td class=\"r\">" + esc(inr(round2(figure(item, "rate")))) + "</td>";
      if (d.gst) out += "<td class=\"r\">" + esc(jsNumberText(figure(item, "gstRate"))) + "%</td>";
      if (taxable) out += "<td class=\"r\">" + esc(inr(lt.taxable)) + "</td>";
      if (amounts) out += "<td class=\"r\">" + esc(inr(lt.total)) + "</td>";
      out += "</tr>";
    }
  return out + "</tbody></table>";
}

std::string totalRow(std::string_view label, std::string_view amount, std::string_view cls = "") {
  return "<tr" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") + "><td>" + esc(label) +
         "</td><td class=\"r\">" + esc(amount) + "</td></tr>";
}

std::string totalsBlock(const Doc& d) {
  const InvoiceTotals& t = d.totals;
  std::string rows;
  // With the breakup off, the taxable value and the GST rows go, but the cess, charges, rounding
  // and grand total below still print.
  if (d.on("showTaxBreakup")) {
    rows += totalRow(d.t(d.gst ? "dc_taxable_value" : "dc_subtotal"), inr(t.taxable));
    if (d.gst) {
      // Whatever taxTypeOf does not read as IGST is shown as the CGST and SGST pair.
      if (taxTypeOf(field(d.invoice, "taxType")) == TaxType::Igst) {
        rows += totalRow(d.t("dc_igst"), inr(t.igst));
      } else {
        rows += totalRow(d.t("dc_cgst"), inr(t.cgst));
        rows += totalRow(d.t("dc_sgst"), inr(t.sgst));
      }
    }
  }
  if (t.cess > 0) rows += totalRow(d.t("dc_cess"), inr(t.cess));
  // Charges as totalled: only finite amounts above 0 count.
  for (auto [key, label] : {std::pair{"shipping", "dc_shipping"}, std::pair{"packaging", "dc_packaging"},
                            std::pair{"otherCharges", "dc_other_charges"}}) {
    // Rounded before the test, so a charge of 0.004 becomes 0 and gets no row instead of a row
    // showing nothing.
    const double charge = round2(figure(d.invoice, key));
    if (charge > 0) rows += totalRow(d.t(label), inr(charge));
  }
  // Tested against zero and not for being positive, so a rounding that lowers the total is shown
  // as well.
  if (t.roundOff != 0) rows += totalRow(d.t("dc_round_off"), inr(t.roundOff));
  rows += totalRow(d.t("dc_grand_total"), inr(t.grandTotal), "grand");
  return "<table class=\"totals\" style=\"width:50%;margin:8px 0 8px auto\">" + rows + "</table>";
}

// Tries the account named on the invoice, then the one marked default, then the first in the list.
// An id that matches no account therefore falls through to the default. The pointer returned
// points into `accounts`, which must stay alive while it is used.
const Json* chosenBankAccount(const Json& accounts, std::string_view chosenId) {
  if (!accounts.is_array() || accounts.empty()) return nullptr;
  for (const Json& a : accounts)
    if (!chosenId.empty() && a.value("id", "") == chosenId) return &a;
  for (const Json& a : accounts)
    if (a.value("isDefault", false) == true) return &a;
  return &accounts.front();
}

std::string bankBlock(const Doc& d) {
  // Held in a local because `account` points into it until the block is finished.
  const Json accounts = bankAccountsOf(toJson(d.business));
  const Json* account = chosenBankAccount(accounts, text(d.invoice, "bankAccountId"));
  if (!account) return {};
  // A detail that is missing or not a string reads as empty and is left out of the line.
  auto part = [&](const char* key) {
    const auto it = account->find(key);
    return it != account->end() && it->is_string() ? trimText(it->get<std::string>()) : std::string();
  };
  // The bank's name opens the line, so without it the whole block is dropped, even if an account
  // number is present.
  if (part("bankName").empty()) return {};
  std::string joined = d.t("dc_bank", {{"name", part("bankName")}});
  for (auto [key, label, param] : {std::tuple{"accountNumber", "dc_account", "number"},
                                   std::tuple{"ifsc", "dc_ifsc", "ifsc"}, std::tuple{"branch", "dc_branch", "branch"}})
    if (!part(key).empty()) joined += " · " + d.t(label, {{param, part(key)}});
  return "<div class=\"small\" style=\"margin-top:6px\"><b>" + esc(d.t("dc_bank_details")) + "</b> " + esc(joined) + "</div>";
}

std::string signatureBlock(const Doc& d) {
  const std::string image = printableImageAddress(text(d.business, "signatureImage"));
  // A signature picture prints even with the switch off. With the switch on and no picture, the
  // block still leaves a ruled space for signing by hand.
  if (!d.on("showSignature") && image.empty()) return {};
  std::string out = "<div class=\"sign\" style=\"margin-top:24px;text-align:right\">";
  if (!image.empty()) out += "<img src=\"" + esc(image) + "\" alt=\"\" style=\"max-height:56px;max-width:180px\"><br>";
  out += "<div>" + esc(d.t("dc_for", {{"business", text(d.business, "name")}})) + "</div>";
  out += "<div style=\"display:inline-block;border-top:1px solid #000;margin-top:28px;padding-top:2px\">" +
         esc(d.t("dc_signatory")) + "</div></div>";
  return out;
}

// The payment QR as the receipt decides it: the business's own picture, else
// the UPI address with the grand total; none on a note, which no one pays
// the shop against.
Json payQr(const Value& business, const Json& style, const Value& invoice, double grandTotal) {
  // Unlike the switches read through Doc::on, showQR counts as on when the settings lack it.
  if (isNote(invoice) || style.value("showQR", true) != true) return nullptr;
  const std::string upiId = text(business, "upiId");
  // The uploaded picture wins over the generated code and is used as it stands, so the grand total
  // does not enter it.
  if (const std::string own = printableImageAddress(text(business, "qrImage")); !own.empty())
    return {{"kind", "picture"}, {"src", own}, {"upiId", upiId}};
  const auto link = businessUpiLink(upiId, textField(business, "upiName"), textField(business, "name"), grandTotal);
  if (!link) return nullptr;
  return {{"kind", "upi"}, {"payload", *link}, {"upiId", upiId}};
}

std::string qrBlock(const Doc& d, const Json& qr, const InvoiceDrawings& drawings) {
  if (qr.is_null()) return {};
  // An uploaded picture travels inside `qr`; for the "upi" kind `qr` holds only the text to
  // encode, and the image is the page's drawing.
  const std::string src = qr["kind"] == "picture" ? qr["src"].get<std::string>() : drawings.upiQr;
  std::string caption = d.t("dc_pay_upi");
  if (const std::string id = qr["upiId"]; !id.empty()) caption += " · " + id;
  return "<div class=\"pay\" style=\"margin-top:10px\"><img src=\"" + esc(src) +
         "\" alt=\"\" style=\"width:110px;height:110px;display:block\"><div class=\"small\">" + esc(caption) +
         "</div></div>";
}

std::string invoiceSizes(const Doc& d) {
  return "h1{font-size:" + std::to_string(d.headline) + "px}table{font-size:" + std::to_string(d.table) +
         "px}.small{font-size:" + std::to_string(d.small) + "px}.grand td{font-size:" + std::to_string(d.grand) +
         "px;font-weight:bold}.doc-title{font-weight:bold;letter-spacing:1px;margin-top:6px}"
         ".items th{color:" +
         d.accent + "}";
}

// The presence of the invoiceDesign key is enough, whatever its value.
bool isDesignedInvoice(const Value& business, const Json& style) {
  return style.contains("invoiceDesign") || isJewelleryBiz(business);
}

// A picture the page drew must be image data; an outside address would let
// the bill show whatever that server sends.
bool drawn(const std::string& picture) { return printableImageAddress(picture).rfind("data:image/", 0) == 0; }

}  // namespace

EDocLines eDocLines(const Value& invoice, std::string_view lang) {
  // The acknowledgement date and the e-way bill's validity are printed only beside their numbers;
  // a date whose number is missing is dropped.
  EDocLines out;
  out.signedQr = text(invoice, "signedQr");
  if (const std::string irn = text(invoice, "irn"); !irn.empty()) out.lines.push_back(say(lang, "dc_irn", {{"irn", irn}}));
  if (const std::string ack = text(invoice, "ackNo"); !ack.empty()) {
    std::string l = say(lang, "dc_ack", {{"no", ack}});
    if (const std::string on = text(invoice, "ackDate"); !on.empty()) l += " · " + fmtDate(on);
    out.lines.push_back(l);
  }
  if (const std::string ewb = text(invoice, "ewbNo"); !ewb.empty()) {
    std::string l = say(lang, "dc_ewb", {{"no", ewb}});
    if (const std::string till = text(invoice, "ewbValidTill"); !till.empty())
      l += " · " + say(lang, "dc_ewb_valid", {{"date", fmtDate(till)}});
    out.lines.push_back(l);
  }
  return out;
}

Json invoiceDrawingsNeeded(const Value& business, const Json& style, const Value& invoice) {
  const std::string signedQr = text(invoice, "signedQr");
  // The grand total goes into the UPI payload, so the page has to draw again after the amounts
  // change: invoiceHTML checks that the drawing is image data, not what it encodes.
  return {{"upiQr", payQr(business, style, invoice, invoiceTotals(invoice, false).grandTotal)},
          {"signedQr", signedQr.empty() ? Json(nullptr) : Json(signedQr)}};
}

Result<std::string> invoiceHTML(const Value& business, const Json& style, const Value& invoice,
                                const InvoiceDrawings& drawings, const InvoicePage& page) {
  if (isDesignedInvoice(business, style)) return keyedError("dc_designed_not_built");
  const double scale = style.value("fontScale", 1.0);
  // The values are matched to Doc's fields by position, so reordering the struct means reordering
  // this list. At a fontScale of 1.2 the four sizes come out as 31, 16, 14 and 20 px.
  Doc d{page.lang, business, style, invoice, showGstOnDocs(business), invoiceTotals(invoice), accentColour(style),
        scaled(26, scale), scaled(13, scale), scaled(12, scale), scaled(17, scale)};
  const Json qr = payQr(business, style, invoice, d.totals.grandTotal);
  // Only the "upi" kind needs a drawing; an uploaded picture already has its image.
  if (!qr.is_null() && qr["kind"] == "upi" && !drawn(drawings.upiQr)) return keyedError("dc_qr_needed");
  // Applies to notes too, since a signed QR does not depend on the payment QR.
  if (!text(invoice, "signedQr").empty() && !drawn(drawings.signedQr)) return keyedError("dc_signed_qr_needed");

  std::string body = header(d) + parties(d, drawings) + itemTable(d) + totalsBlock(d);
  // An amount that cannot be put in words gives an empty string, and then the label is left out
  // with it.
  if (d.on("showAmountInWords"))
    if (const std::string words = amountInWords(d.totals.grandTotal); !words.empty())
      body += "<div class=\"small\"><b>" + esc(d.t("dc_in_words")) + "</b> " + esc(words) + "</div>";
  // The composition text is for a dealer whose bill shows no GST.
  if (!d.gst && gstStatusOf(business) == "composition")
    body += "<div class=\"small\" style=\"margin-top:6px\">" + esc(d.t("dc_composition")) + "</div>";
  if (const std::string note = text(invoice, "note"); !note.empty())
    body += "<div class=\"small\" style=\"margin-top:6px\"><b>" + esc(d.t("dc_note")) + "</b> " + esc(note) + "</div>";
  // The terms come from the settings and are the same on each document, while the note above
  // belongs to this one.
  if (const std::string terms = trimText(style.value("terms", "")); !terms.empty())
    body += "<div class=\"small\"><b>" + esc(d.t("dc_terms")) + "</b> " + esc(terms) + "</div>";
  body += bankBlock(d) + qrBlock(d, qr, drawings) + signatureBlock(d);
  body += "<div class=\"c muted small\" style=\"margin-top:16px\">" + esc(d.t("dc_generated_by")) + "</div>";

  ShellOptions options;
  options.lang = page.lang;
  options.wide = true;
  options.widthMm = invoicePaperMm(style);
  options.autoPrint = page.autoPrint;
  // The sizes worked out for this document reach the page as extra CSS, which the blocks pick up
  // through their class names.
  options.extraStyle = invoiceSizes(d);
  const std::string title = d.t(isNote(invoice) ? "dc_page_note" : "dc_page_invoice", {{"no", text(invoice, "no")}});
  return shell(title, body, options);
}

}  // namespace brisko
