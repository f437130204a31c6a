#pragma once
// The receipt and invoice settings (`receiptPrefs` of the business): reading
// them over the receipt's or the invoice's defaults, the paper they print
// on, and the owner's changes from the settings.
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class Store;

// The settings with every field the business has not set (or set to a value
// of the wrong kind) taken from the receipt defaults: a missing title or
// footer reads as empty, the QR is shown, 80 mm paper, and so on.
Json receiptStyle(const Value& prefs);

// The same over the invoice defaults: kind `invoice`, 210 mm paper, amount
// in words, signature and item codes on.
Json invoiceStyle(const Value& prefs);

// The paper width in mm of a style: receipts 80 when `paperMm` is 70 or
// more, else 58; invoices 210 when 200 or more, else 148.
double paperWidthMm(const Json& style);
// The width an invoice prints at: 148 for an invoice style with `paperMm`
// from 100 to 199, else 210.
double invoicePaperMm(const Json& style);

// The accent colour of a style as it may stand in a page's style: a stored
// value that is not "#" and six hex digits gives the default "#0f2e28".
std::string accentColour(const Json& style);

// Merges `patch` into the stored settings. Each field is checked for its
// kind: texts within their length (title 60, footer 200, terms 500),
// switches on or off, `kind` receipt or invoice, `divider` dashed, solid or
// none, `jewelleryDesign` pro or classic, `accent` a colour "#rrggbb",
// `paperMm` from 40 to 320, `fontScale` from 0.5 to 2, `logo` a picture
// address (data:image/ or https:) or "". Any other field, or one value of
// the wrong kind, refuses the whole patch with a sentence and changes nothing.
Result<bool> setReceiptPrefs(Store& store, const Json& patch);

}  // namespace brisko
