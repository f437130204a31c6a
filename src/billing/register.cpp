// The billing maths as operations: money, GST lines and invoices, sales and
// notes, the profit and loss, GSTINs, and the shop calculator. All are pure
// except `pnl`, which reads (never changes) the store's current state.
#include "billing/calculator.hpp"
#include "billing/gstin.hpp"
#include "billing/money.hpp"
#include "billing/pnl.hpp"
#include "billing/tape.hpp"
#include "billing/tax.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

// The invoice index argument: the object indexInvoices returned, or a list
// of invoices (indexed here); missing or null is an empty index.
struct IndexArg {
  Json list = Json::array();
  InvoiceIndex index;

  IndexArg(const Args& a, size_t i) {
    const Json& v = a.at(i);
    if (v.is_null()) return;
    if (v.is_array()) {
      index = indexInvoices(v);
    } else if (v.is_object()) {
      for (const auto& [id, invoice] : v.items()) list.push_back(invoice);
      // Keyed by the index's own keys, which are the invoices' ids.
      size_t k = 0;
      for (const auto& [id, invoice] : v.items()) index[std::string_view(id)] = &list[k++];
    } else {
      a.object(i, "the invoice index");  // throws with the sentence
    }
  }
};

Json lines(const Args& a, size_t i, std::string_view what) {
  if (a.at(i).is_null()) return Json::array();
  return a.array(i, what);
}

void registerMoney(Registry& r) {
  r.add("round2", [](OpContext&, const Args& a) -> Result<Json> { return Json(round2(a.number(0))); });
  r.add("toNum", [](OpContext&, const Args& a) -> Result<Json> { return Json(toNum(a.at(0))); });
  r.add("inr", [](OpContext&, const Args& a) -> Result<Json> { return Json(inr(a.number(0))); });
  r.add("inrShort", [](OpContext&, const Args& a) -> Result<Json> { return Json(inrShort(a.number(0))); });
  r.add("groupIndianDigits", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(groupIndianDigits(a.text(0)));
  });
}

void registerTax(Registry& r) {
  r.add("lineTotals", [](OpContext&, const Args& a) -> Result<Json> {
    return toJson(lineTotals(a.object(0, "the invoice line"), taxTypeOf(a.text(1))));
  });
  r.add("itemsTotal", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(itemsTotal(lines(a, 0, "the invoice lines"), taxTypeOf(a.text(1))));
  });
  r.add("invoiceTotals", [](OpContext&, const Args& a) -> Result<Json> {
    return toJson(invoiceTotals(a.object(0, "the invoice")));
  });
  r.add("invoiceTax", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(invoiceTax(a.object(0, "the invoice")));
  });
  r.add("indexInvoices", [](OpContext&, const Args& a) -> Result<Json> {
    return indexInvoicesJson(lines(a, 0, "the invoices"));
  });
  r.add("inclusiveTax", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(inclusiveTax(a.number(0), a.number(1)));
  });
  r.add("counterSaleTax", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(counterSaleTax(lines(a, 0, "the sale lines"), a.number(1)));
  });
  r.add("saleNet", [](OpContext&, const Args& a) -> Result<Json> {
    const Json& sale = a.object(0, "the sale");
    return Json(saleNet(sale, IndexArg(a, 1).index));
  });
  r.add("saleProfit", [](OpContext&, const Args& a) -> Result<Json> {
    const Json& sale = a.object(0, "the sale");
    return Json(saleProfit(sale, IndexArg(a, 1).index));
  });
  r.add("noteNet", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(noteNet(a.object(0, "the credit note")));
  });
  r.add("isStockExpense", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(isStockExpense(a.object(0, "the expense")));
  });
  r.add("gstStatusOf", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(gstStatusOf(a.objectOrEmpty(0, "the business")));
  });
  r.add("showGstOnDocs", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(showGstOnDocs(a.objectOrEmpty(0, "the business")));
  });
}

