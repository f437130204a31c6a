// The billing maths as operations: money, GST lines and invoices, sales and
// notes, the profit and loss, GSTINs, and the shop calculator. All are pure
// except `pnl`, which reads (never changes) the open business. The sales
// counter's operations are in sales_register.cpp.
#include "billing/calculator.hpp"
#include "billing/contract.hpp"
#include "billing/gstin.hpp"
#include "billing/pnl.hpp"
#include "billing/sales_register.hpp"
#include "billing/tape.hpp"
#include "billing/tax.hpp"
#include "bridge/registry.hpp"
#include "core/money.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

// Several shapes share their names with the maths' own types (TaxType,
// LineTotals, GstinVerdict, ...), so shapes are always written contract::X.

// The page's records are read as stored ones are: made into a record first.
template <class S>
RecordPtr recordOf(const In<S>& arg) {
  return makeRecord(arg.value);
}
template <class S>
RecordPtr recordOf(const std::optional<In<S>>& arg, const Value& missing) {
  return arg ? makeRecord(arg->value) : makeRecord(missing);
}

// The invoice index argument: the object indexInvoices gave, or a list of
// invoices (indexed here); left out or null is an empty index.
class IndexArg {
 public:
  IndexArg(std::string_view op, const std::optional<In<contract::InvoiceIndexInput>>& arg) {
    if (!arg) return;
    held_ = makeRecord(arg->value);
    const Value& v = *held_;
    if (v.is_array()) {
      index_ = indexInvoices(v);
    } else if (v.is_object()) {
      // Keyed by the index's own keys, which are the invoices' ids.
      for (const ValueMember m : v.items()) index_[m.key()] = &m.value();
    } else {
      throw ArgumentError(
          std::string(op) +
          " needs the invoices by id (as indexInvoices gives them) or a list of invoices as argument 2.");
    }
  }
  const InvoiceIndex& index() const { return index_; }

 private:
  RecordPtr held_;  // the invoices the index points into
  InvoiceIndex index_;
};

void registerMoney(Registry& r) {
  r.op("round2", {"amount"}, pure(), [](double amount) { return round2(amount); });
  r.op("toNum", {"text"}, pure(), [](Amount text) { return toNum(Json(text.value)); });
  r.op("inr", {"amount"}, pure(), [](double amount) { return inr(amount); });
  // A list's amounts in one round trip rather than one call per figure.
  r.op("inrList", {"amounts"}, pure(), [](In<contract::AmountList> amounts) {
    std::vector<std::string> texts;
    texts.reserve(amounts.value.size());
    for (const Json& a : amounts.value) texts.push_back(inr(a.get<double>()));
    return texts;
  });
  r.op("inrShort", {"amount"}, pure(), [](double amount) { return inrShort(amount); });
  r.op("groupIndianDigits", {"digits"}, pure(), [](const std::string& digits) { return groupIndianDigits(digits); });
}

void registerTax(Registry& r) {
  r.op("lineTotals", {"line", "taxType"}, pure(),
       [](In<contract::InvoiceLineInput> line, Choice<contract::TaxType> taxType) {
         return Out<contract::LineTotals>(toJson(lineTotals(*recordOf(line), taxTypeOf(taxType.value))));
       });
  r.op("itemsTotal", {"lines", "taxType"}, pure(),
       [](std::optional<In<contract::InvoiceLineList>> lines, std::optional<Choice<contract::TaxType>> taxType) {
         return itemsTotal(*recordOf(lines, Value::emptyArray()), taxTypeOf(taxType ? taxType->value : ""));
       });
  r.op("invoiceTotals", {"invoice"}, pure(), [](In<contract::InvoiceInput> invoice) {
    return Out<contract::InvoiceTotals>(toJson(invoiceTotals(*recordOf(invoice))));
  });
  r.op("invoiceTax", {"invoice"}, pure(), [](In<contract::InvoiceInput> invoice) { return invoiceTax(*recordOf(invoice)); });
  r.op("indexInvoices", {"invoices"}, pure(), [](std::optional<In<contract::InvoiceInputList>> invoices) {
    return Out<contract::InvoicesById>(indexInvoicesJson(invoices ? invoices->value : Json::array()));
  });
  r.op("inclusiveTax", {"amount", "rate"}, pure(),
       [](double amount, double rate) { return inclusiveTax(amount, rate); });
  r.op("counterSaleTax", {"lines", "amount"}, pure(),
       [](In<contract::CounterSaleLineList> lines, double amount) { return counterSaleTax(*recordOf(lines), amount); });
  r.op("saleNet", {"sale", "invoices"}, pure(),
       [](In<contract::SaleInput> sale, std::optional<In<contract::InvoiceIndexInput>> invoices) {
         return saleNet(*recordOf(sale), IndexArg("saleNet", invoices).index());
       });
  r.op("saleProfit", {"sale", "invoices"}, pure(),
       [](In<contract::SaleInput> sale, std::optional<In<contract::InvoiceIndexInput>> invoices) {
         return saleProfit(*recordOf(sale), IndexArg("saleProfit", invoices).index());
       });
  r.op("noteNet", {"note"}, pure(), [](In<contract::CreditNoteInput> note) { return noteNet(*recordOf(note)); });
  r.op("isStockExpense", {"expense"}, pure(),
       [](In<contract::ExpenseInput> expense) { return isStockExpense(*recordOf(expense)); });
  r.op("gstStatusOf", {"business"}, pure(), [](std::optional<In<contract::GstProfile>> business) {
    return Out<contract::GstStatus>(gstStatusOf(*recordOf(business, Value::emptyObject())));
  });
  r.op("showGstOnDocs", {"business"}, pure(), [](std::optional<In<contract::GstProfile>> business) {
    return showGstOnDocs(*recordOf(business, Value::emptyObject()));
  });
}

