/*
 * Offers sales that can still be invoiced and turns one into a draft for the invoice form. Both
 * paths ask the same billable test, so on the same state a sale that is listed also opens as a
 * draft.
 */
#include "billing/invoices/from_sale.hpp"

#include "billing/returns/return_lines.hpp"
#include "core/records.hpp"
#include "inventory/quantity.hpp"

namespace brisko {

namespace {

constexpr size_t kSalesListed = 20;

bool billable(const Value& sale) {
  if (!textField(sale, "invoiceId").empty()) return false;
  const Value* lines = field(sale, "lines");
  return (lines && lines->is_array() && lines->size() > 0) || !textField(sale, "productId").empty();
}

}  // namespace

Json salesToInvoice(const State& state) {
  Json out = Json::array();
  for (const auto& s : *state.list("sales")) {
    // The cap counts sales that passed billable, so ones already invoiced use up none of the
    // places.
    if (out.size() == kSalesListed) break;
    if (!billable(*s)) continue;
    out.push_back({{"id", textField(*s, "id")},
                   {"date", textField(*s, "date")},
                   {"customer", textField(*s, "customer")},
                   {"amount", numOr0(*s, "amount")}});
  }
  return out;
}

Json invoiceDraftOfSale(const State& state, std::string_view saleId) {
  const RecordPtr sale = findById(state.list("sales"), saleId);
  if (!sale || !billable(*sale)) return nullptr;
  // The same lines a return against the sale reads, so both file its GST alike.
  Json items = counterSaleLines(*sale, *state.list("products"));
  const std::string customer = textField(*sale, "customer");
  // buyerRefusal turns away an empty billTo, so a Walk-in sale needs a buyer name typed in before
  // it can be saved.
  return {{"saleId", std::string(saleId)},
          {"billTo", customer == "Walk-in" ? "" : customer},
          {"date", textField(*sale, "date")},
          {"items", std::move(items)}};
}

}  // namespace brisko
