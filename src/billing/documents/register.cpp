// Printed documents: the counter receipt, its settings and the bill's title.
#include "billing/documents/contract.hpp"
#include "billing/returns/contract.hpp"
#include "billing/documents/doc_title.hpp"
#include "billing/documents/numbering.hpp"
#include "billing/documents/receipt.hpp"
#include "billing/documents/receipt_style.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

// Binds each operation name to its function, together with a policy saying who may call it and
// what it reads or changes. The argument names in braces stand in the order of the lambda's
// parameters after the context.
void registerDocumentOperations(Registry& r) {
  using namespace contract;
  // A receipt reads the sale, the profile, the settings and the language it is written in.
  const Policy receipt = reads(staffWith("sales"), {"sales", "business", "receiptPrefs", "lang"});
  r.op("receiptView", {"saleId"}, receipt, [](OpContext& c, const std::string& saleId) -> Result<Out<ReceiptView>> {
    auto view = receiptView(c.store.getState(), saleId);
    // A refusal, such as a sale that is not there, is passed on as it is; value() may be read only
    // after this test.
    if (!view.ok()) return view.failure();
    return Out<ReceiptView>(std::move(view.value()));
  });
  r.op("receiptHTML", {"saleId", "qrPicture"}, receipt,
       [](OpContext& c, const std::string& saleId, std::optional<std::string> qrPicture) {
         // A picture left out becomes an empty text, so receiptHTML itself decides whether this
         // receipt needs one.
         return receiptHTML(c.store.getState(), saleId, qrPicture.value_or(""));
       });
  r.op("receiptStyle", {}, reads(anyone(), {"receiptPrefs"}),
       [](OpContext& c) { return Out<ReceiptStyle>(receiptStyle(c.store.getState().value("receiptPrefs"))); });
  r.op("setReceiptPrefs", {"patch"}, changes(ownerOnly()),
       [](OpContext& c, In<ReceiptPrefsPatch> patch) { return setReceiptPrefs(c.store, patch.value); });
  r.op("docTitle", {}, reads(anyone(), {"business", "lang"}), [](OpContext& c) {
    const State& s = c.store.getState();
    // The language may not be stored yet, or not as text; the title is then written in the default
    // one.
    const Value& lang = s.value("lang");
    return docTitle(s.value("business"), lang.is_string() ? lang.string() : DEFAULT_LANG);
  });

  // ---- Numbering: invoices by prefix, series letter and counter; the other documents by their numbers.
  r.op("nextInvoiceNo", {"series"}, reads(anyone(), {"invoicePrefs", "invoiceSeq", "invoiceSeqBy"}),
       [](OpContext& c, std::optional<std::string> series) {
         const InvoiceNo next = nextInvoiceNo(c.store.getState(), series.value_or(""));
         return Out<DocNumber>(Json{{"no", next.no}, {"seq", next.seq}});
       });
  // Takes no context: the numbers already used come from the caller, not from the store. Entries
  // that are not text are skipped, and a missing series is handled as an empty one.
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

}  // namespace brisko
