#pragma once
// What the invoice register's operations take and give, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(InvoiceLine);
BRISKO_SHAPE_TAG(NewInvoice);
BRISKO_SHAPE_TAG(InvoicePayment);
BRISKO_SHAPE_TAG(StoredInvoice);
BRISKO_SHAPE_TAG(InvoiceEDoc);
BRISKO_SHAPE_TAG(SaleToInvoice);
BRISKO_SHAPE_TAG(SalesToInvoice);
BRISKO_SHAPE_TAG(InvoiceDraft);

}  // namespace brisko::contract
