#include "billing/contract.hpp"

#include "inventory/contract.hpp"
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
BRISKO_INLINE_SHAPE(AmountList, listOf(number()))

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

// ---- The sales counter --------------------------------------------------------

namespace {
// A Said and an over-stock row, written in place rather than by their names:
// a named shape lives in the file of the first area that uses it, and
// billing comes before the areas whose files the screens import them from.
Shape saidShape() { return object({{"key", text()}, {"params", TextParams::shape()}}); }
Shape overStockRows() { return listOf(OverStockLine::shape().resolved()); }
}  // namespace

// Imported sales may carry other modes; the counter writes these three.
BRISKO_SHAPE(SaleMode, oneOf({"cash", "upi", "credit"}))
BRISKO_SHAPE(CollectedVia, oneOf({"Cash", "UPI", "Bank"}))
BRISKO_SHAPE(TakenBatch, object({{"no", text()}, {"qty", number()}}))
// Quantities in the item's base unit (a box of 12 sold as one box is 12),
// prices per base unit with GST inside.
BRISKO_SHAPE(SaleLine, object({opt("productId", text()),
                               {"name", text()},
                               {"qty", number()},
                               {"price", number()},
                               {"cost", number()},
                               opt("batch", text()),
                               opt("gst", number()),
                               opt("taken", listOf(TakenBatch::shape()))},
                              true))
BRISKO_SHAPE(Sale, object({{"id", text()},
                           {"date", text()},
                           {"time", text()},
                           {"customer", text()},
                           opt("custPhone", text()),
                           opt("custEmail", text()),
                           opt("productId", text()),
                           opt("qty", number()),
                           opt("lines", listOf(SaleLine::shape())),
                           {"amount", number()},
                           {"cost", number()},
                           opt("tax", number()),
                           {"mode", text()},
                           opt("collected", boolean()),
                           opt("collectedMode", text()),
                           opt("collectedDate", text()),
                           opt("payments", listOf(object({}, true))),
                           opt("returned", number()),
                           opt("reminderSent", boolean()),
                           opt("note", text()),
                           opt("godownId", text()),
                           opt("invoiceId", text())},
                          true))
// What the page sends: the `sale` of a quoteSale answer. The id, tax, line
// GST and batches taken are the core's to fill.
BRISKO_SHAPE(NewSaleLine, object({opt("productId", text()), opt("name", text()), {"qty", number()},
                                  {"price", number()}, opt("cost", number()), opt("batch", text())}))
BRISKO_SHAPE(NewSale, object({opt("date", text()),
                              opt("time", text()),
                              opt("customer", text()),
                              opt("custPhone", text()),
                              opt("custEmail", text()),
                              opt("productId", text()),
                              opt("qty", number()),
                              opt("lines", listOf(NewSaleLine::shape())),
                              {"amount", number()},
                              opt("cost", number()),
                              {"mode", SaleMode::shape()},
                              opt("collected", boolean()),
                              opt("note", text()),
                              opt("godownId", text())}))
// What the person has already agreed to: selling more than the stock ("Save
// anyway"), selling although recipe ingredients are short ("Force sale
// anyway"); and, from Scan & sell, that the typed buyer fills or adds a
// party before the sale is saved.
BRISKO_SHAPE(SaleSaveChoices,
             object({opt("overStock", boolean()), opt("recipesShort", boolean()), opt("buyerFromScan", boolean())}))
// What may change on a saved sale from the page: never its lines or amount,
// which stock and tax were worked out from.
BRISKO_SHAPE(SalePatch, object({opt("customer", text()),
                                opt("custPhone", text()),
                                opt("custEmail", text()),
                                opt("note", text()),
                                opt("collected", boolean()),
                                opt("collectedMode", CollectedVia::shape()),
                                opt("collectedDate", text()),
                                opt("reminderSent", boolean())}))
BRISKO_SHAPE(PaymentInput, object({opt("amount", Figure::shape()), opt("cheque", object({}, true))}, true))
BRISKO_SHAPE(RecipeShortage, object({{"itemName", text()},
                                     {"ingredientName", text()},
                                     {"need", number()},
                                     {"have", number()},
                                     {"unit", text()}}))
BRISKO_INLINE_SHAPE(RecipeShortages, listOf(RecipeShortage::shape()))

// The bill being built lives on the screen; every figure of it comes from
// quoteSale. `key` is the screen's own and comes back as it went; `qty` is
// in selling units (boxes when `byPack`), `price` per base unit.
BRISKO_SHAPE(BillLine, object({opt("key", text()),
                               opt("productId", text()),
                               opt("name", text()),
                               opt("code", text()),
                               {"qty", number()},
                               opt("price", nullable(number())),
                               opt("byPack", boolean())}))
BRISKO_SHAPE(Bill, object({{"lines", listOf(BillLine::shape())},
                           opt("mode", SaleMode::shape()),
                           opt("date", text()),
                           opt("time", text()),
                           opt("customer", text()),
                           opt("custPhone", text()),
                           opt("custEmail", text()),
                           opt("collected", boolean())}))
// A product picked from the list ({productId}), a code scanned or typed
// ({code, from}), or the found name for a code's line ({code, name}).
BRISKO_SHAPE(BillPick, object({opt("productId", text()),
                               opt("code", text()),
                               opt("from", oneOf({"dialog", "typed", "camera"})),
                               opt("name", text())}))
