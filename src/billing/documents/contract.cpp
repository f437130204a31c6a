#include "billing/documents/contract.hpp"

namespace brisko::contract {

using namespace shapes;

// The payment QR of a receipt: the UPI address to draw (with the amount), or
// the business's own uploaded picture.
BRISKO_SHAPE(ReceiptQr, either({
                            object({{"kind", literal("upi")}, {"payload", text()}, {"upiId", text()}}),
                            object({{"kind", literal("picture")}, {"src", text()}, {"upiId", text()}}),
                        }))
BRISKO_SHAPE(ReceiptView,
             object({
                 {"saleId", text()},
                 {"heading", text()},      // the business name, or "Receipt"
                 {"contact", text()},      // address · phone; may be empty
                 {"headingLine", text()},  // "{receipt title} · {LAST SIX}"
                 {"date", text()},
                 {"time", text()},
                 {"customerLabel", oneOf({"customer", "client"})},
                 {"customer", text()},
                 {"payment", text()},  // the mode in capitals
                 {"note", text()},
                 {"lines", listOf(object({{"name", text()}, {"qty", text()}, {"amount", text()}}))},
                 {"qty", text()},  // an older sale without lines: its quantity; else empty
                 {"total", text()},
                 {"qr", nullable(ReceiptQr::shape())},
                 // No QR because the business has no UPI id (the settings ask for one).
                 {"upiMissing", boolean()},
                 {"footer", text()},
                 {"share", object({{"title", text()},
                                   {"text", text()},
                                   {"whatsapp", text()},
                                   {"csvName", text()},
                                   {"csv", text()},
                                   {"pngName", text()}})},
             }))
BRISKO_SHAPE(ReceiptPrefsPatch, object({
                                    opt("title", text()),
                                    opt("footer", text()),
                                    opt("terms", text()),
                                    opt("logo", text()),
                                    opt("showQR", boolean()),
                                    opt("kind", oneOf({"receipt", "invoice"})),
                                    opt("paperMm", number()),
                                    opt("accent", text()),
                                    opt("showLogo", boolean()),
                                    opt("showAddress", boolean()),
                                    opt("showTimestamp", boolean()),
                                    opt("showAmounts", boolean()),
                                    opt("showRates", boolean()),
                                    opt("showAmountInWords", boolean()),
                                    opt("showSignature", boolean()),
                                    opt("showTaxBreakup", boolean()),
                                    opt("showItemCode", boolean()),
                                    opt("divider", oneOf({"dashed", "solid", "none"})),
                                    opt("fontScale", number()),
                                    opt("jewelleryDesign", oneOf({"pro", "classic"})),
                                }))
BRISKO_SHAPE(ReceiptStyle, object({
                               {"title", text()},
                               {"showQR", boolean()},
                               {"footer", text()},
                               {"kind", text()},
                               {"paperMm", number()},
                               {"accent", text()},
                               {"showLogo", boolean()},
                               {"showAddress", boolean()},
                               {"showTimestamp", boolean()},
                               {"showAmounts", boolean()},
                               {"showRates", boolean()},
                               {"showAmountInWords", boolean()},
                               {"showSignature", boolean()},
                               {"showTaxBreakup", boolean()},
                               {"showItemCode", boolean()},
                               {"divider", text()},
                               {"fontScale", number()},
                               {"jewelleryDesign", text()},
                               opt("logo", text()),
                               opt("terms", text()),
                               opt("invoiceDesign", object({}, true)),
                           }))
// The fields the paper rules read: any settings record will do.
BRISKO_SHAPE(PaperChoice, object({opt("kind", text()), opt("paperMm", number())}, true))

// ---- Invoices, notes and statements ----------------------------------------------

// An invoice as printed: the stored record, or the form's before it is
// saved. Fields of other kinds than these read as missing.
BRISKO_SHAPE(PrintedInvoice,
             object({opt("id", text()),          opt("no", text()),           opt("date", text()),
                     opt("fy", text()),          opt("title", text()),        opt("billTo", text()),
                     opt("billPhone", text()),   opt("billAddress", text()), opt("billGstin", text()),
                     opt("shipTo", text()),      opt("dueDate", text()),      opt("note", text()),
                     opt("bankAccountId", text()), opt("taxType", text()),
                     opt("items", listOf(object({opt("name", text()), opt("hsn", text()), opt("unit", text()),
                                                 opt("desc", text()), opt("qty", number()), opt("rate", number()),
                                                 opt("discount", number()), opt("gstRate", number()),
                                                 opt("cessRate", number())},
                                                true))),
                     opt("shipping", number()),  opt("packaging", number()),  opt("otherCharges", number()),
                     opt("roundOff", boolean()), opt("irn", text()),          opt("ackNo", text()),
                     opt("ackDate", text()),     opt("signedQr", text()),     opt("ewbNo", text()),
                     opt("ewbValidTill", text())},
                    true))
// The page's drawings of what invoiceDrawings asked for, as data:image/ addresses.
BRISKO_SHAPE(InvoiceQrPictures, object({opt("upiQr", text()), opt("signedQr", text())}))
BRISKO_SHAPE(InvoiceQrsToDraw,
             object({{"upiQr", nullable(ReceiptQr::shape())}, {"signedQr", nullable(text())}}))
BRISKO_SHAPE(StatementParty, object({opt("name", text()), opt("phone", text()), opt("address", text()),
                                     opt("gstin", text()), opt("creditDays", number())},
                                    true))
// The party's ledger, oldest first, as the khata works it out.
BRISKO_SHAPE(StatementLedger, listOf(object({opt("date", text()), opt("kind", text()), opt("ref", text()),
                                             opt("debit", number()), opt("credit", number()),
                                             opt("balance", number())},
                                            true)))

// ---- PDF files ---------------------------------------------------------------------

BRISKO_SHAPE(PdfFile, object({{"pdf", text()}, {"pages", number()}}))
BRISKO_SHAPE(PdfKind, oneOf({"invoice", "jewellery", "statement"}))

}  // namespace brisko::contract
