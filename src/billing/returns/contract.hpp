#pragma once
// What the returns, pricing, TDS and numbering operations take and give, as
// the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

// Sales returns.
BRISKO_SHAPE_TAG(ReturnAgainst);
BRISKO_SHAPE_TAG(ReturnAsk);
BRISKO_SHAPE_TAG(RefundMode);
BRISKO_SHAPE_TAG(ReturnRequest);
BRISKO_SHAPE_TAG(ReturnViewLine);
BRISKO_SHAPE_TAG(ReturnView);
BRISKO_SHAPE_TAG(ReturnQuote);
BRISKO_SHAPE_TAG(CreditNoteRow);
BRISKO_SHAPE_TAG(CreditNotesView);
BRISKO_SHAPE_TAG(DocumentLineList);
BRISKO_SHAPE_TAG(NoteList);
BRISKO_SHAPE_TAG(ReturnAskList);
BRISKO_SHAPE_TAG(QtyList);

// Party pricing.
BRISKO_SHAPE_TAG(PricedProduct);
BRISKO_SHAPE_TAG(PricedProductList);

// TDS.
BRISKO_SHAPE_TAG(TdsForm);
BRISKO_SHAPE_TAG(TdsRow);
BRISKO_SHAPE_TAG(TdsRows);
BRISKO_SHAPE_TAG(Watch194QRow);
BRISKO_SHAPE_TAG(Watch194QRows);

// Numbering.
BRISKO_SHAPE_TAG(DocNumber);
BRISKO_SHAPE_TAG(DocNumbers);
BRISKO_SHAPE_TAG(InvoicePrefsPatch);

}  // namespace brisko::contract
