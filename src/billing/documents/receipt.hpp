#pragma once
// The counter receipt of one sale: what its card on the screen shows, the
// printable page, and what sharing it sends. Everything is read from the
// open business (the sale, the profile, the receipt settings) and written
// in the language on screen.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class State;

// The receipt card of sale `saleId`: texts and figures ready to show, the
// payment QR to draw (`qr`: the UPI address with the amount, or the
// business's uploaded QR picture; null when none is printed, and then
// `upiMissing` says whether that is for want of a UPI id), and `share` (the
// title, message, WhatsApp link, CSV file and picture name).
// A sale that is not there is refused with a sentence.
Result<Json> receiptView(const State& state, std::string_view saleId);

// The printable page of the same receipt. `qrPicture` is the drawing of the
// view's UPI address as a data:image/ address; it is printed only when the
// receipt has a generated QR (an uploaded QR picture is the business's
// own), and one is required then, so a receipt never prints without the QR
// its settings ask for.
Result<std::string> receiptHTML(const State& state, std::string_view saleId, std::string_view qrPicture);

}  // namespace brisko
