#pragma once
// What the document operations take and give, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(ReceiptView);
BRISKO_SHAPE_TAG(ReceiptQr);
BRISKO_SHAPE_TAG(ReceiptPrefsPatch);
BRISKO_SHAPE_TAG(ReceiptStyle);
BRISKO_SHAPE_TAG(PaperChoice);

// Invoices, notes and statements.
BRISKO_SHAPE_TAG(PrintedInvoice);
BRISKO_SHAPE_TAG(InvoiceQrPictures);
BRISKO_SHAPE_TAG(InvoiceQrsToDraw);
BRISKO_SHAPE_TAG(StatementParty);
BRISKO_SHAPE_TAG(StatementLedger);

// PDF files.
BRISKO_SHAPE_TAG(PdfFile);
BRISKO_SHAPE_TAG(PdfKind);

}  // namespace brisko::contract
