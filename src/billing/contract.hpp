#pragma once
// What the billing operations take and give, as the page sees it: money,
// GST lines and invoices, the profit and loss, GSTINs and the shop
// calculator. GstStatus and GstinVerdict are shared with the profile.
#include "bridge/shape.hpp"

namespace brisko::contract {

// Numbers the page may send as typed text.
BRISKO_SHAPE_TAG(Figure);
// Amounts to word as money in one call (a list on screen).
BRISKO_SHAPE_TAG(AmountList);

// GST lines, invoices, sales, notes and expenses as the maths reads them.
BRISKO_SHAPE_TAG(TaxType);
BRISKO_SHAPE_TAG(InvoiceLineInput);
BRISKO_SHAPE_TAG(InvoiceLineList);
BRISKO_SHAPE_TAG(InvoiceInput);
BRISKO_SHAPE_TAG(InvoiceInputList);
BRISKO_SHAPE_TAG(InvoicesById);
BRISKO_SHAPE_TAG(InvoiceIndexInput);
BRISKO_SHAPE_TAG(LineTotals);
BRISKO_SHAPE_TAG(InvoiceTotals);
BRISKO_SHAPE_TAG(CounterSaleLine);
BRISKO_SHAPE_TAG(CounterSaleLineList);
BRISKO_SHAPE_TAG(SaleInput);
BRISKO_SHAPE_TAG(CreditNoteInput);
BRISKO_SHAPE_TAG(ExpenseInput);
BRISKO_SHAPE_TAG(GstStatus);
BRISKO_SHAPE_TAG(GstProfile);

// The profit and loss.
BRISKO_SHAPE_TAG(PnlPeriod);
BRISKO_SHAPE_TAG(PnlFigures);

// GSTINs and states.
BRISKO_SHAPE_TAG(GstinVerdict);
BRISKO_SHAPE_TAG(GstStateCodes);

// The shop calculator.
BRISKO_SHAPE_TAG(DiscountKind);
BRISKO_SHAPE_TAG(GstMode);
BRISKO_SHAPE_TAG(GstSplit);
BRISKO_SHAPE_TAG(BillInput);
BRISKO_SHAPE_TAG(BillFigures);
BRISKO_SHAPE_TAG(GstFigures);
BRISKO_SHAPE_TAG(TapeAmounts);

// The six small calculators: the words of their inputs and figures, what
// they take (each input as typed) and what they give (each figure as a
// number and as shown).
BRISKO_SHAPE_TAG(JewelleryInput);
BRISKO_SHAPE_TAG(JewelleryFigure);
BRISKO_SHAPE_TAG(JewelleryInputs);
BRISKO_SHAPE_TAG(JewelleryOutcome);
BRISKO_SHAPE_TAG(EmiInput);
BRISKO_SHAPE_TAG(EmiFigure);
BRISKO_SHAPE_TAG(EmiInputs);
BRISKO_SHAPE_TAG(EmiOutcome);
BRISKO_SHAPE_TAG(SipInput);
BRISKO_SHAPE_TAG(SipFigure);
BRISKO_SHAPE_TAG(SipInputs);
BRISKO_SHAPE_TAG(SipOutcome);
BRISKO_SHAPE_TAG(MarginInput);
BRISKO_SHAPE_TAG(MarginFigure);
BRISKO_SHAPE_TAG(MarginInputs);
BRISKO_SHAPE_TAG(MarginOutcome);
BRISKO_SHAPE_TAG(DiscountCalcInput);
BRISKO_SHAPE_TAG(DiscountCalcFigure);
BRISKO_SHAPE_TAG(DiscountCalcInputs);
BRISKO_SHAPE_TAG(DiscountCalcOutcome);
BRISKO_SHAPE_TAG(BreakevenInput);
BRISKO_SHAPE_TAG(BreakevenFigure);
BRISKO_SHAPE_TAG(BreakevenInputs);
BRISKO_SHAPE_TAG(BreakevenOutcome);

// The sales counter: the sale record, what the page sends to save one, the
// bill being built and the views of the sales and credit lists.
BRISKO_SHAPE_TAG(SaleMode);
BRISKO_SHAPE_TAG(CollectedVia);
BRISKO_SHAPE_TAG(TakenBatch);
BRISKO_SHAPE_TAG(SaleLine);
BRISKO_SHAPE_TAG(Sale);
BRISKO_SHAPE_TAG(NewSaleLine);
BRISKO_SHAPE_TAG(NewSale);
BRISKO_SHAPE_TAG(SaleSaveChoices);
BRISKO_SHAPE_TAG(SalePatch);
BRISKO_SHAPE_TAG(PaymentInput);
BRISKO_SHAPE_TAG(RecipeShortage);
BRISKO_SHAPE_TAG(RecipeShortages);
BRISKO_SHAPE_TAG(BillLine);
BRISKO_SHAPE_TAG(Bill);
BRISKO_SHAPE_TAG(BillPick);
BRISKO_SHAPE_TAG(BillPickOutcome);
BRISKO_SHAPE_TAG(CodeMatch);
BRISKO_SHAPE_TAG(QuotedLine);
BRISKO_SHAPE_TAG(BillQuote);
BRISKO_SHAPE_TAG(SalesRow);
BRISKO_SHAPE_TAG(SalesView);
BRISKO_SHAPE_TAG(CounterTile);
BRISKO_SHAPE_TAG(CounterTiles);
BRISKO_SHAPE_TAG(CreditRow);
BRISKO_SHAPE_TAG(CreditView);
BRISKO_SHAPE_TAG(SaleDetailLine);
BRISKO_SHAPE_TAG(SaleDetail);
BRISKO_SHAPE_TAG(CreditReminder);

}  // namespace brisko::contract