void registerPnl(Registry& r) {
  // pnl(state, period): the first argument stands for the business state and
  // is not read (the store's current state is used; pass null). The period is
  // {} or missing for everything, {"from": "YYYY-MM-DD", "to": "YYYY-MM-DD"}
  // (inclusive, either end may be left out) or {"fy": "2025-26"}.
  r.add("pnl", [](OpContext& c, const Args& a) -> Result<Json> {
    auto range = dateRangeOf(a.objectOrEmpty(1, "the period"));
    if (!range.ok()) return Error{range.error()};
    return toJson(pnl(c.store.getState(), range.value()));
  });
  r.add("emptyPnl", [](OpContext&, const Args&) -> Result<Json> { return toJson(emptyPnl()); });
}

void registerGstin(Registry& r) {
  r.add("gstinChecksum", [](OpContext&, const Args& a) -> Result<Json> { return Json(gstinChecksum(a.text(0))); });
  r.add("gstinState", [](OpContext&, const Args& a) -> Result<Json> { return Json(gstinState(a.text(0))); });
  r.add("verifyGSTIN", [](OpContext&, const Args& a) -> Result<Json> { return toJson(verifyGSTIN(a.text(0))); });
  // chooseTaxType(sellerGstin, placeOfSupply, manual, buyerGstin?): the
  // buyer's GSTIN names the place of supply when none was chosen.
  r.add("chooseTaxType", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(taxTypeName(chooseTaxType(a.text(0), a.text(1), a.text(2), a.text(3))));
  });
  r.add("financialYearLabel", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(financialYearLabel(a.text(0)));
  });
  r.add("gstStateCodes", [](OpContext&, const Args&) -> Result<Json> { return gstStateCodesJson(); });
}

void registerCalculator(Registry& r) {
  r.add("calcDiscount", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(calcDiscount(a.number(0), discountKindOf(a.text(1)), a.number(2)));
  });
  r.add("calcGst", [](OpContext&, const Args& a) -> Result<Json> {
    return toJson(calcGst(a.number(0), a.number(1), gstModeOf(a.text(2)), gstSplitOf(a.text(3))));
  });
  // tapeTotal(amounts) -> the sum of the shop calculator's tape, unrounded.
  r.add("tapeTotal", [](OpContext&, const Args& a) -> Result<Json> {
    auto sum = tapeTotal(a.at(0));
    if (!sum.ok()) return Error{sum.error()};
    return Json(sum.value());
  });
  r.add("calcBill", [](OpContext&, const Args& a) -> Result<Json> {
    return toJson(calcBill(calcBillInput(a.objectOrEmpty(0, "the bill"))));
  });
  r.add("changeDue", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(changeDue(a.number(0), a.number(1)));
  });
  r.add("lineAmount", [](OpContext&, const Args& a) -> Result<Json> {
    return Json(lineAmount(a.number(0), a.number(1)));
  });
  r.add("calcDisplay", [](OpContext&, const Args& a) -> Result<Json> { return Json(calcDisplay(a.text(0))); });

  using Calculator = Json (*)(const Json&);
  const std::pair<const char*, Calculator> small[] = {
      {"jewelleryEstimate", jewelleryEstimate}, {"emiCalc", emiCalc},           {"sipCalc", sipCalc},
      {"marginCalc", marginCalc},               {"discountCalc", discountCalc}, {"breakevenCalc", breakevenCalc},
  };
  for (const auto& [name, fn] : small) {
    r.add(name, [fn](OpContext&, const Args& a) -> Result<Json> {
      return fn(a.objectOrEmpty(0, "the calculator's inputs"));
    });
  }
}

}  // namespace

void registerBillingOperations(Registry& r) {
  registerMoney(r);
  registerTax(r);
  registerPnl(r);
  registerGstin(r);
  registerCalculator(r);
}

}  // namespace brisko
