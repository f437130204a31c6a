#include "billing/contract.hpp"

#include "shell/contract.hpp"

namespace brisko::contract {

using namespace shapes;

namespace {

// An object whose members are each `value`, for the given words.
Shape membersOf(std::initializer_list<const char*> names, const Shape& value) {
  std::vector<Member> members;
  for (const char* n : names) members.push_back({n, value});
  return object(std::move(members));
}

}  // namespace

// Read as Number() reads them, so a field typed into a form counts as well.
BRISKO_INLINE_SHAPE(Figure, either({number(), text()}))

// ---- GST lines and invoices ----------------------------------------------------

// Anything but "igst" is intra-state.
BRISKO_SHAPE(TaxType, oneOf({"cgst-sgst", "igst"}))
// The records carry more (names, HSN codes, parties): only these are read.
BRISKO_SHAPE(InvoiceLineInput, object({opt("qty", Figure::shape()), opt("rate", Figure::shape()),
                                       opt("discount", Figure::shape()), opt("gstRate", Figure::shape()),
                                       opt("cessRate", Figure::shape())},
                                      true))
BRISKO_INLINE_SHAPE(InvoiceLineList, listOf(InvoiceLineInput::shape()))
BRISKO_SHAPE(InvoiceInput, object({opt("id", text()), opt("items", InvoiceLineList::shape()),
                                   opt("taxType", text()), opt("shipping", Figure::shape()),
                                   opt("packaging", Figure::shape()), opt("otherCharges", Figure::shape()),
                                   opt("roundOff", boolean())},
                                  true))
BRISKO_INLINE_SHAPE(InvoiceInputList, listOf(InvoiceInput::shape()))
BRISKO_SHAPE(InvoicesById, recordOf(InvoiceInput::shape()))
// What indexInvoices gave, or the list of invoices itself.
BRISKO_INLINE_SHAPE(InvoiceIndexInput, either({InvoicesById::shape(), InvoiceInputList::shape()}))
BRISKO_SHAPE(LineTotals, membersOf({"gross", "discount", "taxable", "cgst", "sgst", "igst", "cess", "total"}, number()))
BRISKO_SHAPE(InvoiceTotals, object({
                                {"taxable", number()},
                                {"cgst", number()},
                                {"sgst", number()},
                                {"igst", number()},
                                {"cess", number()},
                                {"discount", number()},
                                {"total", number()},
                                {"charges", number()},
                                {"roundOff", number()},
                                {"grandTotal", number()},
                                {"lines", listOf(LineTotals::shape())},
                            }))
// A counter sale's line: prices include GST.
BRISKO_SHAPE(CounterSaleLine,
             object({opt("qty", Figure::shape()), opt("price", Figure::shape()), opt("gst", Figure::shape())}, true))
BRISKO_INLINE_SHAPE(CounterSaleLineList, listOf(CounterSaleLine::shape()))
BRISKO_SHAPE(SaleInput, object({opt("amount", Figure::shape()), opt("cost", Figure::shape()),
                                opt("tax", number()), opt("invoiceId", text()), opt("date", text())},
                               true))
BRISKO_SHAPE(CreditNoteInput, object({opt("items", InvoiceLineList::shape()), opt("taxType", text()),
                                      opt("total", Figure::shape()), opt("cost", Figure::shape()),
                                      opt("date", text())},
                                     true))
BRISKO_SHAPE(ExpenseInput,
             object({opt("category", text()), opt("amount", Figure::shape()), opt("date", text())}, true))
BRISKO_SHAPE(GstStatus, oneOf({"registered", "unregistered", "composition", "unsure"}))
// The business profile as far as its GST status goes.
BRISKO_INLINE_SHAPE(GstProfile, object({opt("gstStatus", text())}, true))

// ---- The profit and loss -------------------------------------------------------

// Everything ({}), a range of dates (either end may be left out) or a
// financial year ("2025-26").
BRISKO_SHAPE(PnlPeriod,
             object({opt("from", nullable(text())), opt("to", nullable(text())), opt("fy", nullable(text()))}))
BRISKO_SHAPE(PnlFigures,
             membersOf({"revenue", "gst", "cost", "expense", "stockBought", "profit", "bills"}, number()))

// ---- GSTINs --------------------------------------------------------------------

// `message` in English; `key` and `params` the same in the catalogue.
BRISKO_SHAPE(GstinVerdict,
             object({{"valid", boolean()}, {"message", text()}, {"key", text()}, {"params", TextParams::shape()}}))
// Code -> state name, in code order.
BRISKO_INLINE_SHAPE(GstStateCodes, recordOf(text()))

// ---- The shop calculator -------------------------------------------------------

BRISKO_SHAPE(DiscountKind, oneOf({"flat", "pct"}))
BRISKO_SHAPE(GstMode, oneOf({"excl", "incl"}))
BRISKO_SHAPE(GstSplit, oneOf({"intra", "inter"}))
BRISKO_SHAPE(BillInput, object({
                            {"subtotal", number()},
                            {"discountKind", DiscountKind::shape()},
                            {"discountValue", number()},
                            {"gstRate", number()},
                            {"gstMode", GstMode::shape()},
                            {"gstSplit", GstSplit::shape()},
                        }))
BRISKO_SHAPE(BillFigures,
             membersOf({"subtotal", "discount", "taxable", "tax", "cgst", "sgst", "igst", "total"}, number()))
BRISKO_SHAPE(GstFigures, membersOf({"taxable", "tax", "cgst", "sgst", "igst", "total"}, number()))
BRISKO_INLINE_SHAPE(TapeAmounts, listOf(number()))

namespace {

// Inputs go as typed; a missing one takes its start value.
Shape inputsOf(const Shape& words) { return recordOf(words, text(), true); }
// Every figure, as a number and as the screen shows it.
Shape outcomeOf(const Shape& words) {
  return object({{"values", recordOf(words, number())}, {"display", recordOf(words, text())}});
}

}  // namespace

BRISKO_SHAPE(JewelleryInput, oneOf({"grossWeight", "stoneWeight", "ratePerGram", "makingPct", "wastagePct",
                                    "stoneValue", "gstPct", "oldGold"}))
BRISKO_SHAPE(JewelleryFigure, oneOf({"netWeight", "metalValue", "wastage", "making", "stoneValue", "taxable", "gst",
                                     "total", "oldGold", "netPayable"}))
BRISKO_SHAPE(JewelleryInputs, inputsOf(JewelleryInput::shape()))
BRISKO_SHAPE(JewelleryOutcome, outcomeOf(JewelleryFigure::shape()))

BRISKO_SHAPE(EmiInput, oneOf({"loan", "ratePct", "months"}))
BRISKO_SHAPE(EmiFigure, oneOf({"emi", "totalPayable", "interest"}))
BRISKO_SHAPE(EmiInputs, inputsOf(EmiInput::shape()))
BRISKO_SHAPE(EmiOutcome, outcomeOf(EmiFigure::shape()))

BRISKO_SHAPE(SipInput, oneOf({"monthly", "ratePct", "years"}))
BRISKO_SHAPE(SipFigure, oneOf({"months", "invested", "maturity", "gains"}))
BRISKO_SHAPE(SipInputs, inputsOf(SipInput::shape()))
BRISKO_SHAPE(SipOutcome, outcomeOf(SipFigure::shape()))

BRISKO_SHAPE(MarginInput, oneOf({"cost", "sell"}))
BRISKO_SHAPE(MarginFigure, oneOf({"profit", "margin", "markup"}))
BRISKO_SHAPE(MarginInputs, inputsOf(MarginInput::shape()))
BRISKO_SHAPE(MarginOutcome, outcomeOf(MarginFigure::shape()))

BRISKO_SHAPE(DiscountCalcInput, oneOf({"mrp", "pct"}))
BRISKO_SHAPE(DiscountCalcFigure, oneOf({"salePrice", "save"}))
BRISKO_SHAPE(DiscountCalcInputs, inputsOf(DiscountCalcInput::shape()))
BRISKO_SHAPE(DiscountCalcOutcome, outcomeOf(DiscountCalcFigure::shape()))

BRISKO_SHAPE(BreakevenInput, oneOf({"fixed", "price", "cost"}))
BRISKO_SHAPE(BreakevenFigure, oneOf({"contribution", "units"}))
BRISKO_SHAPE(BreakevenInputs, inputsOf(BreakevenInput::shape()))
BRISKO_SHAPE(BreakevenOutcome, outcomeOf(BreakevenFigure::shape()))

}  // namespace brisko::contract