void registerPnl(Registry& r) {
  // pnl(state, period): `state` is not read (the open business is; pass
  // null); it stays so that a period is never taken for it. The period is {}
  // or left out for everything, {"from", "to"} (inclusive, either end may be
  // left out) or {"fy": "2025-26"}.
  r.op("pnl", {"state", "period"}, reads(staffWith("reports"), {"sales", "invoices", "creditNotes", "expenses"}),
       [](OpContext& c, std::optional<Json>,
          std::optional<In<contract::PnlPeriod>> period) -> Result<Out<contract::PnlFigures>> {
         auto range = dateRangeOf(period ? period->value : Json::object());
         if (!range.ok()) return range.failure();
         return Out<contract::PnlFigures>(toJson(pnl(c.store.getState(), range.value())));
       });
  r.op("emptyPnl", {}, pure(), [] { return Out<contract::PnlFigures>(toJson(emptyPnl())); });
}

void registerGstin(Registry& r) {
  r.op("gstinChecksum", {"gstin"}, pure(), [](const std::string& gstin) { return gstinChecksum(gstin); });
  r.op("gstinState", {"gstin"}, pure(), [](const std::string& gstin) { return gstinState(gstin); });
  r.op("verifyGSTIN", {"gstin"}, pure(),
       [](const std::string& gstin) { return Out<contract::GstinVerdict>(toJson(verifyGSTIN(gstin))); });
  // The buyer's GSTIN names the place of supply when none was chosen.
  r.op("chooseTaxType", {"sellerGstin", "placeOfSupply", "manual", "buyerGstin"}, pure(),
       [](const std::string& seller, const std::string& placeOfSupply, Choice<contract::TaxType> manual,
          std::optional<std::string> buyer) {
         return Out<contract::TaxType>(
             taxTypeName(chooseTaxType(seller, placeOfSupply, manual.value, buyer.value_or(""))));
       });
  r.op("financialYearLabel", {"date"}, pure(), [](const std::string& date) { return financialYearLabel(date); });
  r.op("gstStateCodes", {}, pure(), [] { return Out<contract::GstStateCodes>(gstStateCodesJson()); });
}

// One small calculator: its inputs as typed in, its figures out.
template <class Inputs, class Outcome>
void smallCalculator(Registry& r, const char* name, Json (*calculate)(const Json&)) {
  r.op(name, {"inputs"}, pure(), [calculate](std::optional<In<Inputs>> inputs) {
    return Out<Outcome>(calculate(inputs ? inputs->value : Json::object()));
  });
}

void registerCalculator(Registry& r) {
  r.op("calcDiscount", {"subtotal", "kind", "value"}, pure(),
       [](double subtotal, Choice<contract::DiscountKind> kind, double value) {
         return calcDiscount(subtotal, discountKindOf(kind.value), value);
       });
  r.op(
      "calcGst", {"amount", "rate", "mode", "split"}, pure(),
      [](double amount, double rate, Choice<contract::GstMode> mode, Choice<contract::GstSplit> split) {
        return Out<contract::GstFigures>(toJson(calcGst(amount, rate, gstModeOf(mode.value), gstSplitOf(split.value))));
      });
  // The sum of the shop calculator's tape, unrounded.
  r.op("tapeTotal", {"amounts"}, pure(), [](In<contract::TapeAmounts> amounts) { return tapeTotal(amounts.value); });
  r.op("calcBill", {"input"}, pure(), [](std::optional<In<contract::BillInput>> input) {
    return Out<contract::BillFigures>(toJson(calcBill(calcBillInput(input ? input->value : Json::object()))));
  });
  r.op("changeDue", {"received", "total"}, pure(),
       [](double received, double total) { return changeDue(received, total); });
  r.op("lineAmount", {"qty", "rate"}, pure(), [](double qty, double rate) { return lineAmount(qty, rate); });
  r.op("calcDisplay", {"typed"}, pure(), [](const std::string& typed) { return calcDisplay(typed); });

  smallCalculator<contract::JewelleryInputs, contract::JewelleryOutcome>(r, "jewelleryEstimate", jewelleryEstimate);
  smallCalculator<contract::EmiInputs, contract::EmiOutcome>(r, "emiCalc", emiCalc);
  smallCalculator<contract::SipInputs, contract::SipOutcome>(r, "sipCalc", sipCalc);
  smallCalculator<contract::MarginInputs, contract::MarginOutcome>(r, "marginCalc", marginCalc);
  smallCalculator<contract::DiscountCalcInputs, contract::DiscountCalcOutcome>(r, "discountCalc", discountCalc);
  smallCalculator<contract::BreakevenInputs, contract::BreakevenOutcome>(r, "breakevenCalc", breakevenCalc);
}

}  // namespace

void registerBillingOperations(Registry& r) {
  registerMoney(r);
  registerTax(r);
  registerPnl(r);
  registerGstin(r);
  registerCalculator(r);
  registerSalesOperations(r);
}

}  // namespace brisko
