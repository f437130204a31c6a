/*
 * Builds the statement page as one HTML string, from the heading down to the closing line. Small
 * helpers read fields from the party, ledger and ageing records, giving an empty text or 0 where a
 * field is missing or of another kind, so an incomplete record still prints. Text is escaped at
 * the point where it enters the markup, and finished pieces are then joined without escaping
 * again. The ledger's balances are printed as handed in, not worked out here.
 */
#include "billing/documents/statement.hpp"

#include <cmath>

#include "billing/documents/doc_parts.hpp"
#include "billing/documents/page.hpp"
#include "core/dates.hpp"
#include "core/money.hpp"
#include "core/records.hpp"

namespace brisko {

namespace {

// On a record that is no object, end() is only a placeholder, which is why is_object is tested
// again before the iterator is read.
std::string textIn(const Json& record, const char* key) {
  const auto it = record.is_object() ? record.find(key) : record.end();
  return record.is_object() && it != record.end() && it->is_string() ? trimText(it->get<std::string>()) : std::string();
}

// Missing, non-numeric and non-finite figures all read as 0, so no cell shows NaN.
double figureIn(const Json& record, const char* key) {
  const auto it = record.is_object() ? record.find(key) : record.end();
  if (!record.is_object() || it == record.end() || !it->is_number()) return 0;
  const double x = it->get<double>();
  return std::isfinite(x) ? x : 0;
}

// Escapes `content`, so it takes plain text; markup passed in would show up as text. `cls` is
// written as it stands and must be a fixed class name.
std::string div(std::string_view content, std::string_view cls = "") {
  return (cls.empty() ? std::string("<div>") : "<div class=\"" + std::string(cls) + "\">") + esc(content) + "</div>";
}

// Leaves the cell blank for 0 or less, so an entry with debit 500 and credit 0 shows a figure in
// one column only. The balance in entryRow does not use this and prints even at 0.
std::string moneyCell(double amount) { return "<td class=\"r\">" + (amount > 0 ? esc(inr(amount)) : std::string()) + "</td>"; }

std::string entryRow(const Json& e) {
  return "<tr><td>" + esc(fmtDate(textIn(e, "date"))) + "</td><td>" + esc(textIn(e, "ref")) + "</td>" +
         moneyCell(figureIn(e, "debit")) + moneyCell(figureIn(e, "credit")) + "<td class=\"r\">" +
         esc(inr(figureIn(e, "balance"))) + "</td></tr>";
}

std::string ledgerTable(const Json& ledger, std::string_view lang) {
  const size_t n = ledger.is_array() ? ledger.size() : 0;
  if (n == 0) return div(say(lang, "dc_no_entries"), "muted");
  std::string out = "<table class=\"ledger\"><thead><tr>";
  // The keys are char pointers, so comparing through string_view compares the text and not the
  // addresses. The date and entry columns stay left-aligned and the three money columns are set
  // right.
  for (const char* key : {"dc_col_date", "dc_col_entry", "dc_col_bill", "dc_col_paid", "dc_col_balance"})
    out += std::string("<th") + (key == std::string_view("dc_col_date") || key == std::string_view("dc_col_entry") ? "" : " class=\"r\"") +
           ">" + esc(say(lang, key)) + "</th>";
  out += "</tr></thead><tbody>";
  // The test comes before the subtraction because size_t would wrap below zero. With 45 entries
  // and a limit of 40, `first` is 5: rows 5 to 44 are listed and the brought-forward row shows the
  // balance of entry 4.
  const size_t first = n > STATEMENT_ENTRIES ? n - STATEMENT_ENTRIES : 0;
  if (first > 0)
    out += "<tr class=\"bf\"><td></td><td>" + esc(say(lang, "dc_brought_forward")) + "</td><td></td><td></td><td class=\"r\">" +
           esc(inr(figureIn(ledger[first - 1], "balance"))) + "</td></tr>";
  for (size_t i = first; i < n; ++i) out += entryRow(ledger[i]);
  return out + "</tbody></table>";
}

// The four buckets are always printed, a missing one as zero, and the fixed table layout keeps
// their columns equally wide.
std::string ageingRow(const Json& ageing, std::string_view lang) {
  std::string out = "<table class=\"ageing\" style=\"margin:10px 0;table-layout:fixed\"><tr>";
  for (auto [key, label] : {std::pair{"d0_30", "dc_age_0_30"}, std::pair{"d31_60", "dc_age_31_60"},
                            std::pair{"d61_90", "dc_age_61_90"}, std::pair{"d90p", "dc_age_90p"}})
    out += "<td><div class=\"muted small\">" + esc(say(lang, label)) + "</div><b>" + esc(inr(figureIn(ageing, key))) +
           "</b></td>";
  return out + "</tr></table>";
}

}  // namespace

// `in` holds references to the caller's records, which must stay alive during the call; the
// returned page is a string of its own.
std::string statementHTML(const Value& business, const StatementInput& in, std::string_view lang, bool autoPrint) {
  const std::string name = trimText(textField(business, "name"));
  std::string body = "<div class=\"c\"><h1>" + esc(name.empty() ? say(lang, "dc_statement") : name) + "</h1>";
  std::string contact = contactLine(business);
  // The separator is added only when contact details come before it, so a business with just a
  // GSTIN does not start with a dot.
  if (const std::string gstin = trimText(textField(business, "gstin")); !gstin.empty())
    contact += (contact.empty() ? "" : " · ") + say(lang, "dc_gstin", {{"gstin", gstin}});
  if (!contact.empty()) body += div(contact, "muted small");
  body += div(say(lang, "dc_statement_heading"), "doc-title") + "</div><hr style=\"border:0;border-top:1px solid #000\">";

  // `to` and `right` hold finished markup, the two cells of the table below, so they are joined to
  // the body without esc.
  std::string to = "<div><b>" + esc(say(lang, "dc_to")) + "</b></div>" + div(textIn(in.party, "name"));
  for (const char* key : {"phone", "address"})
    if (const std::string v = textIn(in.party, key); !v.empty()) to += div(v);
  if (const std::string gstin = textIn(in.party, "gstin"); !gstin.empty()) to += div(say(lang, "dc_gstin", {{"gstin", gstin}}));
  std::string right = div(say(lang, "dc_as_on", {{"date", fmtDate(in.asOn)}}));
  if (const double days = figureIn(in.party, "creditDays"); days > 0)
    right += div(say(lang, "dc_credit_days", {{"n", jsNumberText(days)}}));
  right += div(say(lang, "dc_balance_due"), "muted small") + "<div class=\"due\">" + esc(inr(in.due)) + "</div>";
  body += "<table><tr><td style=\"border:0;padding:0;width:60%\">" + to +
          "</td><td style=\"border:0;padding:0\" class=\"r\">" + right + "</td></tr></table>";

  body += ageingRow(in.ageing, lang) + ledgerTable(in.ledger, lang);
  // The payment line needs both an amount due and a UPI id: a settled party, or one that has paid
  // ahead, is not asked to pay. Without a UPI name the business's name is used.
  if (const std::string upi = trimText(textField(business, "upiId")); in.due > 0 && !upi.empty()) {
    std::string upiName = trimText(textField(business, "upiName"));
    if (upiName.empty()) upiName = name;
    body += "<div class=\"pay\" style=\"margin-top:8px\">" +
            esc(say(lang, "dc_pay_by_upi", {{"upiId", upi}, {"upiName", upiName}})) + "</div>";
  }
  body += "<div class=\"c muted small\" style=\"margin-top:16px\">" + esc(say(lang, "dc_generated_by")) + "</div>";

  ShellOptions options;
  options.lang = std::string(lang);
  options.wide = true;
  options.widthMm = 210;
  options.autoPrint = autoPrint;
  // Styles for the classes used above: the heading, the amount due and the brought-forward row.
  options.extraStyle =
      ".doc-title{font-weight:bold;letter-spacing:1px;margin-top:6px}.due{font-size:26px;font-weight:bold}"
      ".bf td{font-style:italic}";
  return shell(say(lang, "dc_page_statement", {{"party", textIn(in.party, "name")}}), body, options);
}

}  // namespace brisko
