// The invoices register: saving, deleting and the portals' numbers of GST
// invoices, and the counter sales an invoice can be made from. All of it
// needs the invoices right; the GST files are in gst/register.cpp.
#include "billing/invoices/contract.hpp"
#include "billing/invoices/from_sale.hpp"
#include "billing/invoices/invoices.hpp"
#include "billing/sales.hpp"
#include "bridge/registry.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "core/undo_reversal.hpp"

namespace brisko {

namespace {

using namespace contract;

void registerRegister(Registry& r) {
  const Policy changing = changes(staffWith("invoices"));
  // payment: none for an invoice made from a sale (stock and money stay on
  // it); series: this device's letter, none on the main device.
  r.op("addInvoice", {"invoice", "payment", "series"}, changing,
       [](OpContext& c, In<NewInvoice> invoice, std::optional<In<InvoicePayment>> payment,
          std::optional<std::string> series) -> Result<Out<StoredInvoice>> {
         auto stored = addInvoice(c.store, invoice.value, payment ? payment->value : Json(nullptr), series.value_or(""));
         if (!stored.ok()) return stored.failure();
         return Out<StoredInvoice>(std::move(stored.value()));
       });
  r.op("deleteInvoice", {"id", "withSale"}, changing,
       [](OpContext& c, const std::string& id, bool withSale) { return deleteInvoice(c.store, id, withSale); });
  r.op("setInvoiceEDoc", {"id", "values"}, changing, [](OpContext& c, const std::string& id, In<InvoiceEDoc> values) {
    return setInvoiceEDoc(c.store, id, values.value);
  });
  const Policy reading = reads(staffWith("invoices"), {"sales", "products"});
  r.op("salesToInvoice", {}, reading,
       [](OpContext& c) { return Out<SalesToInvoice>(salesToInvoice(c.store.getState())); });
  // Null when the sale is gone or already billed.
  r.op("invoiceDraftOfSale", {"saleId"}, reading,
       [](OpContext& c, const std::string& saleId) -> std::optional<Out<InvoiceDraft>> {
         Json draft = invoiceDraftOfSale(c.store.getState(), saleId);
         if (draft.is_null()) return std::nullopt;
         return Out<InvoiceDraft>(std::move(draft));
       });
}

// Undoing an invoice deletes it with its sale, stock going back; refused
// while returns stand against either, or when the sale has gone.
UndoReversal invoiceCreateReversal() {
  return {[](const Json& entry, const State& state) -> UndoCheck {
            const std::string id = textField(entry, "entityId");
            const RecordPtr invoice = findById(state.list("invoices"), id);
            if (!invoice) return {false, "und_why_gone", ""};
            const std::string saleId = textField(*invoice, "saleId");
            const RecordPtr sale = saleId.empty() ? nullptr : findById(state.list("sales"), saleId);
            if (!sale) return {false, "und_why_gone", ""};
            const Records& notes = *state.list("creditNotes");
            const bool noteOnInvoice = std::any_of(notes.begin(), notes.end(), [&](const RecordPtr& n) {
              return textField(*n, "invoiceId") == id;
            });
            if (noteOnInvoice || saleHasReturns(state, saleId, *sale)) return {false, "und_why_returns", ""};
            return {true, "", ""};
          },
          [](Store& store, FieldChanges& changes, const Json& entry) {
            auto done = deleteInvoiceInto(store, changes, textField(entry, "entityId"), true);
            return done.ok() && done.value();
          }};
}

}  // namespace

void registerInvoiceOperations(Registry& r) {
  registerRegister(r);
  r.undoable("invoice.create", invoiceCreateReversal());
}

}  // namespace brisko
