#pragma once
// The classic printed invoice: a tax invoice, a bill of supply or a plain
// invoice by the business's GST status, and the credit and debit notes that
// print as an invoice under their own title. Pure: the business, the
// settings and the document are given.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

// The e-invoice and e-way bill lines of an invoice, in print order, each
// only when present: the signed QR's text (drawn by the page), "IRN: …",
// "Ack No: … · {ack date}", "E-way bill: … · valid till {date}".
struct EDocLines {
  std::string signedQr;  // "" when the invoice has none
  std::vector<std::string> lines;
};
EDocLines eDocLines(const Value& invoice, std::string_view lang);

// What the page must draw before an invoice prints: the payment QR (as the
// receipt's: {kind "upi", payload, upiId} or the business's own picture
// {kind "picture", src, upiId}; null when none is printed) and the signed
// e-invoice QR's text (null when none).
Json invoiceDrawingsNeeded(const Value& business, const Json& style, const Value& invoice);

// The drawings the page made, as data:image/ addresses.
struct InvoiceDrawings {
  std::string upiQr;
  std::string signedQr;
};

struct InvoicePage {
  std::string lang = "en";
  bool autoPrint = true;
};

// The printable page of `invoice` (an invoice record, or a note shaped as
// one with its own `title`). The designed renderer (a saved invoice design,
// or a jewellery business) is refused with a sentence: it is not built. A
// QR the document must carry but whose drawing is missing refuses too, so
// no bill prints without it.
Result<std::string> invoiceHTML(const Value& business, const Json& style, const Value& invoice,
                                const InvoiceDrawings& drawings, const InvoicePage& page);

}  // namespace brisko
