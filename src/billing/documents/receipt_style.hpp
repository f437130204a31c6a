#pragma once
// The counter receipt's settings (`receiptPrefs` of the business): reading
// them with their defaults, and the owner's changes from the settings.
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class Store;

// The receipt's settings with every field the business has not set (or set
// to a value of the wrong kind) taken from the receipt defaults: a missing
// title or footer reads as empty, the QR is shown, 80 mm paper, and so on.
Json receiptStyle(const Value& prefs);

// Merges `patch` into the stored settings. It may set `title` (at most 60
// characters), `footer` (at most 200) and `showQR` (true or false); any
// other field, or a value of the wrong kind, is refused with a sentence and
// nothing is changed.
Result<bool> setReceiptPrefs(Store& store, const Json& patch);

}  // namespace brisko
