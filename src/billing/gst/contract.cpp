#include "billing/gst/contract.hpp"

#include "billing/contract.hpp"
#include "shell/contract.hpp"

namespace brisko::contract {

using namespace shapes;

namespace {
Shape texts() { return listOf(text()); }
// A document of the portal's own format: the page saves or copies it as it stands.
Shape portalDocument() { return recordOf(unknown()); }
}  // namespace

// The records carry more (parties, payments, jewellery details): only these are read.
BRISKO_SHAPE(GstLine, object({opt("name", text()), opt("hsn", text()), opt("unit", text()), opt("desc", text()),
                              opt("qty", Figure::shape()), opt("rate", Figure::shape()),
                              opt("discount", Figure::shape()), opt("gstRate", Figure::shape()),
                              opt("cessRate", Figure::shape())},
                             true))
BRISKO_SHAPE(GstInvoice,
             object({opt("id", text()), opt("no", text()), opt("date", text()), opt("billTo", text()),
                     opt("billAddress", text()), opt("billGstin", text()), opt("placeOfSupply", text()),
                     opt("shipTo", text()), opt("taxType", text()), opt("items", listOf(GstLine::shape())),
                     opt("shipping", Figure::shape()), opt("packaging", Figure::shape()),
                     opt("otherCharges", Figure::shape()), opt("roundOff", boolean()),
                     opt("reverseCharge", boolean()),
                     // A SEZ unit or an export: SEZWP, SEZWOP, EXPWP, EXPWOP or DEXP; else B2B.
                     opt("supplyType", text())},
                    true))
BRISKO_INLINE_SHAPE(GstInvoiceList, listOf(GstInvoice::shape()))
BRISKO_SHAPE(GstCreditNote, object({opt("id", text()), opt("no", text()), opt("date", text()),
                                    opt("invoiceId", text()), opt("custGstin", text()), opt("taxType", text()),
                                    opt("items", listOf(GstLine::shape())), opt("total", Figure::shape())},
                                   true))
BRISKO_INLINE_SHAPE(GstCreditNoteList, listOf(GstCreditNote::shape()))
BRISKO_SHAPE(GstBusiness, object({opt("name", text()), opt("legalName", text()), opt("gstin", text()),
                                  opt("address", text()), opt("addrLine", text()), opt("city", text()),
                                  opt("pin", text()), opt("gstStatus", text())},
                                 true))
// Counter sales and the catalogue, for the sales without an invoice.
BRISKO_SHAPE(GstCounterRecords, object({opt("sales", listOf(SaleInput::shape())),
                                        opt("products", listOf(object({}, true)))}))
BRISKO_SHAPE(EDocForm, object({opt("fromPin", text()), opt("fromPlace", text()), opt("toPin", text()),
                               opt("toPlace", text()), opt("distance", Figure::shape()), opt("vehicleNo", text()),
                               opt("transporterId", text()), opt("transporterName", text())}))
BRISKO_SHAPE(EDocKind, oneOf({"einv", "ewb"}))
BRISKO_SHAPE(EDocCheck, object({{"errors", texts()},
                                {"warnings", texts()},
                                {"errorsSaid", listOf(Said::shape())},
                                {"warningsSaid", listOf(Said::shape())}}))
BRISKO_SHAPE(EInvoiceFile, listOf(portalDocument()))
BRISKO_SHAPE(EwayBillFile, object({{"version", text()}, {"billLists", listOf(portalDocument())}}))
BRISKO_SHAPE(PastedNumbers, object({opt("ewbNo", text()), opt("irn", text()), opt("ackNo", text()),
                                    opt("signedQr", text())}))
// error: the English sentence, "" when every number is of the right form.
BRISKO_SHAPE(PasteBackVerdict, object({{"error", text()}, {"said", nullable(Said::shape())}}))
BRISKO_SHAPE(Gstr1File, portalDocument())
BRISKO_SHAPE(Gstr1Counts, object({{"b2b", number()}, {"b2cl", number()}, {"b2cs", number()}, {"cdnr", number()},
                                  {"cdnur", number()}}))
// json is the file to upload; when it has more line items than the portal's
// offline tool takes in one file, `files` holds the files to upload instead
// (else it is empty).
BRISKO_SHAPE(Gstr1Return, object({{"json", Gstr1File::shape()},
                                  {"files", listOf(Gstr1File::shape())},
                                  {"warnings", texts()},
                                  {"warningsSaid", listOf(Said::shape())},
                                  {"counts", Gstr1Counts::shape()},
                                  {"lineItems", number()}}))

}  // namespace brisko::contract
