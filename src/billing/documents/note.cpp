/*
 * Turns a stored credit or debit note into the JSON record an invoice page reads. The note is
 * looked up by kind and id, its own fields fill the common part, and the party comes from the note
 * itself for a credit note or from the supplier record for a debit note. The reference to the
 * original document and the reason are joined last into one line. State is only read.
 */
#include "billing/documents/note.hpp"

#include "billing/documents/doc_parts.hpp"
#include "billing/gstin.hpp"
#include "core/dates.hpp"
#include "core/records.hpp"
#include "core/state.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

std::string text(const Value& record, std::string_view key) { return trimText(textField(record, key)); }

// Gives the sentence naming what the note was raised against, or "" when there is nothing to name.
std::string against(const State& state, NoteKind kind, const Value& note, std::string_view lang) {
  if (kind == NoteKind::Debit) {
    const RecordPtr bill = findById(state.list("purchaseBills"), text(note, "billId"));
    if (!bill) return {};
    return say(lang, "dc_against_bill", {{"no", text(*bill, "billNo")}, {"date", fmtDate(text(*bill, "date"))}});
  }
  // An invoice id settles the matter: even if that invoice is gone, the sale id is not tried.
  if (const std::string invoiceId = text(note, "invoiceId"); !invoiceId.empty()) {
    const RecordPtr invoice = findById(state.list("invoices"), invoiceId);
    // An invoice deleted since: the note still prints, without a reference
    // that would name a bill no longer in the books.
    if (!invoice) return {};
    return say(lang, "dc_against_invoice", {{"no", text(*invoice, "no")}, {"date", fmtDate(text(*invoice, "date"))}});
  }
  return text(note, "saleId").empty() ? std::string() : say(lang, "dc_against_sale");
}

}  // namespace

Result<Json> noteAsInvoice(const State& state, NoteKind kind, std::string_view id, std::string_view lang) {
  const RecordPtr note = findById(state.list(kind == NoteKind::Credit ? "creditNotes" : "debitNotes"), id);
  if (!note) return keyedError("dc_no_note");
  const Value& n = *note;
  // Items that are missing or not an array become an empty array, so a reader can loop over them
  // without a check.
  Json doc = {{"title", say(lang, kind == NoteKind::Credit ? "dc_credit_note" : "dc_debit_note")},
              {"no", text(n, "no")},
              {"date", text(n, "date")},
              {"fy", financialYearLabel(text(n, "date"))},
              {"items", field(n, "items") && field(n, "items")->is_array() ? toJson(*field(n, "items")) : Json::array()},
              // A purchase return is split as its bill was: intra-state.
              {"taxType", kind == NoteKind::Credit ? text(n, "taxType") : "cgst-sgst"}};
  if (kind == NoteKind::Credit) {
    doc["billTo"] = text(n, "customer");
    doc["billPhone"] = text(n, "custPhone");
    doc["billGstin"] = text(n, "custGstin");
    // The address is taken from the invoice; without one the key is left out.
    if (const RecordPtr invoice = findById(state.list("invoices"), text(n, "invoiceId")))
      doc["billAddress"] = text(*invoice, "billAddress");
  } else if (const RecordPtr supplier = findById(state.list("suppliers"), text(n, "supplierId"))) {
    doc["billTo"] = text(*supplier, "name");
    doc["billPhone"] = text(*supplier, "phone");
    doc["billGstin"] = text(*supplier, "gstin");
    doc["billAddress"] = text(*supplier, "address");
  }
  std::string line = against(state, kind, n, lang);
  // The separator goes in only between two parts, so a reason without a reference stands alone.
  if (const std::string reason = text(n, "reason"); !reason.empty())
    line += (line.empty() ? "" : " · ") + say(lang, "dc_reason", {{"reason", reason}});
  doc["note"] = line;
  return doc;
}

}  // namespace brisko
