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
BRISKO_SHAPE(ReceiptPrefsPatch, object({opt("title", text()), opt("footer", text()), opt("showQR", boolean())}))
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
                               opt("invoiceDesign", object({}, true)),
                           }))

}  // namespace brisko::contract
