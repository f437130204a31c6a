// Sales returns (credit notes), party pricing and the TDS registers. Returns
// go with the counter: they need its right. The invoice numbering lives
// with the documents (documents/register.cpp).
#include "billing/pricing.hpp"
#include "billing/returns/contract.hpp"
#include "billing/returns/credit_notes.hpp"
#include "billing/returns/return_lines.hpp"
#include "billing/tds.hpp"
#include "bridge/registry.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "core/undo_reversal.hpp"

namespace brisko {

namespace {

using namespace contract;

// What the return dialog and the notes list read.
const std::vector<std::string> kReturnFields = {"sales", "invoices", "creditNotes", "products"};

// Both policies ask for the sales right. The reading one also names the lists behind the dialog,
// the quote and the notes view, so a list newly read in credit_notes.cpp belongs in kReturnFields
// too.
void registerCreditNotes(Registry& r) {
  const Policy reading = reads(staffWith("sales"), kReturnFields);
  const Policy changing = changes(staffWith("sales"));
  // A bill that is gone travels to the caller as the failure; only a found one is wrapped in the
  // ReturnView shape.
  r.op("returnView", {"against"}, reading, [](OpContext& c, In<ReturnAgainst> against) -> Result<Out<ReturnView>> {
    auto view = returnView(c.store.getState(), against.value);
    if (!view.ok()) return view.failure();
    return Out<ReturnView>(std::move(view.value()));
  });
  r.op("quoteReturn", {"request"}, reading, [](OpContext& c, In<ReturnRequest> request) {
    return Out<ReturnQuote>(quoteReturn(c.store.getState(), request.value));
  });
  // The new note's id; "" when the bill has gone or nothing is returnable.
  r.op("addCreditNote", {"request"}, changing,
       [](OpContext& c, In<ReturnRequest> request) { return addCreditNote(c.store, request.value); });
  r.op("deleteCreditNote", {"id"}, changing,
       [](OpContext& c, const std::string& id) { return deleteCreditNote(c.store, id); });
  r.op("creditNotesView", {}, reading,
       [](OpContext& c) { return Out<CreditNotesView>(creditNotesView(c.store.getState())); });
  // Works only on the lines and notes handed in and takes no OpContext, so it serves a bill that
  // is not in the store. Results are in the order of sold.
  r.op("returnableQty", {"sold", "notes"}, pure(), [](In<DocumentLineList> sold, In<NoteList> notes) {
    Json out = Json::array();
    for (double q : returnableQty(sold.value, notes.value)) out.push_back(q);
    return Out<QtyList>(std::move(out));
  });
  r.op("clampReturn", {"sold", "notes", "asked"}, pure(),
       [](In<DocumentLineList> sold, In<NoteList> notes, In<ReturnAskList> asked) {
         // Only the clamped items go out; the index list and the over flag that quoteReturn uses
         // are left behind.
         return Out<DocumentLineList>(clampReturn(sold.value, notes.value, asked.value).items);
       });
}

// Undoing a return deletes its note: goods that went back into stock leave again.
UndoReversal creditNoteCreateReversal() {
  // The first function only checks, against the current state, and gives the reason key when the
  // note has already been deleted. The second writes into the change that undo is building, which
  // is why it calls deleteCreditNoteInto and not deleteCreditNote, whose own commit would split
  // the undo in two.
  return {[](const Json& entry, const State& state) -> UndoCheck {
            if (!findById(state.list("creditNotes"), textField(entry, "entityId"))) return {false, "und_why_gone", ""};
            return {true, "", ""};
          },
          [](Store& store, FieldChanges& changes, const Json& entry) {
            return deleteCreditNoteInto(store, changes, textField(entry, "entityId"));
          }};
}

// The pricing operations read nothing from the store: products, tier and lines all come with the
// call, so the answer is as current as the products the caller passes.
void registerPricing(Registry& r) {
  r.op("priceFor", {"product", "tier", "qty"}, pure(),
       [](In<PricedProduct> product, const std::string& tier, Amount qty) {
         return priceFor(product.value, tier, qty.value);
       });
  r.op("priceLines", {"lines", "products", "tier", "extra"}, pure(),
       [](In<DocumentLineList> lines, In<PricedProductList> products, const std::string& tier,
          std::optional<Amount> extra) {
         // A missing extra counts as 0.
         return Out<DocumentLineList>(priceLines(lines.value, products.value, tier, extra ? extra->value : 0));
       });
  r.op("applyLineRules", {"lines", "products"}, pure(), [](In<DocumentLineList> lines, In<PricedProductList> products) {
    return Out<DocumentLineList>(applyLineRules(lines.value, products.value));
  });
}

// The form and date helpers are pure, while the three registers read the store and ask for the
// reports right, not the sales right that returns need.
void registerTds(Registry& r) {
  r.exportDefault("TDS_SECTIONS", tdsSections());
  r.op("blankTds", {}, pure(), [] { return Out<TdsForm>(blankTds()); });
  r.op("tdsAmount", {"form"}, pure(), [](In<TdsForm> form) { return tdsAmount(form.value); });
  r.op("fyOf", {"date"}, pure(), [](const std::string& date) { return fyOf(date); });
  r.op("quarterOf", {"date"}, pure(), [](const std::string& date) { return quarterOf(date); });
  r.op("tdsDueDate", {"month"}, pure(), [](const std::string& month) { return tdsDueDate(month); });
  // The registers are reports of the year's money.
  r.op("tdsByCustomers", {"fy"}, reads(staffWith("reports"), {"sales", "contacts"}),
       [](OpContext& c, const std::string& fy) {
         const State& s = c.store.getState();
         return Out<TdsRows>(tdsByCustomers(*s.list("sales"), *s.list("contacts"), fy));
       });
  r.op("tdsOnSuppliers", {"fy"}, reads(staffWith("reports"), {"supplierPayments", "suppliers"}),
       [](OpContext& c, const std::string& fy) {
         const State& s = c.store.getState();
         return Out<TdsRows>(tdsOnSuppliers(*s.list("supplierPayments"), *s.list("suppliers"), fy));
       });
  // Needs the payments as well as the bills and suppliers, so its policy names three lists.
  r.op("watch194Q", {"fy"}, reads(staffWith("reports"), {"purchaseBills", "suppliers", "supplierPayments"}),
       [](OpContext& c, const std::string& fy) {
         const State& s = c.store.getState();
         return Out<Watch194QRows>(
             watch194Q(*s.list("purchaseBills"), *s.list("suppliers"), *s.list("supplierPayments"), fy));
       });
}

}  // namespace

// The name given to undoable has to equal the action addCreditNote writes to the log, or undo
// would not find this reversal. Deleting a note logs "creditnote.delete", for which no reversal is
// registered here.
void registerReturnsOperations(Registry& r) {
  registerCreditNotes(r);
  registerPricing(r);
  registerTds(r);
  r.undoable("creditnote.create", creditNoteCreateReversal());
}

}  // namespace brisko
