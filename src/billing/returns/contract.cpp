#include "billing/returns/contract.hpp"

namespace brisko::contract {

using namespace shapes;

namespace {
// Read as Number() reads them, so a figure typed into a form counts as well.
Shape typed() { return either({number(), text()}); }
}  // namespace

// ---- Sales returns ---------------------------------------------------------------

BRISKO_SHAPE(ReturnAgainst, object({opt("saleId", text()), opt("invoiceId", text())}))
// qty as typed: digits and a point count, anything else is dropped.
BRISKO_SHAPE(ReturnAsk, object({{"index", number()}, {"qty", typed()}}))
BRISKO_INLINE_SHAPE(ReturnAskList, listOf(ReturnAsk::shape()))
BRISKO_SHAPE(RefundMode, oneOf({"cash", "upi", "bank", "cheque"}))
BRISKO_SHAPE(ReturnRequest, object({opt("saleId", text()),
                                    opt("invoiceId", text()),
                                    {"lines", ReturnAskList::shape()},
                                    {"restock", boolean()},
                                    opt("refundMode", RefundMode::shape()),
                                    opt("reason", text()),
                                    opt("date", text())}))
BRISKO_SHAPE(ReturnViewLine, object({{"index", number()},
                                     {"name", text()},
                                     {"unit", text()},
                                     {"sold", number()},
                                     {"canReturn", number()},
                                     {"rate", number()},
                                     {"gstRate", number()},
                                     opt("packSize", number()),
                                     opt("free", boolean())}))
BRISKO_SHAPE(ReturnView, object({{"title", object({opt("invoiceNo", text())})},
                                 {"customer", text()},
                                 {"taxType", text()},
                                 {"openBalance", number()},
                                 {"lines", listOf(ReturnViewLine::shape())}}))
BRISKO_SHAPE(ReturnQuote, object({{"value", number()},
                                  {"offUdhar", number()},
                                  {"payBack", number()},
                                  {"overLimit", boolean()},
                                  {"lines", listOf(object({{"index", number()}, {"qty", number()}}))}}))
BRISKO_SHAPE(CreditNoteRow,
             object({{"id", text()},
                     {"no", text()},
                     {"party", text()},
                     {"date", text()},
                     {"itemCount", number()},
                     {"refund", number()},
                     opt("refundMode", text()),
                     {"total", number()},
                     {"against", nullable(object({opt("invoiceNo", text()), opt("invoiceDate", text())}))},
                     opt("reason", text())}))
BRISKO_INLINE_SHAPE(CreditNotesView, listOf(CreditNoteRow::shape()))
// Invoice lines and notes as the returnable maths reads them; records carry more.
BRISKO_INLINE_SHAPE(DocumentLineList,
                    listOf(object({opt("productId", text()), opt("name", text()), opt("qty", typed()),
                                   opt("rate", typed()), opt("packSize", typed()), opt("free", boolean()),
                                   opt("discount", typed()), opt("discPct", typed()), opt("gstRate", typed()),
                                   opt("scheme", boolean())},
                                  true)))
BRISKO_INLINE_SHAPE(NoteList, listOf(object({opt("items", DocumentLineList::shape())}, true)))
BRISKO_INLINE_SHAPE(QtyList, listOf(number()))

// ---- Party pricing ---------------------------------------------------------------

BRISKO_SHAPE(PricedProduct,
             object({opt("id", text()), opt("name", text()), opt("unit", text()), opt("price", typed()),
                     opt("prices", object({opt("wholesale", typed()), opt("distributor", typed())}, true)),
                     opt("slabs", listOf(object({opt("minQty", typed()), opt("price", typed())}, true))),
                     opt("scheme", object({opt("buy", typed()), opt("free", typed())}, true))},
                    true))
BRISKO_INLINE_SHAPE(PricedProductList, listOf(PricedProduct::shape()))

// ---- TDS -------------------------------------------------------------------------

BRISKO_SHAPE(TdsForm, object({{"on", boolean()}, {"section", text()}, {"amount", typed()}}))
BRISKO_SHAPE(TdsRow, object({{"date", text()}, {"party", text()}, {"section", text()}, {"amount", number()}}))
BRISKO_INLINE_SHAPE(TdsRows, listOf(TdsRow::shape()))
BRISKO_SHAPE(Watch194QRow, object({{"supplierId", text()},
                                   {"supplier", text()},
                                   {"value", number()},
                                   {"over", number()},
                                   {"due", number()},
                                   {"deducted", number()}}))
BRISKO_INLINE_SHAPE(Watch194QRows, listOf(Watch194QRow::shape()))

// ---- Numbering -------------------------------------------------------------------

BRISKO_SHAPE(DocNumber, object({{"no", text()}, {"seq", number()}}))
BRISKO_INLINE_SHAPE(DocNumbers, listOf(text()))
BRISKO_SHAPE(InvoicePrefsPatch, object({opt("prefix", text()), opt("pad", number())}))

}  // namespace brisko::contract