BRISKO_SHAPE(BillPickOutcome, object({{"bill", Bill::shape()},
                                      {"found", boolean()},
                                      {"productId", nullable(text())},
                                      {"name", text()},
                                      {"flash", saidShape()},
                                      {"error", boolean()},
                                      {"lookup", nullable(text())},
                                      {"quote", BillQuote::shape()}}))
// The code box's word on the code typed so far.
BRISKO_SHAPE(CodeMatch, object({{"matched", boolean()},
                                {"productId", nullable(text())},
                                {"name", nullable(text())},
                                {"button", oneOf({"add", "newItem"})}}))
BRISKO_SHAPE(QuotedLine, object({{"key", text()},
                                 {"productId", nullable(text())},
                                 {"name", text()},
                                 {"code", nullable(text())},
                                 {"qty", number()},
                                 {"qtyText", text()},
                                 {"price", number()},
                                 {"unitPrice", number()},
                                 {"unitPriceText", text()},
                                 {"lineTotal", number()},
                                 {"lineTotalText", text()},
                                 {"step", number()},
                                 {"minQty", number()},
                                 {"byPack", boolean()},
                                 {"packSize", number()},
                                 {"packUnit", nullable(text())},
                                 {"stock", nullable(number())},
                                 {"manual", boolean()},
                                 {"valid", boolean()},
                                 {"text", saidShape()}}))
BRISKO_SHAPE(BillQuote, object({{"lines", listOf(QuotedLine::shape())},
                                {"total", number()},
                                {"totalText", text()},
                                {"profit", number()},
                                {"profitText", text()},
                                {"overStock", overStockRows()},
                                {"warning", nullable(saidShape())},
                                {"recipesShort", RecipeShortages::shape()},
                                {"saveLabel", saidShape()},
                                {"canSave", boolean()},
                                {"sale", nullable(NewSale::shape())}}))

BRISKO_SHAPE(SalesRow, object({{"id", text()},
                               {"customer", text()},
                               {"qty", number()},
                               {"date", text()},
                               {"time", text()},
                               {"profit", number()},
                               {"profitText", text()},
                               {"badge", SaleMode::shape()},
                               {"paid", boolean()},
                               {"returned", number()},
                               {"returnedText", nullable(text())},
                               {"amount", number()},
                               {"amountText", text()}}))
BRISKO_SHAPE(SalesView, object({{"rows", listOf(SalesRow::shape())},
                                {"sum", number()},
                                {"sumText", text()},
                                {"heading", saidShape()},
                                {"creditTab", saidShape()},
                                {"creditTotal", number()},
                                {"upiLink", nullable(text())},
                                {"sellsProducts", boolean()},
                                {"opensScanByItself", boolean()}}))
// An item tile of the counter; `margin` is in rupees, null without a cost.
BRISKO_SHAPE(CounterTile, object({{"id", text()},
                                  {"name", text()},
                                  {"price", number()},
                                  {"priceText", text()},
                                  {"margin", nullable(number())},
                                  {"marginText", nullable(text())},
                                  {"stock", number()},
                                  {"stockText", text()}}))
BRISKO_SHAPE(CounterTiles, object({{"rows", listOf(CounterTile::shape())}, {"total", number()}}))
BRISKO_SHAPE(CreditRow, object({{"id", text()},
                                {"customer", text()},
                                {"custPhone", text()},
                                {"date", text()},
                                {"time", text()},
                                {"reminded", boolean()},
                                {"balance", number()},
                                {"balanceText", text()}}))
BRISKO_SHAPE(CreditView, object({{"rows", listOf(CreditRow::shape())},
                                 {"total", number()},
                                 {"totalText", text()},
                                 {"count", number()},
                                 {"heading", saidShape()},
                                 {"creditTab", saidShape()}}))
// `said` names a line the page says in its language ("Deleted item",
// "Manual sales"); `name` is the English or the name as sold.
BRISKO_SHAPE(SaleDetailLine, object({{"name", text()},
                                     {"said", nullable(saidShape())},
                                     {"qty", number()},
                                     {"amount", number()},
                                     {"amountText", text()}}))
BRISKO_SHAPE(SaleDetail, object({{"sale", Sale::shape()},
                                 {"shortId", text()},
                                 {"lines", listOf(SaleDetailLine::shape())},
                                 {"amountText", text()},
                                 {"cost", number()},
                                 {"costText", text()},
                                 {"profit", number()},
                                 {"profitText", text()},
                                 {"tax", number()},
                                 {"badge", SaleMode::shape()},
                                 {"credit", nullable(object({{"collected", boolean()},
                                                             {"collectedDate", nullable(text())},
                                                             {"collectedMode", nullable(text())},
                                                             {"balance", number()},
                                                             {"balanceText", text()}}))},
                                 {"returnedText", nullable(text())},
                                 {"deleteRefusal", nullable(saidShape())},
                                 {"upiLink", nullable(text())}}))
// The WhatsApp link of a credit reminder and whether this was the first.
BRISKO_SHAPE(CreditReminder, object({{"link", text()}, {"text", saidShape()}, {"firstReminder", boolean()}}))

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
