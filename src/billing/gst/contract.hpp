#pragma once
// What the GST file operations take and give, as the page sees it: the
// invoice, credit note and business as the files read them, the e-document
// form, the checks, and the upload files themselves.
#include "bridge/shape.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(GstLine);
BRISKO_SHAPE_TAG(GstInvoice);
BRISKO_SHAPE_TAG(GstInvoiceList);
BRISKO_SHAPE_TAG(GstCreditNote);
BRISKO_SHAPE_TAG(GstCreditNoteList);
BRISKO_SHAPE_TAG(GstBusiness);
BRISKO_SHAPE_TAG(GstCounterRecords);
BRISKO_SHAPE_TAG(EDocForm);
BRISKO_SHAPE_TAG(EDocKind);
BRISKO_SHAPE_TAG(EDocCheck);
BRISKO_SHAPE_TAG(EInvoiceFile);
BRISKO_SHAPE_TAG(EwayBillFile);
BRISKO_SHAPE_TAG(PastedNumbers);
BRISKO_SHAPE_TAG(PasteBackVerdict);
BRISKO_SHAPE_TAG(Gstr1File);
BRISKO_SHAPE_TAG(Gstr1Counts);
BRISKO_SHAPE_TAG(Gstr1Return);

}  // namespace brisko::contract
