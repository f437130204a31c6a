// Printed documents: the counter receipt, invoices, notes and statements,
// their settings, the bill's title, amounts in words and PDF files.
#include "billing/documents/amount_words.hpp"
#include "billing/documents/contract.hpp"
#include "billing/documents/doc_parts.hpp"
#include "billing/documents/doc_title.hpp"
#include "billing/documents/invoice.hpp"
#include "billing/documents/note.hpp"
#include "billing/documents/pdf.hpp"
#include "billing/documents/numbering.hpp"
#include "billing/documents/receipt.hpp"
#include "billing/documents/receipt_style.hpp"
#include "billing/documents/statement.hpp"
#include "billing/party/contract.hpp"
#include "billing/party/khata.hpp"
#include "billing/returns/contract.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "platform/crypto/crypto.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

using namespace contract;

void registerReceipt(Registry& r) {
  // A receipt reads the sale, the profile, the settings and the language it is written in.
  const Policy receipt = reads(staffWith("sales"), {"sales", "business", "receiptPrefs", "lang"});
  r.op("receiptView", {"saleId"}, receipt, [](OpContext& c, const std::string& saleId) -> Result<Out<ReceiptView>> {
    auto view = receiptView(c.store.getState(), saleId);
    if (!view.ok()) return view.failure();
    return Out<ReceiptView>(std::move(view.value()));
  });
  r.op("receiptHTML", {"saleId", "qrPicture"}, receipt,
       [](OpContext& c, const std::string& saleId, std::optional<std::string> qrPicture) {
         return receiptHTML(c.store.getState(), saleId, qrPicture.value_or(""));
       });
  r.op("receiptStyle", {}, reads(anyone(), {"receiptPrefs"}),
       [](OpContext& c) { return Out<ReceiptStyle>(receiptStyle(c.store.getState().value("receiptPrefs"))); });
  r.op("setReceiptPrefs", {"patch"}, changes(ownerOnly()),
       [](OpContext& c, In<ReceiptPrefsPatch> patch) { return setReceiptPrefs(c.store, patch.value); });
  r.op("docTitle", {}, reads(anyone(), {"business", "lang"}), [](OpContext& c) {
    const State& s = c.store.getState();
    const Value& lang = s.value("lang");
    return docTitle(s.value("business"), lang.is_string() ? lang.string() : DEFAULT_LANG);
  });

  // ---- Numbering: invoices by prefix, series letter and counter; the other documents by their numbers.
  r.op("nextInvoiceNo", {"series"}, reads(anyone(), {"invoicePrefs", "invoiceSeq", "invoiceSeqBy"}),
       [](OpContext& c, std::optional<std::string> series) {
         const InvoiceNo next = nextInvoiceNo(c.store.getState(), series.value_or(""));
         return Out<DocNumber>(Json{{"no", next.no}, {"seq", next.seq}});
       });
  r.op("nextDocNo", {"prefix", "numbers", "series"}, pure(),
       [](const std::string& prefix, In<DocNumbers> numbers, std::optional<std::string> series) {
         std::vector<std::string> given;
         for (const auto& n : numbers.value)
           if (n.is_string()) given.push_back(n.get<std::string>());
         return nextDocNo(prefix, given, seriesLetter(series.value_or("")));
       });
  r.op("setInvoicePrefs", {"prefs"}, changes(staffWith("invoices")),
       [](OpContext& c, In<InvoicePrefsPatch> prefs) { return setInvoicePrefs(c.store, prefs.value); });
}

// A party's khata (as partyKhata gives it) printed as its statement, the
// ledger's entries worded in the session's language.
std::string partyStatement(const State& s, const Json& khata, const std::string& today, bool autoPrint) {
  Json ledger = Json::array();
  for (const Json& e : khata["ledger"]) {
    Json entry = e;
    if (e.contains("refText")) entry["ref"] = e["refText"];
    ledger.push_back(std::move(entry));
  }
  const Json& party = khata["party"];
  Json to = {{"name", party.value("name", "")},
             {"phone", party.value("phone", "")},
             {"address", party.value("address", "")},
             {"gstin", party.value("gstin", "")}};
  if (party.contains("creditDays") && party["creditDays"].is_number()) to["creditDays"] = party["creditDays"];
  return statementHTML(s.value("business"), {to, ledger, khata.value("due", 0.0), khata["ageing"], today},
                       docLanguage(s.value("lang")), autoPrint);
}

InvoiceDrawings drawingsOf(const std::optional<In<contract::InvoiceQrPictures>>& given) {
  if (!given) return {};
  return {given->value.value("upiQr", ""), given->value.value("signedQr", "")};
}

Result<std::string> printedNote(OpContext& c, NoteKind kind, const std::string& id, std::optional<bool> autoPrint) {
  const State& s = c.store.getState();
  const std::string lang = docLanguage(s.value("lang"));
  auto doc = noteAsInvoice(s, kind, id, lang);
  if (!doc.ok()) return doc.failure();
  // A note carries no payment QR and no e-invoice QR: nothing to draw.
  return invoiceHTML(s.value("business"), invoiceStyle(s.value("receiptPrefs")), *makeRecord(doc.value()), {},
                     {lang, autoPrint.value_or(true)});
}

