// The sales counter's operations, registered with the rest of billing: the
// sale's store operations, the bill being built, the views of the history
// and the credit list, the payment and chat links, and the balance maths
// the screens show.
#include "billing/sales_register.hpp"

#include <algorithm>

#include "billing/contract.hpp"
#include "billing/party/ledger.hpp"
#include "billing/sales.hpp"
#include "billing/sales_bill.hpp"
#include "billing/sales_counter.hpp"
#include "billing/sales_links.hpp"
#include "billing/sales_view.hpp"
#include "bridge/registry.hpp"
#include "core/dates.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "core/undo_reversal.hpp"
#include "inventory/contract.hpp"
#include "inventory/products_edit.hpp"

namespace brisko {

namespace {

// The counter is part of the sales screen, as the stock it moves is.
Policy salesReads(std::vector<std::string> fields) { return reads(staffWith("sales"), std::move(fields)); }
Policy salesChanges() { return changes(staffWith("sales")); }

const Value* recipesOf(const State& state) { return state.has("recipes") ? &state.value("recipes") : nullptr; }

void registerSaleRecord(Registry& r) {
  // The sale of a quoteSale answer; refused with the sentence to show when
  // a field is wrong, when it sells beyond the stock without
  // choices.overStock, or when a restaurant's ingredients are short without
  // choices.recipesShort (keys sl_over_stock, sl_err_recipes_short).
  r.op("addSale", {"sale", "choices"}, salesChanges(),
       [](OpContext& c, In<contract::NewSale> sale, std::optional<In<contract::SaleSaveChoices>> choices) {
         return counterSale(c.store, sale.value, choices ? choices->value : Json::object());
       });
  r.op("updateSale", {"id", "patch"}, salesChanges(),
       [](OpContext& c, const std::string& id, In<contract::SalePatch> patch) {
         return counterSaleUpdate(c.store, id, patch.value);
       });
  // Refused while goods have come back against the sale (sl_err_delete_returned).
  r.op("deleteSale", {"id"}, salesChanges(),
       [](OpContext& c, const std::string& id) { return deleteSale(c.store, id); });
  r.op("toggleReminder", {"id"}, salesChanges(),
       [](OpContext& c, const std::string& id) { return toggleReminder(c.store, id); });
  // The credit list's "Remind": the link to open; marks the sale reminded.
  r.op("remindCredit", {"id"}, salesChanges(),
       [](OpContext& c, const std::string& id) -> std::optional<Out<contract::CreditReminder>> {
         Json reminder = remindCredit(c.store, id);
         if (reminder.is_null()) return std::nullopt;
         return Out<contract::CreditReminder>(std::move(reminder));
       });
  // "Mark collected via {mode}", dated today.
  r.op("collectCredit", {"id", "via"}, salesChanges(),
       [](OpContext& c, const std::string& id, Choice<contract::CollectedVia> via) {
         return collectCredit(c.store, id, via.value);
       });
}

void registerBill(Registry& r) {
  r.op("quoteSale", {"bill"}, salesReads({"products", "business", "recipes", "ingredients"}),
       [](OpContext& c, In<contract::Bill> bill) {
         return Out<contract::BillQuote>(quoteSale(c.store.getState(), bill.value, c.store.today(), nowHHMM(c.store.clock())));
       });
  // Answers the new bill's quote too, so a code shows as a line after one
  // round trip instead of two.
  r.op("addToBill", {"bill", "pick"}, salesReads({"products", "business", "recipes", "ingredients"}),
       [](OpContext& c, In<contract::Bill> bill, In<contract::BillPick> pick) {
         const State& state = c.store.getState();
         Json out = addToBill(state, bill.value, pick.value);
         out["quote"] = quoteSale(state, out["bill"], c.store.today(), nowHHMM(c.store.clock()));
         return Out<contract::BillPickOutcome>(std::move(out));
       });
  // Asked as the code box is typed into, so it can say "Add" or "New item" before Enter.
  r.op("matchCode", {"code"}, salesReads({"products"}), [](OpContext& c, const std::string& code) {
    return Out<contract::CodeMatch>(matchCode(c.store.getState(), code));
  });
  r.op("checkRecipes", {"lines"}, salesReads({"products", "recipes", "ingredients"}),
       [](OpContext& c, In<contract::DocumentLines> lines) {
         const State& s = c.store.getState();
         return Out<contract::RecipeShortages>(
             checkRecipes(lines.value, *s.list("products"), recipesOf(s), *s.list("ingredients")));
       });
}

void registerViews(Registry& r) {
  r.op("salesView", {}, salesReads({"sales", "products", "invoices", "business"}),
       [](OpContext& c) { return Out<contract::SalesView>(salesView(c.store.getState())); });
  // `limit` grows as "Show more items" is pressed (200 at first).
  r.op("counterProducts", {"limit"}, salesReads({"products"}), [](OpContext& c, std::optional<double> limit) {
    const size_t shown = limit && *limit >= 1 ? static_cast<size_t>(std::min(*limit, 1e9)) : kCounterTilesShown;
    return Out<contract::CounterTiles>(counterProducts(c.store.getState(), shown));
  });
  r.op("creditView", {}, salesReads({"sales", "products"}),
       [](OpContext& c) { return Out<contract::CreditView>(creditView(c.store.getState())); });
  r.op("saleDetail", {"id"}, salesReads({"sales", "products", "invoices", "creditNotes", "business"}),
       [](OpContext& c, const std::string& id) -> std::optional<Out<contract::SaleDetail>> {
         auto detail = saleDetail(c.store.getState(), id);
         if (!detail) return std::nullopt;
         return Out<contract::SaleDetail>(std::move(*detail));
       });
  // The business's own UPI address (with the amount when given); null while no UPI id is set.
  r.op("counterUpiLink", {"amount"}, salesReads({"business"}), [](OpContext& c, std::optional<double> amount) {
    Json link = counterUpiLink(c.store.getState(), amount);
    return link.is_null() ? std::optional<std::string>() : std::optional<std::string>(link.get<std::string>());
  });
}

void registerLinksAndBalances(Registry& r) {
  r.op("upiLink", {"upiId", "payee", "amount"}, pure(),
       [](const std::string& upiId, const std::string& payee, std::optional<double> amount) {
         return upiLink(upiId, payee, amount);
       });
  r.op("waLink", {"phone", "message"}, pure(),
       [](const std::string& phone, const std::string& message) { return waLink(phone, message); });
  r.op("saleBalance", {"sale"}, pure(), [](In<contract::SaleInput> sale) { return saleBalance(sale.value); });
  r.op("paidAmt", {"payment"}, pure(), [](In<contract::PaymentInput> payment) { return paidAmt(payment.value); });
}

// Undoing a counter sale deletes it, its stock going back. A sale made by
// an invoice goes with its invoice, whose undo belongs to the invoices.
UndoReversal saleCreateReversal() {
  return {[](const Json& entry, const State& state) -> UndoCheck {
            const std::string id = textField(entry, "entityId");
            const RecordPtr sale = findById(state.list("sales"), id);
            if (!sale) return {false, "und_why_gone", ""};
            if (field(*sale, "invoiceId")) return {false, "und_why_kind", ""};
            if (saleHasReturns(state, id, *sale)) return {false, "und_why_returns", ""};
            return {true, "", ""};
          },
          [](Store& store, FieldChanges& changes, const Json& entry) {
            auto done = deleteSaleInto(store, changes, textField(entry, "entityId"));
            return done.ok() && done.value();
          }};
}

}  // namespace

void registerSalesOperations(Registry& r) {
  registerSaleRecord(r);
  registerBill(r);
  registerViews(r);
  registerLinksAndBalances(r);
  r.undoable("sale.create", saleCreateReversal());
}

}  // namespace brisko