void registerWidePages(Registry& r) {
  const std::vector<std::string> invoiceFields = {"business", "receiptPrefs", "lang"};
  r.op("invoiceStyle", {}, reads(anyone(), {"receiptPrefs"}),
       [](OpContext& c) { return Out<ReceiptStyle>(invoiceStyle(c.store.getState().value("receiptPrefs"))); });
  r.op("paperWidthMm", {"style"}, pure(), [](In<PaperChoice> style) { return paperWidthMm(style.value); });
  r.op("invoicePaperMm", {"style"}, pure(), [](In<PaperChoice> style) { return invoicePaperMm(style.value); });
  r.op("invoiceDrawings", {"invoice"}, reads(staffWith("invoices"), {"business", "receiptPrefs"}),
       [](OpContext& c, In<PrintedInvoice> invoice) {
         const State& s = c.store.getState();
         return Out<InvoiceQrsToDraw>(
             invoiceDrawingsNeeded(s.value("business"), invoiceStyle(s.value("receiptPrefs")), *makeRecord(invoice.value)));
       });
  r.op("invoiceHTML", {"invoice", "drawings", "autoPrint"}, reads(staffWith("invoices"), invoiceFields),
       [](OpContext& c, In<PrintedInvoice> invoice, std::optional<In<contract::InvoiceQrPictures>> drawings,
          std::optional<bool> autoPrint) {
         const State& s = c.store.getState();
         return invoiceHTML(s.value("business"), invoiceStyle(s.value("receiptPrefs")), *makeRecord(invoice.value),
                            drawingsOf(drawings), {docLanguage(s.value("lang")), autoPrint.value_or(true)});
       });
  r.op("creditNoteHTML", {"id", "autoPrint"},
       reads(staffWith("sales"), {"creditNotes", "invoices", "business", "receiptPrefs", "lang"}),
       [](OpContext& c, const std::string& id, std::optional<bool> autoPrint) {
         return printedNote(c, NoteKind::Credit, id, autoPrint);
       });
  r.op("debitNoteHTML", {"id", "autoPrint"},
       reads(staffWith("invoices"), {"debitNotes", "purchaseBills", "suppliers", "business", "receiptPrefs", "lang"}),
       [](OpContext& c, const std::string& id, std::optional<bool> autoPrint) {
         return printedNote(c, NoteKind::Debit, id, autoPrint);
       });
  r.op("statementHTML", {"party", "ledger", "due", "ageing", "asOn", "autoPrint"},
       reads(staffWith("crm"), {"business", "lang"}),
       [](OpContext& c, In<StatementParty> party, In<StatementLedger> ledger, double due, In<AgeingBuckets> ageing,
          const std::string& asOn, std::optional<bool> autoPrint) {
         const State& s = c.store.getState();
         return statementHTML(s.value("business"), {party.value, ledger.value, due, ageing.value, asOn},
                              docLanguage(s.value("lang")), autoPrint.value_or(true));
       });
  // The khata's "print" and "Send statement": the statement drawn from the
  // books, so the page hands in nothing but the party.
  r.op("partyStatementHTML", {"id", "autoPrint"},
       reads(staffWith("crm"), {"contacts", "sales", "creditNotes", "staff", "business", "lang", "session"}),
       [](OpContext& c, const std::string& id, std::optional<bool> autoPrint) -> Result<std::string> {
         const State& s = c.store.getState();
         auto khata = partyKhata(s, id, c.store.today());
         if (!khata.ok()) return khata.failure();
         return partyStatement(s, khata.value(), c.store.today(), autoPrint.value_or(true));
       });
  r.op("amountInWords", {"amount"}, pure(), [](double amount) -> Result<std::string> {
    std::string words = amountInWords(amount);
    if (words.empty()) return keyedError("dc_words_out_of_range");
    return words;
  });
}

void registerPdf(Registry& r) {
  r.op("pdfFromJpeg", {"jpeg"}, pure(), [](const std::string& jpeg) -> Result<Out<PdfFile>> {
    // The page's capture comes as a data address; the bare base64 is as good.
    constexpr std::string_view prefix = "data:image/jpeg;base64,";
    const std::string_view data = std::string_view(jpeg).substr(jpeg.rfind(prefix, 0) == 0 ? prefix.size() : 0);
    const auto bytes = crypto::base64Decode(data);
    if (!bytes) return keyedError("dc_pdf_not_base64");
    auto pdf = pdfFromJpeg(*bytes);
    if (!pdf.ok()) return pdf.failure();
    return Out<PdfFile>(Json{{"pdf", crypto::base64Encode(pdf.value().file)}, {"pages", pdf.value().pages}});
  });
  r.op("pdfFileName", {"kind", "name"}, pure(), [](Choice<PdfKind> kind, std::optional<std::string> name) {
    return pdfFileName(kind.value, name.value_or(""));
  });
}

}  // namespace

void registerDocumentOperations(Registry& r) {
  registerReceipt(r);
  registerWidePages(r);
  registerPdf(r);
}

}  // namespace brisko
